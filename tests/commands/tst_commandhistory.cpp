// The console's recall of the lines sent in the session, without a window.
#include "commands/CommandHistory.h"

#include <QtTest>

class TestCommandHistory : public QObject
{
    Q_OBJECT
private slots:
    void browsingOlderAndNewer()
    {
        CommandHistory history;
        QVERIFY(!history.older(QStringLiteral(">")));
        QVERIFY(!history.newer());

        history.record(QStringLiteral(">I 0"));
        history.record(QStringLiteral(">I 1"));
        history.record(QStringLiteral(">D 9;1"));
        QCOMPARE(history.older(QStringLiteral(">S 6;12")), QStringLiteral(">D 9;1"));
        QCOMPARE(history.older(QStringLiteral(">D 9;1")), QStringLiteral(">I 1"));
        QCOMPARE(history.older(QStringLiteral(">I 1")), QStringLiteral(">I 0"));
        // The oldest line stays put.
        QVERIFY(!history.older(QStringLiteral(">I 0")));
        QCOMPARE(history.newer(), QStringLiteral(">I 1"));
        QCOMPARE(history.newer(), QStringLiteral(">D 9;1"));
        // Past the newest: what was typed before browsing began.
        QCOMPARE(history.newer(), QStringLiteral(">S 6;12"));
        QVERIFY(!history.newer());

        // Sending ends the browsing: Up starts again from the newest line.
        QCOMPARE(history.older(QString()), QStringLiteral(">D 9;1"));
        history.record(QStringLiteral(">I 7"));
        QCOMPARE(history.older(QStringLiteral(">")), QStringLiteral(">I 7"));
    }

    // After Enter the box still holds the line sent: the first Up shows the
    // one before it, and Down comes back through the line to the box's text.
    void firstUpAfterSendingShowsThePreviousLine()
    {
        CommandHistory history;
        history.record(QStringLiteral(">I 0"));
        history.record(QStringLiteral(">I 1"));
        QCOMPARE(history.older(QStringLiteral(">I 1")), QStringLiteral(">I 0"));
        QVERIFY(!history.older(QStringLiteral(">I 0")));
        QCOMPARE(history.newer(), QStringLiteral(">I 1"));
        QCOMPARE(history.newer(), QStringLiteral(">I 1"));
        QVERIFY(!history.newer());
        // With one line only, that line is what Up has.
        CommandHistory single;
        single.record(QStringLiteral(">I 5"));
        QCOMPARE(single.older(QStringLiteral(">I 5")), QStringLiteral(">I 5"));
    }

    void repeatsAndLimit_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("repeat of the newest kept once")
            << QStringList{">I 1", ">I 1", ">I 4", ">I 1"} << QStringList{">I 1", ">I 4", ">I 1"};
        QTest::newRow("empty line is a line") << QStringList{"", ">I 1"} << QStringList{"", ">I 1"};
        QStringList many;
        for (int n = 0; n < 53; ++n)
            many << QStringLiteral(">I %1").arg(n);
        QTest::newRow("last 50 of 53") << many << many.mid(3);
    }
    void repeatsAndLimit()
    {
        QFETCH(QStringList, sent);
        QFETCH(QStringList, kept);
        CommandHistory history;
        for (const QString &line : sent)
            history.record(line);
        QCOMPARE(history.lines(), kept);
        // Browsing walks them all, newest first.
        QStringList walked;
        while (const auto line = history.older(QStringLiteral(">")))
            walked.prepend(*line);
        QCOMPARE(walked, kept);
    }
};

QTEST_MAIN(TestCommandHistory)
#include "tst_commandhistory.moc"
