// Lines the tool writes about itself in the session log: between the
// terminal's lines, in the memo and in a saved file, never mistaken for one.
#include "sessionlog/SessionLog.h"
#include "../sessionlog/SessionLogTestUtil.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestSessionLogNote : public QObject
{
    Q_OBJECT
private slots:
    void notesStandBetweenTerminalLines_data();
    void notesStandBetweenTerminalLines();
};

void TestSessionLogNote::notesStandBetweenTerminalLines_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("expectedNoteLine");

    QTest::newRow("plain") << QStringLiteral("Устройство снова на связи (ttyUSB0)")
                           << QByteArray("12:00:01.500 # \xd3\xf1\xf2\xf0\xee\xe9\xf1\xf2\xe2\xee \xf1\xed\xee\xe2\xe0 "
                                         "\xed\xe0 \xf1\xe2\xff\xe7\xe8 (ttyUSB0)");
    // A system's text with line breaks in it still makes one line.
    QTest::newRow("breaks inside") << QStringLiteral("lost:\r\nInput/output error\n")
                                   << QByteArray("12:00:01.500 # lost: Input/output error");
    // A note that looks like a record stays a note.
    QTest::newRow("looks like a record") << QStringLiteral(">GS=9;45") << QByteArray("12:00:01.500 # >GS=9;45");
}

void TestSessionLogNote::notesStandBetweenTerminalLines()
{
    QFETCH(QString, note);
    QFETCH(QByteArray, expectedNoteLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QPlainTextEdit memo;
    SessionLog log(&memo);

    log.appendAt(QTime(12, 0, 1), QStringLiteral(">GS=9;45;120;12;270\r\n"));
    log.noteAt(QTime(12, 0, 1, 500), note);
    log.appendAt(QTime(12, 0, 2), QStringLiteral(">DN=U7\r\n"));
    QCOMPARE(log.lineCount(), qint64(3));

    const QString path = dir.filePath(QStringLiteral("session.log"));
    QString error;
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));
    QCOMPARE(SessionLogTest::readFile(path), QByteArray("12:00:01.000  >GS=9;45;120;12;270\r\n") + expectedNoteLine
                                                 + "\r\n12:00:02.000  >DN=U7\r\n\r\n");

    log.flush();
    const QStringList shown = memo.toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 3);
    QVERIFY2(shown.at(1).startsWith(QStringLiteral("12:00:01.500 # ")), qPrintable(shown.at(1)));

    // The full reset takes the notes with the rest.
    log.clear();
    QCOMPARE(log.lineCount(), qint64(0));
    QVERIFY(log.saveTo(path, &error));
    QCOMPARE(SessionLogTest::readFile(path), QByteArray("\r\n"));
}

QTEST_MAIN(TestSessionLogNote)
#include "tst_sessionlognote.moc"
