// Terminal text that looks like markup, sent through a pseudo-terminal into
// the window: every place that shows it (value, row caption, their tooltips,
// the footer's decode error and its tooltip, the save-failure message) shows
// the characters as they came, never rendered as rich text.
#include "app/MainForm.h"
#include "serial/CommDrv.h"
#include "../support/DialogSupport.h"
#include "../support/WindowSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// An image that does not exist: were the markup rendered, Qt would only try
// to load it (a test must not point it at /dev/zero).
const QString kMarkup = QStringLiteral("<img src=\"probex-no-such-image.png\"><b>bold</b>");

// What a tooltip or label shows for a text: Qt renders it as rich text when
// it looks like markup.
QString shownAs(const QString &text, Qt::TextFormat format = Qt::AutoText)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    // A non-breaking space is how rich text keeps a run of blanks.
    return document.toPlainText().replace(QChar(0xa0), QLatin1Char(' '));
}

bool holdsImage(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return false;
    QTextDocument document;
    document.setHtml(text);
    return document.toHtml().contains(QLatin1String("<img"));
}

// Hovers the widget and returns the text of the tooltip that appears.
QString hoverTooltip(QWidget *widget)
{
    QToolTip::hideText();
    const QPoint inside(2, widget->height() / 2);
    QHelpEvent help(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &help);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible())
            return static_cast<QLabel *>(top)->text();
    }
    return QString();
}

} // namespace

class TestHostileText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void markupInValuesAndCaptionsShowsAsCharacters();
    void decodeErrorQuotesTheFieldAsCharacters();
    void saveFailureNamesTheFileAsCharacters();
};

void TestHostileText::markupInValuesAndCaptionsShowsAsCharacters()
{
    ConnectedWindow window;
    PROBEX_OPEN_CONNECTED_WINDOW(window, QSize());
    TForm1 &form = *window.form;

    const QString longValue = kMarkup + QString(200, QLatin1Char('y'));
    const QString owner = kMarkup + QString(40, QLatin1Char('z'));
    QVERIFY(window.pty.write(">SA=" + longValue.toLatin1() + "\r\n>OWT=" + owner.toLatin1() + ";+21.5\r\n"));

    auto *value = form.findChild<QLabel *>(QStringLiteral("LL_SA"));
    auto *caption = form.findChild<QLabel *>(QStringLiteral("LLOWT0"));
    QVERIFY(value && caption);
    QTRY_COMPARE(value->text(), longValue);
    QTRY_COMPARE(caption->text(), owner + QLatin1Char(':'));

    for (QLabel *label : {value, caption}) {
        QCOMPARE(shownAs(label->text(), label->textFormat()), label->text());
        const QString tip = hoverTooltip(label);
        QVERIFY2(!tip.isEmpty(), qPrintable(label->objectName() + " shows no tooltip although it is cut short"));
        QVERIFY2(!holdsImage(tip), qPrintable(tip));
        QCOMPARE(shownAs(tip), label->text());
    }
    QToolTip::hideText();
}

void TestHostileText::decodeErrorQuotesTheFieldAsCharacters()
{
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    TForm1 &form = *window.form;
    QVERIFY(window.pty.write(">GAS=1480;" + kMarkup.toLatin1() + "\r\n"));

    auto *status = form.findChild<QLabel *>(QStringLiteral("StreamStatus"));
    QTRY_VERIFY(status->text().contains(kMarkup));
    QCOMPARE(shownAs(status->text(), status->textFormat()), status->text());
    QVERIFY2(!holdsImage(status->toolTip()), qPrintable(status->toolTip()));
    QCOMPARE(shownAs(status->toolTip()), status->text());
}

void TestHostileText::saveFailureNamesTheFileAsCharacters()
{
    ConnectedWindow window;
    if (!window.open())
        QSKIP(qPrintable(window.problem));
    TForm1 &form = *window.form;
    QVERIFY(window.pty.write(">DN=" + kMarkup.toLatin1() + "\r\n"));
    QTRY_COMPARE(form.findChild<QLineEdit *>(QStringLiteral("LL_DN"))->text(), kMarkup);

    // The proposed name keeps the characters a file name may hold; saving it
    // into a folder that does not exist fails with a message naming it.
    QTemporaryDir dir;
    QString proposed;
    QString message;
    Qt::TextFormat format = Qt::AutoText;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, &form, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && proposed.isEmpty()) {
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            answerWith(dialog, dir.filePath(QStringLiteral("missing/") + proposed));
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->text();
            format = box->textFormat();
            box->accept();
            answerer.stop();
        }
    });
    answerer.start();
    form.SaveActionExecute();
    // The failure is reported once the background write gives up.
    QTRY_VERIFY(!message.isEmpty());

    QVERIFY2(proposed.startsWith(QStringLiteral("_img src=_probex-no-such-image.png___b_bold__b_-")),
             qPrintable(proposed));
    QVERIFY2(message.contains(proposed), qPrintable(message));
    QCOMPARE(shownAs(message, format), message);
}

QTEST_MAIN(TestHostileText)
#include "tst_hostiletext.moc"
