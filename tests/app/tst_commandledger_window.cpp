// The command ledger in the real window: commands from the menu's actions
// and from the console reach the ledger as sent, with their fate as a
// terminal on a pseudo-terminal answers late, not at all, or is not asked;
// the simulator's answer switches give the same states.
#include "app/MainForm.h"
#include "commands/CommandLedgerWindow.h"
#include "../support/WindowSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using State = CommandLedger::State;
// Registers State with Qt's meta-type system, which QTest::addColumn<State> and QFETCH in the
// data-driven test below need.
Q_DECLARE_METATYPE(CommandLedger::State)

namespace {

// Every check reads the newest ledger entry right after a command goes out, so each check relies
// on that command having been recorded last.
const CommandLedger::Entry &last(TForm1 &form)
{
    return form.commandLedger()->ledger().entries().back();
}

} // namespace

class TestCommandLedgerWindow : public QObject
{
    Q_OBJECT
private slots:
    // The four commands run in order on one connection, and each check reads the entry of the
    // command just sent; the final checks count four lines, one per command, in that order.
    void pty_answeredLateNotAtAllAndNotAsked()
    {
        ConnectedWindow window;
        if (!window.open())
            QSKIP(qPrintable(window.problem));
        TForm1 &form = *window.form;
        QVERIFY(form.driver()->Connected());
        // A no-answer limit of 1500 ms lets the unanswered command turn NoAnswer within the 5000
        // ms wait below, while the 300 ms late answer stays well inside it.
        form.commandLedger()->ledger().setNoAnswerAfter(1500);
        const auto run = [&form](const char *action) { form.findChild<QAction *>(QLatin1String(action))->trigger(); };

        // Answered 300 ms late.
        run("UpdateState");
        // "\r>I 1\n" is exactly 6 bytes, so the read takes the whole command as it reached the
        // wire before the entry's state is checked.
        QCOMPARE(window.pty.read(6), QByteArray("\r>I 1\n"));
        QCOMPARE(last(form).state, State::Waiting);
        QTest::qWait(300);
        // Two frames arrive, and the answer recorded is ">DS=4087", not the ">GS=" frame before
        // it, so not every incoming frame counts as the answer.
        QVERIFY(window.pty.write(">GS=9;45;120;12;270\r\n>DS=4087\r\n"));
        QTRY_COMPARE(last(form).state, State::Answered);
        // The answer was written only after the 300 ms wait, so the measured answer time must be
        // at least that.
        QVERIFY(last(form).answerMs >= 300);
        QCOMPARE(last(form).answer, QStringLiteral(">DS=4087"));

        // Never answered.
        run("SettingsPinRead");
        QCOMPARE(window.pty.read(6), QByteArray("\r>I 4\n"));
        QCOMPARE(last(form).state, State::Waiting);
        // An unrelated ">SB=" frame arrives, yet the entry still times out, so that frame does not
        // answer ">I 4".
        QVERIFY(window.pty.write(">SB=1;0;1\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(last(form).state, State::NoAnswer, 5000);

        // Asks for nothing.
        run("LogOn");
        // "\r>D 10;1\n" is 9 bytes; this command expects no answer, so its entry stays Sent rather
        // than Waiting.
        QCOMPARE(window.pty.read(9), QByteArray("\r>D 10;1\n"));
        QCOMPARE(last(form).state, State::Sent);

        // The console's line, answered with a secret that stays masked.
        auto *console = form.findChild<QLineEdit *>(QStringLiteral("SendBox"));
        console->setText(QStringLiteral(">I 4"));
        run("DoCommand");
        // A console line is recorded as typed, with the same text the menu's PIN command sends.
        QCOMPARE(last(form).line, QStringLiteral(">I 4"));
        QVERIFY(window.pty.write(">PIN1=1234\r\n"));
        QTRY_COMPARE(last(form).state, State::Answered);
        QCOMPARE(last(form).answer, QStringLiteral(">PIN1=****"));

        const QStringList lines = form.commandLedgerLines();
        QCOMPARE(lines.size(), 4);
        // The first line shows the answer time ("ответ через"), the second "нет ответа" (no
        // answer), and the third "отправлена" (sent), matching the three menu commands.
        QVERIFY(lines.at(0).contains(QStringLiteral(">I 1  —  ответ через")));
        QVERIFY(lines.at(1).endsWith(QStringLiteral(">I 4  —  нет ответа")));
        QVERIFY(lines.at(2).endsWith(QStringLiteral("отправлена")));
        // The PIN's digits appear in no line, only the masked form.
        QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("1234")));

        // The footer button opens the window, whose table shows the same.
        form.findChild<QToolButton *>(QStringLiteral("CommandLedgerButton"))->click();
        auto *ledger = form.findChild<QWidget *>(QStringLiteral("CommandLedger"));
        QVERIFY(ledger->isVisible());
        auto *table = ledger->findChild<QTableWidget *>(QStringLiteral("CommandLedgerTable"));
        QCOMPARE(table->rowCount(), 4);
        // Row 1 is the unanswered ">I 4", and column 2 holds its state as text.
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("нет ответа"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ledger.txt"));
        QString error;
        QVERIFY2(form.commandLedger()->saveTo(path, &error), qPrintable(error));
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(saved.readAll());
        // The saved file holds every ledger line, each ended by CR LF.
        for (const QString &line : lines)
            QVERIFY(text.contains(line + QStringLiteral("\r\n")));
    }

    // Each row passes a fault switch to the simulator; an empty switch means it answers normally.
    void simulator_answerSwitches_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("atLeastMs");
        QTest::newRow("answers at once") << QString() << State::Answered << 0;
        QTest::newRow("answers late") << "answer-late=700" << State::Answered << 700;
        QTest::newRow("never answers") << "no-answer" << State::NoAnswer << 0;
    }
    void simulator_answerSwitches()
    {
#ifndef PROBEX_SIM_PATH
        QSKIP("probex-sim is not built on this platform");
#else
        QFETCH(QString, fault);
        QFETCH(State, state);
        QFETCH(int, atLeastMs);
        QTemporaryDir dir;
        // The simulator creates its port at this path inside the temporary directory, and the
        // window opens that path.
        const QString link = dir.filePath(QStringLiteral("sim0"));
        QStringList arguments{"--seed", "5", "--link", link};
        if (!fault.isEmpty())
            arguments << "--fault" << fault;
        QProcess sim;
        sim.start(QStringLiteral(PROBEX_SIM_PATH), arguments);
        QVERIFY(sim.waitForStarted(10000));
        // The simulator's first output is waited for before the window opens the link; on failure,
        // its standard error becomes the message.
        QVERIFY2(sim.waitForReadyRead(10000), sim.readAllStandardError().constData());
        std::unique_ptr<TForm1> form = formOffering({link});
        portEntry(*form, link)->trigger();
        QVERIFY(form->driver()->Connected());
        // A 2000 ms limit lies above the 700 ms late answer, so that row still ends Answered, and
        // below the 5000 ms wait, so the silent row reaches NoAnswer in time.
        form->commandLedger()->ledger().setNoAnswerAfter(2000);
        // The PIN records come only when asked for.
        form->findChild<QAction *>(QStringLiteral("SettingsPinRead"))->trigger();
        // The wait ends on any state other than Waiting; the expected state is compared only
        // afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(last(*form).state != State::Waiting, 5000);
        QCOMPARE(last(*form).state, state);
        if (state == State::Answered) {
            QVERIFY(last(*form).answerMs >= atLeastMs);
            QVERIFY(last(*form).answer.startsWith(QStringLiteral(">PIN1=****")));
        }
        // The window is destroyed while the simulator still runs; only then is the process killed
        // and reaped.
        form.reset();
        sim.kill();
        sim.waitForFinished();
#endif
    }
};

QTEST_MAIN(TestCommandLedgerWindow)
#include "tst_commandledger_window.moc"
