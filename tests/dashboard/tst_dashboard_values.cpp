// Showing values on the logger page: SetV on each kind of control, sensor
// rows unfolding with their group headers, the full reset, and that every
// control the decoders write exists with the kind they expect.
#include "../support/DashboardNames.h"
#include "core/Controls.h"
#include "core/StatusColors.h"
#include "dashboard/Dashboard.h"
#include "telemetry/Decoders.h"
#include "widgets/MaskedEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

using namespace StatusColor;

namespace {

// Returns the colour a label paints its text with, as raw RGBA, so it can be compared directly
// with the StatusColor constants the dashboard is given.
QRgb labelColor(QWidget *w)
{
    return w->palette().color(QPalette::WindowText).rgba();
}

// Line edits draw their text with the Text role rather than WindowText, so colours written to an
// edit are checked through this helper and not labelColor.
QRgb editColor(QWidget *w)
{
    return w->palette().color(QPalette::Text).rgba();
}

// A row counts as unfolded only when it is visible and at least 20 pixels high. For example, a
// visible row only 12 pixels high passes neither isShown nor isFolded, so a half-laid-out row
// fails both checks.
bool isShown(QWidget *row)
{
    return row->isVisible() && row->height() >= 20;
}

// A row counts as folded either when it is hidden or when it is collapsed below 2 pixels. Both
// ways of closing a section pass, so the check does not depend on which one the dashboard uses.
bool isFolded(QWidget *row)
{
    return row->isHidden() || row->height() < 2;
}

// These are the sensor-area group headers. Every test expects all of them folded until a value of
// their own group arrives. The fuel rows belong under two of them, Panel332 and Panel42.
const QStringList kHeaders{"Panel366", "Panel375", "Panel365", "Panel364", "Panel363", "Panel332", "Panel42"};

} // namespace

class TestDashboardValues : public QObject
{
    Q_OBJECT

private:
    // This is the top-level page that owns the dashboard and every control. init creates it before
    // each test function and data row, and cleanup deletes it, so no test sees values written by
    // another.
    QWidget *m_page = nullptr;
    // It is parented to m_page, so deleting the page in cleanup destroys it too.
    Dashboard *m_dashboard = nullptr;

    // Looks up a control by object name through the support helper. When the control is missing it
    // warns with the name, so a later crash on the returned null can be traced back to the name.
    QWidget *w(const QString &name) const
    {
        QWidget *found = DashboardNames::control(*m_dashboard, name);
        if (!found)
            qWarning("no control %s", qPrintable(name));
        return found;
    }
    // Collects the object name of every descendant whose name starts with "LL_". Loops over "all
    // value controls" therefore follow whatever the page actually builds rather than a fixed list.
    QStringList valueControlNames() const
    {
        QStringList names;
        for (QWidget *child : m_page->findChildren<QWidget *>()) {
            if (child->objectName().startsWith(QLatin1String("LL_")))
                names << child->objectName();
        }
        return names;
    }

private slots:
    // The C locale keeps locale-dependent formatting the same on every machine. The page must be
    // shown and exposed before the geometry checks (height, y) mean anything.
    void init()
    {
        QLocale::setDefault(QLocale::c());
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("tabLogger"));
        // The dashboard builds its widgets inside the page passed here. The page's object name is
        // set before construction.
        m_dashboard = new Dashboard(m_page);
        m_page->resize(1000, 1000); // tall enough to show every section open
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page));
    }
    void cleanup()
    {
        // The dashboard and all controls are children of the page, so this one delete frees them
        // all.
        delete m_page;
        m_page = nullptr;
    }

    // Checks the page exactly as built, before any reset. Value labels show "---" as plain text,
    // and the PIN edit holds four spaces in password mode. All headers and the first CAN row are
    // folded while LabelNo is visible. After resetDashboard the labels read "-" instead, as
    // fullReset shows.
    void designedStateBeforeTheReset()
    {
        for (const QString &name : valueControlNames()) {
            QWidget *control = w(name);
            if (auto *label = qobject_cast<QLabel *>(control)) {
                QCOMPARE(label->text(), QStringLiteral("---"));
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        auto *pin = qobject_cast<MaskedEdit *>(w("LL_SP"));
        QVERIFY(pin);
        // An empty PIN edit reads as four spaces, one per position, matching the "empty" row of
        // pinEditReadsBlanksAsSpaces.
        QCOMPARE(pin->value(), QStringLiteral("    "));
        QCOMPARE(pin->echoMode(), QLineEdit::Password);
        QCOMPARE(qobject_cast<QLineEdit *>(w("LL_SS21"))->echoMode(), QLineEdit::Password);
        QCOMPARE(qobject_cast<QLineEdit *>(w("SendBox"))->text(), QStringLiteral(">"));
        QVERIFY(qobject_cast<QPlainTextEdit *>(w("Memo"))->isReadOnly());
        QVERIFY(w("LabelNo")->isVisible());
        for (const QString &header : kHeaders)
            QVERIFY(isFolded(w(header)));
        QVERIFY(isFolded(w("LL_CV0")->parentWidget()));
    }

    // The tag property sorts the value controls into groups. The eight LL_I controls carry 19,
    // sensor values carry 1 and LL_GS0 carries 0. fullReset relies on tag 1 to decide which rows
    // must fold, and everyIdentityHasItsWidgetAndHandle relies on it to decide which must unfold.
    void tags()
    {
        for (int n = 0; n < 8; ++n)
            QCOMPARE(w(QStringLiteral("LL_I%1").arg(n))->property("tag").toInt(), 19);
        for (const char *sensor : {"LL_CV0", "LL_CU", "LL_ICT2", "LL_GAS1460", "LL_OW5", "LL_ML5", "LL_LS5Y",
                                   "LL_LS0Z", "LL_LS3T"})
            QCOMPARE(w(QString::fromLatin1(sensor))->property("tag").toInt(), 1);
        QCOMPARE(w("LL_GS0")->property("tag").toInt(), 0);
    }

    // There is one row per kind of control that SetV can reach. Most rows are written with markup,
    // so the label rows can show that it stays literal.
    void setVByKind_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("value label") << "LL_GS0";
        QTest::newRow("connection label") << "L_PSTAT";
        QTest::newRow("read-only edit") << "LL_DN";
        QTest::newRow("PIN edit") << "LL_SP";
        QTest::newRow("APN edit") << "LL_SS01";
        QTest::newRow("password edit") << "LL_SS22";
        QTest::newRow("bar") << "SB_ML";
        QTest::newRow("memo") << "Memo";
    }
    void setVByKind()
    {
        QFETCH(QString, control);
        QWidget *target = w(control);
        QVERIFY(target);
        const QPalette before = target->palette();
        // The PIN edit gets four digits because it holds at most four positions, as
        // pinEditReadsBlanksAsSpaces cuts "123456" to "1234". Every other control gets "<b>x</b>",
        // so any rendering of markup would show.
        const QString text = control == QLatin1String("LL_SP") ? QStringLiteral("1234") : QStringLiteral("<b>x</b>");

        // Masked edits must be tried before QLineEdit. The spy below connects
        // QLineEdit::textChanged to a MaskedEdit, so a MaskedEdit is also a QLineEdit and would
        // otherwise fall into the plain-edit branch.
        if (auto *masked = qobject_cast<MaskedEdit *>(target)) {
            // The spy proves that one write emits exactly one textChanged. The colour passed is
            // not applied: the edit's Text colour must equal the one sampled before the write.
            QSignalSpy changed(masked, &QLineEdit::textChanged);
            DashboardNames::setValue(*m_dashboard, control, text, clRed);
            QCOMPARE(masked->text(), text);
            // With the cursor at 0, a text longer than the edit scrolls to show its start.
            QCOMPARE(masked->cursorPosition(), 0); // shows the start of a long text
            QCOMPARE(changed.count(), 1);
            QCOMPARE(masked->palette().color(QPalette::Text), before.color(QPalette::Text));
        } else if (auto *label = qobject_cast<QLabel *>(target)) {
            DashboardNames::setValue(*m_dashboard, control, text, clOlive);
            QCOMPARE(label->text(), text);
            // Because the format is plain, the label shows "<b>x</b>" with its tags, as typed, in
            // the colour given.
            QCOMPARE(label->textFormat(), Qt::PlainText); // terminal text is never markup
            QCOMPARE(labelColor(label), clOlive);
        } else if (auto *edit = qobject_cast<QLineEdit *>(target)) {
            DashboardNames::setValue(*m_dashboard, control, text, clGreen);
            QCOMPARE(edit->text(), text);
            // Plain edits, read-only ones included, take both the text and the colour, and the
            // view is scrolled to the start.
            QCOMPARE(edit->cursorPosition(), 0);
            QCOMPARE(editColor(edit), clGreen);
        } else if (auto *bar = qobject_cast<QProgressBar *>(target)) {
            // The bar is set to 7 first so a text write can be seen to change nothing. Bars take
            // values only through setBar.
            bar->setValue(7);
            DashboardNames::setValue(*m_dashboard, control, QStringLiteral("20"), clRed);
            QCOMPARE(bar->value(), 7);
            QCOMPARE(bar->palette(), before);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(target)) {
            // The memo ignores SetV as well: its existing text and its palette must stay as they
            // were.
            memo->setPlainText(QStringLiteral("line"));
            DashboardNames::setValue(*m_dashboard, control, text, clRed);
            QCOMPARE(memo->toPlainText(), QStringLiteral("line"));
            QCOMPARE(memo->palette(), before);
        } else {
            QFAIL("unexpected kind");
        }
    }

    // A write to no widget (a control the page does not have) changes nothing.
    void writesToNoWidgetAreIgnored()
    {
        // LL_GS0's text is sampled before and after as a witness that the null write touched
        // nothing.
        const QString before = m_dashboard->text(Control::LL_GS0);
        m_dashboard->SetV(nullptr, QStringLiteral("1"), clRed);
        QCOMPARE(m_dashboard->text(Control::LL_GS0), before);
        // An unknown name resolves to no identity at all, which is how a lookup can end up handing
        // SetV a null widget.
        QVERIFY(!controlByName(QStringLiteral("LL_NOPE")));
    }

    // Bars clamp what they are given. SB_ML is held to 0..31, so 99 shows 31 and -5 shows 0. SB_PB
    // is held to at most 4, so 5 shows 4.
    void barsStayInRange_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("shown");
        QTest::newRow("signal in range") << "SB_ML" << 17 << 17;
        QTest::newRow("signal above 31") << "SB_ML" << 99 << 31;
        QTest::newRow("signal negative") << "SB_ML" << -5 << 0;
        QTest::newRow("battery in range") << "SB_PB" << 3 << 3;
        QTest::newRow("battery above 4") << "SB_PB" << 5 << 4;
    }
    void barsStayInRange()
    {
        QFETCH(QString, bar);
        QFETCH(int, position);
        QFETCH(int, shown);
        // The bar is set to 2 first so a skipped write can be told apart from one that landed. For
        // the "signal negative" row, an ignored write would leave 2 rather than the expected 0.
        DashboardNames::setBar(*m_dashboard, bar, 2);
        DashboardNames::setBar(*m_dashboard, bar, position);
        QCOMPARE(qobject_cast<QProgressBar *>(w(bar))->value(), shown);
    }

    // The first value in each sensor group must unfold its own row and its own header or headers
    // while every other header stays folded. Fuel level and fuel temperature rows sit under both
    // Panel332 and Panel42.
    void firstValueUnfoldsRowAndHeader_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("CAN") << "LL_CV0" << QStringList{"Panel366"};
        QTest::newRow("bill acceptor") << "LL_ICT1" << QStringList{"Panel375"};
        QTest::newRow("gas analyser") << "LL_GAS1460" << QStringList{"Panel365"};
        QTest::newRow("1-wire") << "LL_OW3" << QStringList{"Panel364"};
        QTest::newRow("reefer") << "LL_ML5" << QStringList{"Panel363"};
        QTest::newRow("fuel level") << "LL_LS2Y" << QStringList{"Panel332", "Panel42"};
        QTest::newRow("fuel temperature") << "LL_LS5T" << QStringList{"Panel332", "Panel42"};
    }
    void firstValueUnfoldsRowAndHeader()
    {
        QFETCH(QString, control);
        QFETCH(QStringList, headers);
        // The test resets first so every row and header starts folded, whatever state construction
        // left them in.
        m_dashboard->resetDashboard();
        QWidget *label = w(control);
        QWidget *row = label->parentWidget();
        QVERIFY(isFolded(row));
        for (const QString &header : kHeaders)
            QVERIFY(isFolded(w(header)));
        QVERIFY(w("LabelNo")->isVisible());

        DashboardNames::setValue(*m_dashboard, control, QStringLiteral("42"), clBlack);
        // LabelNo hides as soon as any sensor value is written, with no need to wait for the event
        // loop.
        QVERIFY(!w("LabelNo")->isVisible());
        // QTRY_VERIFY polls because the row reaches its full height only once the layout has run
        // in the event loop.
        QTRY_VERIFY(isShown(row));
        for (const QString &header : kHeaders) {
            if (headers.contains(header))
                QVERIFY2(isShown(w(header)), qPrintable(header));
            else
                QVERIFY2(isFolded(w(header)), qPrintable(header));
        }
        QCOMPARE(qobject_cast<QLabel *>(label)->text(), QStringLiteral("42"));
        QCOMPARE(labelColor(label), clBlack);
        // Rows keep their order: the row stands below its header(s).
        for (const QString &header : headers)
            QVERIFY(w(header)->y() < row->y());
    }

    // After a row has been unfolded by its first value, later writes change only the text and the
    // colour. The test reshows LabelNo and hides Panel366 by hand, then checks that the second
    // write restores neither of them.
    void secondValueChangesOnlyTextAndColour()
    {
        m_dashboard->resetDashboard();
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_CI"), QStringLiteral("87"), clBlack);
        QTRY_VERIFY(isShown(w("LL_CI")->parentWidget()));
        // Neither the placeholder nor the headers are looked at again.
        w("LabelNo")->show();
        w("Panel366")->hide();
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_CI"), QStringLiteral("95"), clOlive);
        QCOMPARE(qobject_cast<QLabel *>(w("LL_CI"))->text(), QStringLiteral("95"));
        QCOMPARE(labelColor(w("LL_CI")), clOlive);
        QVERIFY(w("LabelNo")->isVisible());
        QVERIFY(w("Panel366")->isHidden());
        QVERIFY(isShown(w("LL_CI")->parentWidget()));
    }

    // scbCDatResize recomputes the placeholder and header state from the current values. With
    // LL_OW0 filled, a resize reshows Panel364 and hides LabelNo again, undoing the manual changes
    // made just before it.
    void sensorAreaResizeRaisesHeaders()
    {
        m_dashboard->resetDashboard();
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_OW0"), QStringLiteral("21.5"), clBlack);
        w("Panel364")->hide();
        w("LabelNo")->show();
        m_dashboard->scbCDatResize();
        QVERIFY(!w("Panel364")->isHidden());
        QVERIFY(w("LabelNo")->isHidden());
    }

    // Everything is filled first, then resetDashboard is checked. Labels and plain edits must
    // return to "-" in grey, and only the rows of tag-1 labels fold. Captions keep their text from
    // the last colon, and bars go to 0. Masked edits, the two port labels and a foreign palette
    // must be left untouched.
    void fullReset()
    {
        // Fill everything first.
        for (const QString &name : valueControlNames())
            DashboardNames::setValue(*m_dashboard, name, QStringLiteral("1234"), clRed);
        // Caption example: "Аналоговый 3:" must come back as "3:" after the reset, while "5:" and
        // "28FF:" come back as ":". The assertions below check exactly these strings.
        for (int n = 0; n < 8; ++n)
            DashboardNames::setCaption(*m_dashboard, QStringLiteral("LL%1").arg(n), QStringLiteral("Аналоговый %1:").arg(n));
        for (int n = 0; n < 6; ++n) {
            DashboardNames::setCaption(*m_dashboard, QStringLiteral("LLS%1").arg(n), QStringLiteral("5:"));
            DashboardNames::setCaption(*m_dashboard, QStringLiteral("LLOWT%1").arg(n), QStringLiteral("28FF:"));
        }
        DashboardNames::setBar(*m_dashboard, QStringLiteral("SB_ML"), 20);
        DashboardNames::setBar(*m_dashboard, QStringLiteral("SB_PB"), 3);
        DashboardNames::setValue(*m_dashboard, QStringLiteral("L_PSTAT"), QStringLiteral("Ok"), clBlack);
        DashboardNames::setValue(*m_dashboard, QStringLiteral("L_PNUM"), QStringLiteral("ttyUSB0"), clBlack);
        auto *apn = qobject_cast<QLineEdit *>(w("LL_SS01"));
        QPalette red = apn->palette();
        red.setColor(QPalette::Text, QColor::fromRgba(clRed));
        apn->setPalette(red); // the settings check's colour
        // Writing sensor values has already hidden LabelNo, so the reset's reshowing of it is
        // actually observed.
        QVERIFY(w("LabelNo")->isHidden());

        m_dashboard->resetDashboard();

        for (const QString &name : valueControlNames()) {
            QWidget *control = w(name);
            if (qobject_cast<MaskedEdit *>(control)) {
                // Masked edits keep the "1234" written before the reset.
                QCOMPARE(qobject_cast<MaskedEdit *>(control)->text(), QStringLiteral("1234"));
            } else if (auto *label = qobject_cast<QLabel *>(control)) {
                QCOMPARE(label->text(), QStringLiteral("-"));
                QCOMPARE(labelColor(label), clGray);
                // Only labels tagged 1 live in foldable sensor rows. Every other label's row must
                // remain visible after the reset.
                if (label->property("tag").toInt() == 1)
                    QVERIFY2(isFolded(label->parentWidget()), qPrintable(name));
                else
                    QVERIFY2(!label->parentWidget()->isHidden(), qPrintable(name));
            } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
                QCOMPARE(edit->text(), QStringLiteral("-"));
                QCOMPARE(editColor(edit), clGray);
            }
        }
        QCOMPARE(editColor(apn), clRed);
        for (int n = 0; n < 8; ++n)
            QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("LL%1").arg(n)), QStringLiteral("%1:").arg(n));
        for (int n = 0; n < 6; ++n) {
            QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("LLS%1").arg(n)), QStringLiteral(":"));
            QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("LLOWT%1").arg(n)), QStringLiteral(":"));
        }
        QCOMPARE(qobject_cast<QProgressBar *>(w("SB_ML"))->value(), 0);
        QCOMPARE(qobject_cast<QProgressBar *>(w("SB_PB"))->value(), 0);
        // The port labels are read through caption and still hold "Ok" and "ttyUSB0", so the reset
        // leaves the connection state alone.
        QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("L_PSTAT")), QStringLiteral("Ok"));
        QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("L_PNUM")), QStringLiteral("ttyUSB0"));
        for (const QString &header : kHeaders)
            QVERIFY(isFolded(w(header)));
        QVERIFY(w("LabelNo")->isVisible());
    }

    void resetValuesStaysInsideItsContainer()
    {
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_GS0"), QStringLiteral("9"), clBlack);
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_DI0"), QStringLiteral("VT-300"), clBlack);
        // ResetValues acts on one container only. LL_GS0, reached inside PanelB1, returns to "-",
        // while LL_DI0 keeps "VT-300".
        m_dashboard->ResetValues(m_dashboard->section(QStringLiteral("PanelB1")));
        QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("LL_GS0")), QStringLiteral("-"));
        QCOMPARE(DashboardNames::caption(*m_dashboard, QStringLiteral("LL_DI0")), QStringLiteral("VT-300"));
    }

    // The PIN value is always four characters. Short input is padded with spaces and long input is
    // cut: "12" reads "12  ", "" reads four spaces, and "123456" reads "1234".
    void pinEditReadsBlanksAsSpaces_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");
        QTest::newRow("full PIN") << "1234" << "1234";
        QTest::newRow("two digits") << "12" << "12  ";
        QTest::newRow("empty") << "" << "    ";
        QTest::newRow("longer text is cut") << "123456" << "1234";
    }
    void pinEditReadsBlanksAsSpaces()
    {
        QFETCH(QString, shown);
        QFETCH(QString, value);
        DashboardNames::setValue(*m_dashboard, QStringLiteral("LL_SP2"), shown, clBlack);
        auto *pin = qobject_cast<MaskedEdit *>(w("LL_SP2"));
        QCOMPARE(pin->value(), value);
        // Typing is held to digits.
        pin->clear();
        pin->setFocus();
        QTest::keyClicks(pin, QStringLiteral("1a2b"));
        QCOMPARE(pin->value(), QStringLiteral("12  "));
    }

    // Each of the four positions shows: a typed digit hidden, an unfilled
    // one as "*", in the edit's own text colour (no grey placeholder that
    // would look like a stored PIN).
    void pinEditShowsItsFourPositions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("digits");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("two digits") << "12" << 2;
        QTest::newRow("full PIN") << "9753" << 4;
    }
    // The shown text is the password character once per typed digit, followed by "*" for each
    // unfilled position. "12" gives two password characters then "**", and "" gives "****".
    void pinEditShowsItsFourPositions()
    {
        QFETCH(QString, typed);
        QFETCH(int, digits);
        auto *pin = qobject_cast<MaskedEdit *>(w("LL_SP"));
        pin->setFocus();
        QTest::keyClicks(pin, typed);
        // The password character is taken from the style, so the expectation holds under whatever
        // style the test runs with.
        const QChar hidden(pin->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pin));
        QCOMPARE(pin->shownText(), QString(digits, hidden) + QString(4 - digits, QLatin1Char('*')));
        // No typed digit may appear in the shown text. For the empty row, "x" is searched instead,
        // a character the shown text never holds.
        QVERIFY(!pin->shownText().contains(typed.isEmpty() ? QStringLiteral("x") : typed.left(1)));
        QCOMPARE(pin->placeholderText(), QString());

        // What is painted is in the text colour, the digits nowhere.
        pin->clearFocus();
        const QImage painted = pin->grab().toImage();
        // Counts pixels with a grey level below 80. More than 8 such pixels means the positions
        // were painted in a dark colour rather than a pale placeholder grey.
        int dark = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x)
                dark += qGray(painted.pixel(x, y)) < 80 ? 1 : 0;
        }
        QVERIFY2(dark > 8, "the positions are not drawn in the text colour");
    }

    // Every name the decoders use must exist inside the page with the kind its prefix calls for.
    // SB_ names must be bars and LL_ names labels or line edits. Any other name must be a
    // plain-text caption label.
    void everyDecoderControlExistsWithItsKind()
    {
        const QStringList names = decoderControlNames();
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            QWidget *control = DashboardNames::control(*m_dashboard, name);
            QVERIFY2(control, qPrintable(name + " is missing"));
            QVERIFY2(m_page->isAncestorOf(control), qPrintable(name));
            if (name.startsWith(QLatin1String("SB_"))) {
                QVERIFY2(qobject_cast<QProgressBar *>(control), qPrintable(name));
            } else if (name.startsWith(QLatin1String("LL_"))) {
                QVERIFY2(qobject_cast<QLabel *>(control) || qobject_cast<QLineEdit *>(control), qPrintable(name));
            } else {
                // Row captions the decoders read and write.
                auto *label = qobject_cast<QLabel *>(control);
                QVERIFY2(label, qPrintable(name));
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        // The settings edits are masked edits, the identity edits plain ones.
        for (const char *masked : {"LL_SP", "LL_SP2", "LL_SS01", "LL_SS11", "LL_SS21", "LL_SS02", "LL_SS12", "LL_SS22"})
            QVERIFY(qobject_cast<MaskedEdit *>(w(QString::fromLatin1(masked))));
        for (const char *plain : {"LL_DN", "LL_MN"}) {
            auto *edit = qobject_cast<QLineEdit *>(w(QString::fromLatin1(plain)));
            QVERIFY(edit && !qobject_cast<MaskedEdit *>(edit) && edit->isReadOnly());
        }
    }

    // The identity table and the built page agree: each identity names one
    // widget of the kind the table gives, and a write by identity reaches
    // that widget (its handle was resolved to it when the page was built).
    void everyIdentityHasItsWidgetAndHandle()
    {
        // Walks every Control identity from 0 to kControlCount - 1. Each name must round-trip
        // through controlByName and match exactly one page widget. That widget must be the
        // dashboard's stored handle and must take a write in the way its controlKind says.
        for (int i = 0; i < kControlCount; ++i) {
            const auto control = static_cast<Control>(i);
            const QString &name = controlName(control);
            const QByteArray what = name.toLatin1();
            QCOMPARE(controlByName(name), std::optional<Control>(control));
            const QList<QWidget *> found = m_page->findChildren<QWidget *>(name);
            QVERIFY2(found.size() == 1, what + " is not one widget of the page");
            QWidget *widget = found.first();
            QCOMPARE(m_dashboard->control(control), widget);
            switch (controlKind(control)) {
            case ControlKind::Label: {
                auto *label = qobject_cast<QLabel *>(widget);
                QVERIFY2(label, what);
                // Writing "v" plus the control name makes each value unique, so a write that
                // landed on another widget would show.
                m_dashboard->setValue(control, QStringLiteral("v") + name, clRed);
                QCOMPARE(label->text(), QStringLiteral("v") + name);
                QCOMPARE(labelColor(label), clRed);
                // A sensor value unfolds its row on the first write.
                if (label->property("tag").toInt() == 1)
                    QVERIFY2(isShown(label->parentWidget()), what);
                break;
            }
            case ControlKind::PlainEdit: {
                auto *edit = qobject_cast<QLineEdit *>(widget);
                QVERIFY2(edit && !qobject_cast<MaskedEdit *>(edit), what);
                m_dashboard->setValue(control, QStringLiteral("v") + name, clOlive);
                QCOMPARE(edit->text(), QStringLiteral("v") + name);
                QCOMPARE(editColor(edit), clOlive);
                QCOMPARE(m_dashboard->text(control), edit->text());
                break;
            }
            case ControlKind::MaskedEdit: {
                auto *edit = qobject_cast<MaskedEdit *>(widget);
                QVERIFY2(edit, what);
                const QColor before = edit->palette().color(QPalette::Text);
                m_dashboard->setValue(control, QStringLiteral("1234"), clRed);
                // The text is trimmed because a masked edit may hold padding spaces. The Text
                // colour must stay as sampled, since masked edits ignore the colour passed.
                QCOMPARE(edit->text().trimmed(), QStringLiteral("1234"));
                QCOMPARE(edit->palette().color(QPalette::Text), before);
                break;
            }
            case ControlKind::Bar: {
                auto *bar = qobject_cast<QProgressBar *>(widget);
                QVERIFY2(bar, what);
                // 3 lands as is. 1000 is above any range used here, so the bar must clamp it to
                // its own maximum, whatever that is.
                m_dashboard->setBar(control, 3);
                QCOMPARE(bar->value(), 3);
                m_dashboard->setBar(control, 1000);
                QCOMPARE(bar->value(), bar->maximum());
                break;
            }
            case ControlKind::Caption: {
                auto *label = qobject_cast<QLabel *>(widget);
                QVERIFY2(label, what);
                m_dashboard->setCaption(control, QStringLiteral("c:"));
                QCOMPARE(label->text(), QStringLiteral("c:"));
                QCOMPARE(m_dashboard->caption(control), QStringLiteral("c:"));
                break;
            }
            }
        }
        // And the other way round: no value control or bar of the page is
        // left out of the table, where the decoders could not reach it.
        for (QWidget *child : m_page->findChildren<QWidget *>()) {
            const QString name = child->objectName();
            if (name.startsWith(QLatin1String("LL_")) || name.startsWith(QLatin1String("SB_")))
                QVERIFY2(controlByName(name).has_value(), qPrintable(name + " has no identity"));
        }
        QVERIFY(!controlByName(u"LL_NOPE").has_value());
    }

    void namedControlsExist()
    {
        // These widgets are reached by name from elsewhere, so their object names must stay as
        // listed.
        const QStringList names{
            "Panel0",    "Panel",     "Panel1",      "Panel2",       "Panel3",       "Panel4",       "PanelCOM",
            "Panel289",  "cmdSCom",   "cmdSParam",   "cmdSStat",     "cmdSNav",      "cmdSGsm",      "cmdSPam",
            "cmdSDiskr", "cmdSNastr", "cmdSDan",     "cmdSCifr",     "scbCDat",      "LabelNo",      "Memo",
            "SendBox",   "Button1",   "SP_Write",    "SP_Read",      "SP_Write2",    "Button2",      "Button3",
            "Button4",   "Button5",   "Button6",     "Button7",      "SpeedButton1", "SpeedButton2", "SpeedButton3",
            "SpeedButton4", "SpeedButton6", "SpeedButton7", "SpeedButton8", "SpeedButton9", "L_PNUM", "L_PSTAT",
            "Panel338",  "Panel343",  "Panel333",    "Panel358",     "Panel353",     "Panel348",     "Panel42"};
        for (const QString &name : names) {
            QWidget *found = m_page->findChild<QWidget *>(name);
            QVERIFY2(found, qPrintable(name));
        }
        // The controls the window wires come from the handles the page kept
        // as it built them, and they are the widgets of those names.
        for (int i = 0; i < kCommandControlCount; ++i) {
            const auto control = static_cast<CommandControl>(i);
            if (control == CommandControl::Home)
                continue; // the footer's, not the page's
            // Each command control the window connects to must be the handle the dashboard kept
            // while building, and it must be the same object as the widget of that name.
            QWidget *handle = m_dashboard->commandControl(control);
            QVERIFY2(handle, commandControlName(control).data());
            QCOMPARE(handle, m_page->findChild<QWidget *>(commandControlName(control)));
        }
        // The memo and the two port labels are handed out by accessors. Each must be the same
        // widget the page finds by name.
        QCOMPARE(static_cast<QWidget *>(m_dashboard->memo()), m_page->findChild<QWidget *>("Memo"));
        QCOMPARE(static_cast<QWidget *>(m_dashboard->portNumberLabel()), m_page->findChild<QWidget *>("L_PNUM"));
        QCOMPARE(static_cast<QWidget *>(m_dashboard->portStatusLabel()), m_page->findChild<QWidget *>("L_PSTAT"));
        // PanelCOM keeps a fixed height of 28 pixels.
        QCOMPARE(m_page->findChild<QWidget *>("PanelCOM")->height(), 28);
        // The tooltips and the button text are checked literally, trailing space included.
        QCOMPARE(w("SpeedButton9")->toolTip(), QStringLiteral("Стоп"));
        QCOMPARE(w("SpeedButton2")->toolTip(), QStringLiteral("Обновить статус"));
        QCOMPARE(w("SpeedButton4")->toolTip(), QStringLiteral("Включить лог с модуля "));
        QCOMPARE(w("Button1")->property("text").toString(), QStringLiteral("Выполнить"));
        const QStringList fuelRows{"Panel338", "Panel343", "Panel333", "Panel358", "Panel353", "Panel348"};
        // Index n selects both the row panel and the cell names. Row 2 is Panel333 and must
        // directly parent LLS2, LL_LS2Y, LL_LS2Z and LL_LS2T.
        for (int n = 0; n < fuelRows.size(); ++n) {
            for (const char *cell : {"LLS%1", "LL_LS%1Y", "LL_LS%1Z", "LL_LS%1T"})
                QCOMPARE(w(QString::fromLatin1(cell).arg(n))->parentWidget(), w(fuelRows[n]));
        }
    }
};

// QTEST_MAIN creates the application object these widget tests need, then runs every private slot
// in order, with init and cleanup around each one.
QTEST_MAIN(TestDashboardValues)
#include "tst_dashboard_values.moc"
