// The rules by which a saved session log's lines are told apart, shared by
// the window's side and probex-decode.
#include "sessionlog/model/SessionLogLine.h"

#include <QtTest>

using SessionLogLine::Kind;
// Lets Kind serve as a data column type and be read back by QFETCH in linesAreToldApart.
Q_DECLARE_METATYPE(SessionLogLine::Kind)

class TestSessionLogLine : public QObject
{
    Q_OBJECT

private slots:
    void linesAreToldApart_data();
    void linesAreToldApart();
    void stampsCountMillisecondsSinceMidnight();
    void noteLinesStayOneLineAndReadBackAsNotes();
};

void TestSessionLogLine::linesAreToldApart_data()
{
    // Each row gives a raw line as read from disk, the kind parse must report, and the text it
    // must extract; the line end is never part of that text.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("record") << QByteArray("09:05:03.007  >GK=1;2\r\n") << Kind::Terminal << QByteArray(">GK=1;2");
    QTest::newRow("bare LF") << QByteArray("09:05:03.007  >GK=1;2\n") << Kind::Terminal << QByteArray(">GK=1;2");
    QTest::newRow("no line end") << QByteArray("09:05:03.007  >GK=1;2") << Kind::Terminal << QByteArray(">GK=1;2");
    QTest::newRow("empty frame") << QByteArray("00:00:00.000  \r\n") << Kind::Terminal << QByteArray();
    // Exactly two blanks separate the stamp from the frame, so a third blank already belongs to
    // the frame text.
    QTest::newRow("frame led by a blank") << QByteArray("23:59:59.999   >DS=5\r\n") << Kind::Terminal
                                          << QByteArray(" >DS=5");
    QTest::newRow("CR inside kept") << QByteArray("09:05:03.007  >ML=23\r>MS=7\r\n") << Kind::Terminal
                                    << QByteArray(">ML=23\r>MS=7");
    // A note is told by one blank and then "# "; after two blanks a "#" is ordinary frame text.
    QTest::newRow("frame text starting with #") << QByteArray("09:05:03.007  # not a note\r\n") << Kind::Terminal
                                                << QByteArray("# not a note");
    // The note text loses the "# " marker and the line end.
    QTest::newRow("note") << QByteArray("09:05:03.007 # device gone\r\n") << Kind::Note << QByteArray("device gone");
    QTest::newRow("empty note") << QByteArray("09:05:03.007 # \r\n") << Kind::Note << QByteArray();
    // A bare line end with no stamp is Blank, not Invalid.
    QTest::newRow("closing blank line") << QByteArray("\r\n") << Kind::Blank << QByteArray();
    // One blank followed by anything other than "# " fits neither a frame nor a note.
    QTest::newRow("one blank") << QByteArray("09:05:03.007 >GK=1;2\r\n") << Kind::Invalid << QByteArray();
    QTest::newRow("# without blank") << QByteArray("09:05:03.007 #gone\r\n") << Kind::Invalid << QByteArray();
    QTest::newRow("stamp alone") << QByteArray("09:05:03.007\r\n") << Kind::Invalid << QByteArray();
    QTest::newRow("stamp and one blank") << QByteArray("09:05:03.007 ") << Kind::Invalid << QByteArray();
    // Each stamp field is range checked: hours up to 23, minutes and seconds up to 59, then a
    // point and exactly three millisecond digits.
    QTest::newRow("hour 24") << QByteArray("24:00:00.000  >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("minute 60") << QByteArray("10:60:00.000  >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("second 60") << QByteArray("10:00:60.000  >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("two-digit milliseconds") << QByteArray("10:00:00.00   >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("comma for the point") << QByteArray("10:00:00,000  >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("letters") << QByteArray("ab:cd:ef.ghi  >DS=5") << Kind::Invalid << QByteArray();
    QTest::newRow("record without stamp") << QByteArray(">DS=5\r\n") << Kind::Invalid << QByteArray();
    // The explicit length keeps the embedded NULs, where the plain const char* constructor would
    // stop at the first one.
    QTest::newRow("NUL bytes") << QByteArray("\0\0:00:00.000  x", 16) << Kind::Invalid << QByteArray();
}

void TestSessionLogLine::linesAreToldApart()
{
    QFETCH(QByteArray, line);
    QFETCH(Kind, kind);
    QFETCH(QByteArray, text);
    const SessionLogLine::Parsed parsed = SessionLogLine::parse(line);
    QCOMPARE(parsed.kind, kind);
    QCOMPARE(parsed.text.toByteArray(), text);
    // A stamp is reported for the Terminal and Note rows and for none of the Blank or Invalid
    // rows.
    QCOMPARE(parsed.stamp.isEmpty(), kind == Kind::Blank || kind == Kind::Invalid);
    // The window's side holds the line as text, without its line end.
    const QString inMemory = QString::fromLatin1(SessionLogLine::withoutLineEnd(line));
    // kindOf on the in-memory text must agree with parse on every row, so both sides tell lines
    // apart by one rule.
    QCOMPARE(SessionLogLine::kindOf(inMemory), kind);
}

void TestSessionLogLine::stampsCountMillisecondsSinceMidnight()
{
    QCOMPARE(SessionLogLine::stampMilliseconds("00:00:00.000"), 0);
    // 09:05:03.007 is (545 minutes × 60 + 3) seconds × 1000 + 7 = 32703007 ms.
    QCOMPARE(SessionLogLine::stampMilliseconds("09:05:03.007"), ((9 * 60 + 5) * 60 + 3) * 1000 + 7);
    // The last millisecond of the day, 86399999, is still a valid stamp.
    QCOMPARE(SessionLogLine::stampMilliseconds("23:59:59.999"), 24 * 3600 * 1000 - 1);
    // With only two millisecond digits the stamp is malformed and the result is -1.
    QCOMPARE(SessionLogLine::stampMilliseconds("23:59:59.99"), -1);
    QVERIFY(SessionLogLine::isValidStamp(QStringView(u"12:34:56.789")));
    // A non-ASCII digit in the last place makes the stamp invalid, even though it is a decimal
    // digit.
    QVERIFY(!SessionLogLine::isValidStamp(QStringView(u"12:34:56.78٩")));
}

void TestSessionLogLine::noteLinesStayOneLineAndReadBackAsNotes()
{
    // noteLine builds "stamp # text". The CR and LF inside the text come out as two blanks, so the
    // note stays on one line.
    const QString note = SessionLogLine::noteLine(QStringLiteral("10:00:00.000"),
                                                  QStringLiteral("устройство пропало\r\nожидание"));
    QCOMPARE(note, QStringLiteral("10:00:00.000 # устройство пропало  ожидание"));
    // The built line reads back as a Note, so a written note is neither taken for a frame nor
    // refused.
    QCOMPARE(SessionLogLine::kindOf(note), Kind::Note);
}

QTEST_GUILESS_MAIN(TestSessionLogLine)
#include "tst_sessionlogline.moc"
