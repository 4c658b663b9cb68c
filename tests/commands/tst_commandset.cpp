/*
 * Pins the command set byte for byte: the fixed lines stored in the command table, the framing of
 * console text, the lines built for PIN and access writes, and the two input checks the settings
 * editors use. Fixed lines are found by action object name through a helper that walks
 * commandTable(). Each data-driven slot pairs a _data table of inputs with the exact expected
 * output.
 */
#include "commands/CommandTable.h"
#include "commands/SettingsEditors.h"

#include <QtTest>

namespace {
// The fixed line of the action with this object name, or an empty text.
QString fixedLineOf(const QString &action)
{
    // Linear scan; a row found with no fixed line and an action not found both give an empty text.
    for (const CommandRow &row : commandTable()) {
        if (action == QLatin1String(row.action))
            return row.line ? QString::fromLatin1(row.line) : QString();
    }
    return {};
}
} // namespace

class TestCommandSet : public QObject
{
    Q_OBJECT
private slots:
    void fixedLines_data();
    void fixedLines();
    void consoleSendsTextAsTyped_data();
    void consoleSendsTextAsTyped();
    void settingsLines();
    void pinBlockPosition_data();
    void pinBlockPosition();
    void accessTextProblem_data();
    void accessTextProblem();
};

void TestCommandSet::fixedLines_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("status request") << "UpdateState" << QByteArray("\x0d\x3e\x49\x20\x31\x0a");
    QTest::newRow("restart") << "DeviceRestart" << QByteArray("\r>D 1;0\n");
    QTest::newRow("module log on") << "LogOn" << QByteArray("\r>D 10;1\n");
    QTest::newRow("GSM log off") << "GSMLogOff" << QByteArray("\r>D 9;0\n");
    QTest::newRow("settings via web") << "SettingsUpdateWeb" << QByteArray("\r>D 0;0\n");
    QTest::newRow("SIM 2 automatic") << "SettingsStrAuto2" << QByteArray("\r>S ISS2 auto;auto;auto\n");
}

void TestCommandSet::fixedLines()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, bytes);
    // Compared as Latin-1 bytes, so each character must be exactly the one byte in the expected
    // line.
    QCOMPARE(fixedLineOf(action).toLatin1(), bytes);
}

void TestCommandSet::consoleSendsTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("line");
    // consoleLine only wraps the text in CR and LF: no '>' is added, blanks and case are kept, and
    // an empty text gives "\r\n".
    QTest::newRow("restart body") << ">D 1;0" << "\r>D 1;0\n";
    QTest::newRow("no leading >") << "I 1" << "\rI 1\n";
    QTest::newRow("empty") << "" << "\r\n";
    QTest::newRow("blanks kept") << "  >i 0 " << "\r  >i 0 \n";
}

void TestCommandSet::consoleSendsTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, line);
    QCOMPARE(consoleLine(typed), line);
}

void TestCommandSet::settingsLines()
{
    // PIN 1 writes setting 6 and PIN 2 setting 14; access n writes ISSn with the three fields
    // joined by ';' in the given order.
    QCOMPARE(pinWriteLine(1, QStringLiteral("1234")), QStringLiteral("\r>S 6;1234\n"));
    QCOMPARE(pinWriteLine(2, QStringLiteral("0000")), QStringLiteral("\r>S 14;0000\n"));
    QCOMPARE(accessWriteLine(1, QStringLiteral("internet"), QStringLiteral("gdata"), QStringLiteral("secret")),
             QStringLiteral("\r>S ISS1 internet;gdata;secret\n"));
    QCOMPARE(accessWriteLine(2, QStringLiteral("apn"), QStringLiteral("usr"), QStringLiteral("pwd")),
             QStringLiteral("\r>S ISS2 apn;usr;pwd\n"));
}

void TestCommandSet::pinBlockPosition_data()
{
    QTest::addColumn<QString>("pin");
    QTest::addColumn<int>("tag");
    // The tag is 0 when the PIN is complete, otherwise the 1-based position of the first blank: "
    // " gives 1, "1 34" gives 2, "123 " gives 4.
    QTest::newRow("complete") << "1234" << 0;
    QTest::newRow("all blank") << "    " << 1;
    QTest::newRow("last blank") << "123 " << 4;
    QTest::newRow("middle blank") << "1 34" << 2;
}

void TestCommandSet::pinBlockPosition()
{
    QFETCH(QString, pin);
    QFETCH(int, tag);
    QCOMPARE(::pinBlockPosition(pin), tag);
}

void TestCommandSet::accessTextProblem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    const QString tooShort = QStringLiteral("Слишком короткая строка");
    const QString tooLong = QStringLiteral("Слишком длинная строка");
    // Lengths 3 to 30 pass, "auto" included; 2 is too short and 31 too long. "a;" is too short as
    // well, yet the hint names the character. For "a;b>c" the hint names '>'. CR and LF are
    // refused.
    QTest::newRow("2 chars") << "ab" << tooShort;
    QTest::newRow("3 chars") << "abc" << QString();
    QTest::newRow("auto") << "auto" << QString();
    QTest::newRow("30 chars") << QString(30, QLatin1Char('a')) << QString();
    QTest::newRow("31 chars") << QString(31, QLatin1Char('a')) << tooLong;
    QTest::newRow("short with ;") << "a;" << QStringLiteral("Недопустимый символ ';'");
    QTest::newRow("; and >") << "a;b>c" << QStringLiteral("Недопустимый символ '>'");
    QTest::newRow("line feed") << "apn\nS 6;0000" << QStringLiteral("Недопустимый управляющий символ");
    QTest::newRow("carriage return") << "ap\rn" << QStringLiteral("Недопустимый управляющий символ");
}

void TestCommandSet::accessTextProblem()
{
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QCOMPARE(::accessTextProblem(text), hint);
}

QTEST_APPLESS_MAIN(TestCommandSet)
#include "tst_commandset.moc"
