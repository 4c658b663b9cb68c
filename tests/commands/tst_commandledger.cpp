// The command ledger's rules without a window: which records answer which
// line, the states and their times, masking, and the table's agreement with
// the command table and the decoders.
#include "commands/CommandAnswers.h"
#include "commands/CommandLedger.h"
#include "commands/CommandTable.h"
#include "telemetry/DecoderTable.h"

#include <QtTest>

using State = CommandLedger::State;
// Registers State as a meta-type so the states table can hold it in a column and QFETCH can read
// it back.
Q_DECLARE_METATYPE(CommandLedger::State)

class TestCommandLedger : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a line with the record tags expected to answer it, in order. A bare line
    // typed without CR and LF maps to the same tags, and a line that asks for nothing or is
    // unknown gets an empty list.
    void answerTags_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("tags");
        QTest::newRow("status request") << "\r>I 1\n" << QStringList{">DS="};
        QTest::newRow("PIN read") << "\r>I 4\n" << QStringList{">PIN1=", ">PIN2="};
        QTest::newRow("typed in the console, no CR LF") << ">I 4" << QStringList{">PIN1=", ">PIN2="};
        QTest::newRow("restart") << "\r>D 1;0\n" << QStringList{">SERV="};
        QTest::newRow("access read 2") << "\r>I 9\n" << QStringList{">ISS2="};
        QTest::newRow("log switch asks for nothing") << "\r>D 10;1\n" << QStringList{};
        QTest::newRow("PIN write asks for nothing") << "\r>S 6;1234\n" << QStringList{};
        QTest::newRow("unknown console line") << "\r>I 42\n" << QStringList{};
    }
    void answerTags()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, tags);
        QCOMPARE(answerTagsForLine(line), tags);
    }

    // Ties the answer table to the other two tables: every row must name a command whose row has a
    // fixed line (the action name is the failure message) and must list at least one tag, and
    // every tag must be one some decoder reads.
    void answerTable_namesDecodedRecordsAndLineCommands()
    {
        QStringList decoded;
        for (const DecoderEntry &entry : decoderTable())
            decoded << QString::fromLatin1(entry.tag);
        for (const CommandAnswerRow &row : commandAnswerTable()) {
            QVERIFY2(commandRow(row.command).line, commandRow(row.command).action);
            QVERIFY(!row.tags.empty());
            for (const char *tag : row.tags)
                QVERIFY2(decoded.contains(QLatin1String(tag)), tag);
        }
    }

    void masking_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // The PIN after "6;" or "14;" becomes exactly four stars whatever its length, and CR and
        // LF are dropped. For access lines the first two ';'-separated fields stay and everything
        // after the second ';' is masked, so "a;b;c;d" shows "a;b;****". Setting 16 is shown as
        // sent.
        QTest::newRow("PIN 1") << "\r>S 6;1234\n" << ">S 6;****";
        QTest::newRow("PIN 2") << "\r>S 14;98765\n" << ">S 14;****";
        QTest::newRow("password") << "\r>S ISS1 internet;user;secret\n" << ">S ISS1 internet;user;****";
        QTest::newRow("password with semicolons") << "\r>S ISS2 a;b;c;d\n" << ">S ISS2 a;b;****";
        QTest::newRow("request") << "\r>I 1\n" << ">I 1";
        QTest::newRow("setting 16 is no PIN") << "\r>S 16;1234\n" << ">S 16;1234";
    }
    void masking()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(maskedCommandLine(line), shown);
    }

    // Every row sends at 1000 ms. The rows bound the wait: a record 4999 ms after sending still
    // answers, one 5001 ms after is too late, and with no record the entry is NoAnswer by 5000 ms.
    // 1120 gives "ответ через 120 мс".
    void states_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("received"); // empty: nothing
        QTest::addColumn<qint64>("receivedAtMs");
        QTest::addColumn<qint64>("checkedAtMs");
        QTest::addColumn<State>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("answered") << "\r>I 1\n" << ">DS=4087\r\n" << qint64(1120) << qint64(1200) << State::Answered
                                  << "ответ через 120 мс";
        QTest::newRow("other record leaves it waiting") << "\r>I 1\n" << ">GS=9;45\r\n" << qint64(1100)
                                                        << qint64(1200) << State::Waiting << "ждёт ответа";
        QTest::newRow("no answer after the wait") << "\r>I 4\n" << "" << qint64(0) << qint64(6000) << State::NoAnswer
                                                  << "нет ответа";
        QTest::newRow("answer after the wait is too late") << "\r>I 4\n" << ">PIN1=****\r\n" << qint64(6001)
                                                           << qint64(6001) << State::NoAnswer << "нет ответа";
        QTest::newRow("just inside the wait") << "\r>I 4\n" << ">PIN2=****\r\n" << qint64(5999) << qint64(5999)
                                              << State::Answered << "ответ через 4999 мс";
        // A line with no answer tags goes straight to Sent and stays there, even with a
        // matching-looking record and a check long after the wait.
        QTest::newRow("asks for nothing") << "\r>D 9;1\n" << ">DS=1\r\n" << qint64(1100) << qint64(9000)
                                          << State::Sent << "отправлена";
    }
    void states()
    {
        QFETCH(QString, line);
        QFETCH(QString, received);
        QFETCH(qint64, receivedAtMs);
        QFETCH(qint64, checkedAtMs);
        QFETCH(State, state);
        QFETCH(QString, text);
        CommandLedger ledger;
        // The QTime is only the clock time printed in the report; received() and expire() times
        // are measured against the 1000.
        ledger.add(QTime(10, 0, 1), 1000, line);
        if (!received.isEmpty())
            ledger.received(receivedAtMs, received);
        ledger.expire(checkedAtMs);
        QCOMPARE(int(ledger.entries().size()), 1);
        const CommandLedger::Entry &entry = ledger.entries().front();
        QCOMPARE(entry.state, state);
        QCOMPARE(CommandLedger::stateText(entry), text);
        QCOMPARE(ledger.waiting(), state == State::Waiting);
        if (state == State::Answered)
            QCOMPARE(entry.answer, received.trimmed());
    }

    void lines_forTheReport()
    {
        CommandLedger ledger;
        // The PIN record at 250 ms goes to the first entry, sent at 0, although a later entry was
        // added meanwhile: it matches by tag, and the PIN write asks for nothing, so it stays
        // Sent.
        ledger.add(QTime(10, 0, 1, 5), 0, QStringLiteral("\r>I 4\n"));
        ledger.add(QTime(10, 0, 2), 900, QStringLiteral("\r>S 6;1234\n"));
        ledger.received(250, QStringLiteral(">PIN1=****\r\n"));
        const QStringList lines = ledger.lines();
        QCOMPARE(lines, (QStringList{QStringLiteral("10:00:01.005  >I 4  —  ответ через 250 мс: >PIN1=****"),
                                     QStringLiteral("10:00:02.000  >S 6;****  —  отправлена")}));
        // The PIN is masked in the whole text as well as in each line.
        QVERIFY(!ledger.text().contains("1234"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLedger)
#include "tst_commandledger.moc"
