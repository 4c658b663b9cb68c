#include "commands/CommandTable.h"
#include "commands/SettingsEditors.h"

#include <QtTest>

namespace {
// The fixed line of the action with this object name, or an empty text.
QString fixedLineOf(const QString &action)
{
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
    void everyFixedLineIsFramed();
    void rowsFollowTheCommandOrder();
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
    QTest::newRow("unknown action") << "NoSuchAction" << QByteArray();
}

void TestCommandSet::fixedLines()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, bytes);
    QCOMPARE(fixedLineOf(action).toLatin1(), bytes);
}

void TestCommandSet::everyFixedLineIsFramed()
{
    QSet<QString> names;
    for (const CommandRow &row : commandTable()) {
        QVERIFY2(!names.contains(QLatin1String(row.action)), row.action);
        names.insert(QLatin1String(row.action));
        if (!row.line)
            continue;
        const QString line = QString::fromLatin1(row.line);
        QVERIFY2(line.startsWith(QLatin1String("\r>")) && line.endsWith(QLatin1Char('\n')), row.action);
    }
}

void TestCommandSet::rowsFollowTheCommandOrder()
{
    // commandRow() indexes the table by Command; a button runs one action.
    QSet<int> bound;
    for (size_t i = 0; i < commandTable().size(); ++i) {
        const CommandRow &row = commandTable()[i];
        QCOMPARE(int(row.command), int(i));
        QCOMPARE(&commandRow(row.command), &row);
        QVERIFY2(!(row.line && row.build), row.action);
        // What reaches the terminal follows the connection.
        if (row.line || row.build)
            QCOMPARE(QLatin1String(row.category), QLatin1String(kDeviceCategory));
        for (CommandControl button : row.buttons) {
            QVERIFY2(!bound.contains(int(button)), row.action);
            bound.insert(int(button));
        }
    }
    QVERIFY(!bound.contains(int(CommandControl::ConsoleEdit)));
    QCOMPARE(bound.size(), kCommandControlCount - 1);
}

void TestCommandSet::consoleSendsTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("restart body") << ">D 1;0";
    QTest::newRow("no leading >") << "I 1";
    QTest::newRow("empty") << "";
    QTest::newRow("blanks kept") << "  >i 0 ";
}

void TestCommandSet::consoleSendsTextAsTyped()
{
    QFETCH(QString, typed);
    QCOMPARE(consoleLine(typed), QLatin1Char('\r') + typed + QLatin1Char('\n'));
    if (typed == QLatin1String(">D 1;0"))
        QCOMPARE(consoleLine(typed), fixedLineOf(QStringLiteral("DeviceRestart")));
}

void TestCommandSet::settingsLines()
{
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
