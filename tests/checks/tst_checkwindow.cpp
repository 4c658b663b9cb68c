// The check window in the real window, fed through a pseudo-terminal: it
// opens through ShowCheckAction, a GSM modem self-test error turns exactly
// the "GSM модем" row to "ошибка" with its log line, and a double click
// selects that line in the session log. Closed, it judges nothing.
#include "core/BackgroundWrite.h"
#include "app/CheckSession.h"
#include "app/MainForm.h"
#include "checks/window/CheckListModel.h"
#include "checks/window/CheckWindow.h"
#include "sessionlog/SessionLog.h"
#include "../support/DialogSupport.h"
#include "../support/WindowSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

// 69239 has bits 4 and 5 set where kModemError has them clear (69239 − 69191 = 48 = 16 + 32), and
// the two differ in nothing else.
const QByteArray kSoundStatus = ">DS=69239\r\n";
const QByteArray kModemError = ">DS=69191\r\n"; // bits 4 and 5 clear

// Searches the title column row by row and returns -1 when no row has that title, so callers must
// check before using the row.
int rowTitled(const QAbstractItemModel &model, const QString &title)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, CheckListModel::TitleColumn).data().toString() == title)
            return row;
    }
    return -1;
}

// A missing title gives an empty string, so a QCOMPARE shows an empty state instead of reading
// index -1.
QString stateOf(const QAbstractItemModel &model, const QString &title)
{
    const int row = rowTitled(model, title);
    return row < 0 ? QString() : model.index(row, CheckListModel::StateColumn).data().toString();
}

} // namespace

class TestCheckWindow : public QObject
{
    Q_OBJECT

private:
    // Created in init and reset in cleanup, so each test function starts with a fresh connected
    // window and pseudo-terminal.
    std::unique_ptr<ConnectedWindow> m_window;
    TForm1 &form() { return *m_window->form; }

    // Succeeds once the line count exceeds its value from before the write, that is, after at
    // least one new line. A write of many lines may return before all are counted, so callers wait
    // again where they need all of them.
    bool feed(const QByteArray &bytes)
    {
        const qint64 before = form().sessionLog()->lineCount();
        return m_window->pty.write(bytes)
            && QTest::qWaitFor([&] { return form().sessionLog()->lineCount() > before; }, 5000);
    }

    // Opens the window as a user would, by triggering the action. It is then found by object name,
    // so repeated calls return the same window, which closedWindowJudgesNothing relies on.
    CheckWindow *openThroughTheAction()
    {
        auto *action = form().findChild<QAction *>(QStringLiteral("ShowCheckAction"));
        if (!action)
            return nullptr;
        action->trigger();
        return form().findChild<CheckWindow *>(QStringLiteral("CheckWindow"));
    }

private slots:
    void init()
    {
        // Uses the C locale so that numbers in states and reasons do not depend on the machine's
        // locale.
        QLocale::setDefault(QLocale::c());
        m_window = std::make_unique<ConnectedWindow>();
        // Without a usable pseudo-terminal the test is skipped with ConnectedWindow's reason
        // rather than failed.
        if (!m_window->open())
            QSKIP(qPrintable(m_window->problem));
        QVERIFY(form().driver()->Connected());
    }

    void cleanup() { m_window.reset(); }

    void modemErrorTurnsExactlyItsRowToError()
    {
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Проверка терминала"));
        // One list (with its header): no other view to take for it.
        QCOMPARE(window->findChildren<QAbstractItemView *>().size(), 2);
        QAbstractItemView *view = window->findChild<QAbstractItemView *>();
        QVERIFY(view);
        const QAbstractItemModel &model = *view->model();
        QVERIFY(model.rowCount() >= 14);
        // Before any status line arrives, the row reads "нет данных".
        QCOMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("нет данных"));

        QVERIFY(feed(kSoundStatus));
        QTRY_COMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("норма"));
        QStringList soundRows;
        for (int row = 0; row < model.rowCount(); ++row) {
            // Rows with an empty IdRole are not checks and are left out. The collected titles are
            // the rows that must stay "норма" after the error.
            if (model.index(row, CheckListModel::StateColumn).data().toString() == QStringLiteral("норма")
                && !model.index(row, 0).data(CheckListModel::IdRole).toString().isEmpty())
                soundRows << model.index(row, 0).data().toString();
        }
        // At least nine checks must be sound after one status line; their titles go into the
        // failure message.
        QVERIFY2(soundRows.size() >= 9, qPrintable(soundRows.join(QLatin1Char(','))));

        QVERIFY(feed(">PB=13820;4160\r\n" + kModemError));
        // Taken right after the error write, and later compared with the modem row's LineRole as
        // the error's own line.
        const qint64 errorLine = form().sessionLog()->lineCount();
        // Enough lines after it that the log has to scroll back to it.
        QByteArray more;
        for (int i = 0; i < 80; ++i)
            more += ">ML=18\r\n";
        QVERIFY(feed(more));
        // feed returned after the first of the 80 lines; this waits for all of them.
        QTRY_COMPARE(form().sessionLog()->lineCount(), errorLine + 80);
        QTRY_COMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("ошибка"));
        for (const QString &title : soundRows) {
            if (title != QStringLiteral("GSM модем"))
                QCOMPARE(stateOf(model, title), QStringLiteral("норма"));
        }
        const int row = rowTitled(model, QStringLiteral("GSM модем"));
        const QModelIndex modem = model.index(row, CheckListModel::TitleColumn);
        // LineRole equals the line count just after the error was written, so log lines are
        // counted from 1.
        QCOMPARE(modem.data(CheckListModel::LineRole).toLongLong(), errorLine);
        QVERIFY(model.index(row, CheckListModel::ReasonColumn).data().toString().contains(QStringLiteral("Ошибка")));
        QCOMPARE(model.index(row, CheckListModel::StampColumn).data().toString().size(), 12);
        // The state cell also carries an icon, not only text.
        QVERIFY(!model.index(row, CheckListModel::StateColumn).data(Qt::DecorationRole).isNull());
        // Failures stay in sight; the sound checks fold into one line.
        QVERIFY(!window->list()->isRowHidden(row, QModelIndex()));
        const int sound = rowTitled(model, QStringLiteral("Внутренняя память"));
        QVERIFY(window->list()->isRowHidden(sound, QModelIndex()));
        // The summary line opens and folds them with a click.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The summary row is located through the CheckListModel, not through the view.
        const int summary = window->model()->summaryRow();
        QVERIFY(window->model()->index(summary, 0).data().toString().contains(QStringLiteral("в норме")));
        const QPoint summaryAt = view->visualRect(model.index(summary, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, summaryAt);
        QVERIFY(!window->list()->isRowHidden(sound, QModelIndex()));
        QTest::qWait(QApplication::doubleClickInterval() + 50); // a second click, not a double one
        view->scrollTo(model.index(summary, 0)); // the opened rows pushed it down
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model.index(summary, 0)).center());
        QVERIFY(window->list()->isRowHidden(sound, QModelIndex()));

        // Selecting shows the evidence line; a double click selects it in the log.
        view->setCurrentIndex(modem);
        // The evidence pane shows both the raw record and its line number.
        QTRY_VERIFY(window->evidenceText().contains(QStringLiteral(">DS=69191")));
        QVERIFY(window->evidenceText().contains(QString::number(errorLine)));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect rect = view->visualRect(modem);
        QVERIFY(view->viewport()->rect().contains(rect.center()));
        // The view takes a double click on the row its press went to.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        auto *memo = form().findChild<QPlainTextEdit *>(QStringLiteral("Memo"));
        // On failure, prints the window's note and the last 200 characters of the log to show
        // where the selection went.
        QTRY_VERIFY2(memo->textCursor().selectedText().endsWith(QStringLiteral(">DS=69191")),
                     qPrintable(window->findChild<QLabel *>(QStringLiteral("CheckNote"))->text() + QLatin1Char('|')
                                + memo->toPlainText().right(200)));
        // The log selection must be exactly the row's LogLineRole text.
        QCOMPARE(memo->textCursor().selectedText(), modem.data(CheckListModel::LogLineRole).toString());
        // The line is in view, and the log waits there as after a scroll by hand.
        QVERIFY(memo->cursorRect().intersects(memo->viewport()->rect()));
        // Selecting a line through the check stops the log from following new lines.
        QVERIFY(!form().sessionLog()->follower()->isFollowing());
        QVERIFY(feed(">ML=17\r\n"));
        // A plain wait of three judge intervals, since nothing is expected to change and there is
        // no condition to poll.
        QTest::qWait(3 * CheckWindow::kJudgeIntervalMs);
        QVERIFY(memo->cursorRect().intersects(memo->viewport()->rect()));
    }

    // The verdict stays while its evidence moves on to newer lines: the
    // selected check's evidence follows, another check's new line leaves it.
    void evidenceFollowsTheSelectedCheck()
    {
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QVERIFY(feed(kModemError));
        const qint64 first = form().sessionLog()->lineCount();
        const QAbstractItemModel &model = *window->model();
        QTRY_COMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("ошибка"));
        const QModelIndex modem = model.index(rowTitled(model, QStringLiteral("GSM модем")), 0);
        window->list()->setCurrentIndex(modem);
        // Evidence starts with "Строка N:", where N is the error's line.
        QTRY_VERIFY(window->evidenceText().startsWith(QStringLiteral("Строка %1:").arg(first)));

        // A repeated error on a later line moves LineRole and the evidence there, while the state
        // stays "ошибка".
        QVERIFY(feed(">ML=18\r\n" + kModemError));
        const qint64 second = form().sessionLog()->lineCount();
        QVERIFY(second > first);
        QTRY_VERIFY2(window->evidenceText().startsWith(QStringLiteral("Строка %1:").arg(second)),
                     qPrintable(window->evidenceText()));
        QCOMPARE(modem.data(CheckListModel::LineRole).toLongLong(), second);
        QCOMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("ошибка"));

        QVERIFY(feed(">ML=19\r\n"));
        // The ML line belongs to another check, so after three judge intervals the evidence must
        // still point at the second error.
        QTest::qWait(3 * CheckWindow::kJudgeIntervalMs);
        QVERIFY(window->evidenceText().startsWith(QStringLiteral("Строка %1:").arg(second)));
        QVERIFY(window->evidenceText().contains(QStringLiteral(">DS=69191")));
    }

    // A selected check that turns sound folds away with the sound ones, and
    // its line leaves the evidence pane with it.
    void foldedCheckLeavesTheEvidencePane()
    {
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QVERIFY(feed(kModemError));
        const QAbstractItemModel &model = *window->model();
        QTRY_COMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("ошибка"));
        const QModelIndex modem = model.index(rowTitled(model, QStringLiteral("GSM модем")), 0);
        window->list()->setCurrentIndex(modem);
        QTRY_VERIFY(window->evidenceText().contains(QStringLiteral(">DS=69191")));

        QVERIFY(feed(kSoundStatus));
        QTRY_COMPARE(stateOf(model, QStringLiteral("GSM модем")), QStringLiteral("норма"));
        QTRY_VERIFY(window->list()->isRowHidden(modem.row(), QModelIndex()));
        // The pane must be empty, not left showing the folded check's old line.
        QCOMPARE(window->evidenceText(), QString());
    }

    // A closed window leaves its model untouched. Reopening through the action returns the same
    // window, which then takes up the status that arrived while it was closed.
    void closedWindowJudgesNothing()
    {
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QVERIFY(feed(kModemError));
        QTRY_COMPARE(stateOf(*window->model(), QStringLiteral("GSM модем")), QStringLiteral("ошибка"));
        window->close();
        QVERIFY(feed(kSoundStatus));
        QTest::qWait(3 * CheckWindow::kJudgeIntervalMs);
        QCOMPARE(stateOf(*window->model(), QStringLiteral("GSM модем")), QStringLiteral("ошибка"));
        QVERIFY(openThroughTheAction() == window);
        QTRY_COMPARE(stateOf(*window->model(), QStringLiteral("GSM модем")), QStringLiteral("норма"));
    }

    // One row per file type: the filter to pick in the dialog and the bytes the saved file must
    // begin with.
    void reportIsSavedInTheTypeChosenInTheDialog_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("html") << "HTML (*.html)" << QByteArray("<!DOCTYPE html>");
        QTest::newRow("pdf") << "PDF (*.pdf)" << QByteArray("%PDF-");
    }

    void reportIsSavedInTheTypeChosenInTheDialog()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, start);
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QVERIFY(feed(">DN=<b>VT</b>\r\n>MN=352099001761481\r\n" + kModemError));
        QTemporaryDir dir;
        QString proposed;
        QString written;
        // The button's file dialog blocks click() in its own event loop. This timer runs inside
        // that loop, answers the dialog once, and uses a non-empty proposed to ignore later ticks.
        QTimer answerer;
        answerer.setInterval(20);
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !proposed.isEmpty())
                return;
            // The filter is selected and filterSelected is also emitted, as a user's change would,
            // so the proposed name carries that type's suffix before it is read.
            dialog->selectNameFilter(filter);
            emit dialog->filterSelected(filter);
            proposed = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            // Typed without a suffix: the chosen type gives it.
            written = dir.filePath(QStringLiteral("report"));
            answerWith(dialog, written);
            answerer.stop();
        });
        answerer.start();
        window->findChild<QPushButton *>(QStringLiteral("SaveReportButton"))->click();
        // In the proposed name the device name "<b>VT</b>" has each "<", "/" and ">" replaced by
        // "_", giving "_b_VT__b_", followed by the number.
        QVERIFY2(proposed.startsWith(QStringLiteral("_b_VT__b_-352099001761481-")), qPrintable(proposed));
        QVERIFY2(proposed.endsWith(start.startsWith('%') ? QLatin1String(".pdf") : QLatin1String(".html")),
                 qPrintable(proposed));
        // Made and written in the background; the note says where it went.
        QTRY_VERIFY(!window->reportWriter()->isRunning());
        QVERIFY2(window->findChild<QLabel *>(QStringLiteral("CheckNote"))->text().startsWith(QStringLiteral("Отчёт сохранён")),
                 qPrintable(window->findChild<QLabel *>(QStringLiteral("CheckNote"))->text()));
        // The chosen filter's suffix is added to the name typed without one.
        QFile file(written + (start.startsWith('%') ? QLatin1String(".pdf") : QLatin1String(".html")));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(file.readAll().startsWith(start));
    }

    void bytesThatNeverBecameALineWarnTheLink()
    {
        CheckWindow *window = openThroughTheAction();
        QVERIFY(window);
        QVERIFY(feed(">ML=18\r\n"));
        // More than the receive buffer holds, and no line feed.
        QVERIFY(feed(QByteArray(3000, 'A')));
        // The 3000 bytes must turn the link check to "внимание" with "без конца строки" in its
        // reason. Its line is at least 2, since the ML line came first.
        const int row = rowTitled(*window->model(), QStringLiteral("Связь с терминалом"));
        QVERIFY(row >= 0);
        QTRY_COMPARE(window->model()->index(row, CheckListModel::StateColumn).data().toString(),
                     QStringLiteral("внимание"));
        QVERIFY(window->model()->index(row, CheckListModel::ReasonColumn).data().toString().contains(
            QStringLiteral("без конца строки")));
        QVERIFY(window->model()->index(row, 0).data(CheckListModel::LineRole).toLongLong() >= 2);
    }

    // The action is reached through its shortcut and the ShowCheckButton, and it appears in no
    // menu-bar menu.
    void reachedWithoutChangingTheMenus()
    {
        auto *action = form().findChild<QAction *>(QStringLiteral("ShowCheckAction"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("Проверка терминала…"));
        QVERIFY(!action->shortcut().isEmpty());
        for (QAction *menuAction : form().menuBar()->actions()) {
            if (QMenu *menu = menuAction->menu())
                QVERIFY(!menu->actions().contains(action));
        }
        auto *button = form().findChild<QToolButton *>(QStringLiteral("ShowCheckButton"));
        QVERIFY(button);
        QCOMPARE(button->defaultAction(), action);
        // The action is added to the tabLogger widget, since an action's shortcut only works once
        // the action is added to a widget, and here no menu holds it.
        QVERIFY(form().findChild<QWidget *>(QStringLiteral("tabLogger"))->actions().contains(action));
    }
};

// QTEST_MAIN creates a QApplication, which the real window and its dialogs need.
QTEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
