// The text of the session log: stamps, stripping, masking of SIM PINs and
// GPRS passwords, and the file name proposed for saving.
#include "sessionlog/model/LogText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

// Tests LogText's functions: the 12-character stamp, logLine, which strips outer line breaks and
// masks SIM PINs and GPRS passwords behind the stamp, maskSecrets working on a copy, fileNamePart
// replacing characters a file name can't carry, and proposedFileName, which joins unit ID, IMEI,
// date and time into a ".log" name of digits and dashes under any locale and within 255 UTF-8
// bytes. initTestCase pins the default locale to Russian; the locale test switches it for one call
// and puts it back before checking.
class TestLogText : public QObject
{
    Q_OBJECT
private slots:
    // The default holds for the whole run, so proposedFileName_russianLocale sees dd.MM.yyyy and
    // HH:mm:ss.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void stamp_data();
    void stamp();
    void logLine_data();
    void logLine();
    void maskSecrets_leavesReceivedTextAlone();
    void fileNamePart_data();
    void fileNamePart();
    void proposedFileName_russianLocale();
    void proposedFileName_onlyDigitsAndDashes_data();
    void proposedFileName_onlyDigitsAndDashes();
    void proposedFileName_hostileUnitId_data();
    void proposedFileName_hostileUnitId();
    void proposedFileName_fitsTheFileSystem_data();
    void proposedFileName_fitsTheFileSystem();
};

void TestLogText::stamp_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("expected");
    // Each field is zero-padded: 9 h 5 min 3 s 7 ms becomes "09:05:03.007", and 78 ms becomes
    // "078".
    QTest::newRow("leading zeros everywhere") << QTime(9, 5, 3, 7) << "09:05:03.007";
    QTest::newRow("last millisecond of the day") << QTime(23, 59, 59, 999) << "23:59:59.999";
    QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "00:00:00.000";
    QTest::newRow("two-digit milliseconds") << QTime(12, 34, 56, 78) << "12:34:56.078";
    QTest::newRow("no padding needed") << QTime(10, 11, 12, 345) << "10:11:12.345";
}

void TestLogText::stamp()
{
    QFETCH(QTime, time);
    QFETCH(QString, expected);
    const QString s = LogText::stamp(time);
    QCOMPARE(s, expected);
    // A fixed width of 12 keeps every line's body in the same column.
    QCOMPARE(s.size(), 12);
}

void TestLogText::logLine_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("body");

    // Only leading and trailing CR and LF go; a CR between two records in one frame stays.
    QTest::newRow("record without its line break") << ">GK=1;2\r\n" << ">GK=1;2";
    // An empty body still gives the stamp and its two spaces.
    QTest::newRow("only CR LF gives stamp and two spaces") << "\r\n" << "";
    QTest::newRow("only LF") << "\n" << "";
    QTest::newRow("inner CR kept") << ">GK=1\r>GS=2\r\n" << ">GK=1\r>GS=2";
    QTest::newRow("leading breaks removed") << "\n\r\n>GK=1\r\n" << ">GK=1";
    QTest::newRow("trailing CR CR LF removed") << ">GK=1\r\r\n" << ">GK=1";
    QTest::newRow("no line break at all") << ">GK=1" << ">GK=1";
    QTest::newRow("cyrillic kept") << ">DN=Борт 7\r\n" << ">DN=Борт 7";

    // A PIN value becomes four asterisks whatever its length, even when empty; the value runs to
    // the next CR or the end of the line, so semicolons, a line feed or another tag inside it are
    // masked with it.
    QTest::newRow("PIN1 masked") << ">PIN1=1234\r\n" << ">PIN1=****";
    QTest::newRow("PIN2 masked") << ">PIN2=0000\r\n" << ">PIN2=****";
    QTest::newRow("PIN empty before CR") << ">PIN1=\r\n" << ">PIN1=****";
    QTest::newRow("PIN empty at end") << ">PIN2=" << ">PIN2=****";
    QTest::newRow("PIN with semicolons masked whole") << ">PIN1=12;34\r\n" << ">PIN1=****";
    QTest::newRow("PIN value after text before tag") << "x>PIN1=99" << "x>PIN1=****";

    // Only the third ISS field onward is masked, up to the next CR; with fewer than two semicolons
    // the record stays as received.
    QTest::newRow("ISS1 password masked") << ">ISS1=internet;user;secret\r\n"
                                          << ">ISS1=internet;user;****";
    QTest::newRow("ISS2 password masked") << ">ISS2=apn.ru;гость;пароль\r\n"
                                          << ">ISS2=apn.ru;гость;****";
    QTest::newRow("ISS empty password") << ">ISS1=apn;login;\r\n" << ">ISS1=apn;login;****";
    QTest::newRow("ISS all fields empty") << ">ISS2=;;\r\n" << ">ISS2=;;****";
    QTest::newRow("ISS password holding semicolons") << ">ISS1=a;b;c;d\r\n" << ">ISS1=a;b;****";
    QTest::newRow("ISS two fields unchanged") << ">ISS1=internet;user\r\n" << ">ISS1=internet;user";
    QTest::newRow("ISS one field unchanged") << ">ISS2=internet\r\n" << ">ISS2=internet";
    // The decoders look for the separators across the CR and show "2;3" as
    // the password: the log hides what the dashboard takes for a secret.
    QTest::newRow("ISS fields of the next record read as the password")
        << ">ISS1=apn;user\r>GK=1;2;3\r\n" << ">ISS1=apn;user\r>GK=1;****";

    QTest::newRow("several records in one frame")
        << ">PIN1=1111\r>PIN2=2222\r>ISS1=a;b;p1\r>ISS2=c;d;p2\r\n"
        << ">PIN1=****\r>PIN2=****\r>ISS1=a;b;****\r>ISS2=c;d;****";
    QTest::newRow("same tag twice") << ">PIN1=1\r>PIN1=22\r\n" << ">PIN1=****\r>PIN1=****";
    QTest::newRow("short ISS then full ISS") << ">ISS1=a\r>ISS2=b;c;d\r\n"
                                             << ">ISS1=a\r>ISS2=b;c;****";
    QTest::newRow("short ISS1 then PIN1") << ">ISS1=x>PIN1=4817\r\n" << ">ISS1=x>PIN1=****";
    QTest::newRow("PIN2 inside the ISS2 fields") << ">ISS2=apn;>PIN2=9376\r\n" << ">ISS2=apn;>PIN2=****";
    // The password runs on to the CR, so the PIN tag inside it is masked with it.
    QTest::newRow("PIN1 inside the ISS1 password") << ">ISS1=a;b;c>PIN1=1234\r\n" << ">ISS1=a;b;****";
    // The PIN's own value is masked whole instead of its second part being read as the ISS
    // password.
    QTest::newRow("PIN ending the ISS fields") << ">ISS1=a;>PIN2=12;34\r\n" << ">ISS1=a;>PIN2=****";
    QTest::newRow("PIN tag inside a PIN") << ">PIN1=>PIN2=5555\r\n" << ">PIN1=****";
    QTest::newRow("ISS inside a PIN") << ">PIN2=1>ISS2=a;b;c\r\n" << ">PIN2=****";
    QTest::newRow("PIN after a short ISS on the next record")
        << ">ISS2=a\r>PIN2=7777\r\n" << ">ISS2=a\r>PIN2=****";
    QTest::newRow("PIN after text and an unrelated tag") << ">GK=1;2>PIN1=2468" << ">GK=1;2>PIN1=****";
    QTest::newRow("PIN value running over a line feed") << ">PIN1=12\n34\r\n" << ">PIN1=****";
    QTest::newRow("three secrets in a row") << ">ISS1=x>ISS2=y>PIN1=1111\r>PIN2=2222\r\n"
                                             << ">ISS1=x>ISS2=y>PIN1=****\r>PIN2=****";
    QTest::newRow("empty PIN before another secret") << ">PIN1=\r>PIN2=3\r\n" << ">PIN1=****\r>PIN2=****";
    // Only PIN1, PIN2, ISS1 and ISS2 are masked; other tags that look alike are left as they are.
    QTest::newRow("lookalike tags untouched") << ">PIN=1234\r>ISS=a;b;c\r>PIN3=1\r\n"
                                              << ">PIN=1234\r>ISS=a;b;c\r>PIN3=1";
}

void TestLogText::logLine()
{
    QFETCH(QString, received);
    QFETCH(QString, body);
    const QTime t(9, 5, 3, 7);
    // The line is the stamp, two spaces and the stripped, masked body.
    QCOMPARE(LogText::logLine(t, received), QStringLiteral("09:05:03.007  ") + body);
}

void TestLogText::maskSecrets_leavesReceivedTextAlone()
{
    // The decoders read the frame as it came: masking works on a copy.
    const QString received = QStringLiteral(">PIN1=1234\r\n");
    // The copy taken before the call shows that maskSecrets leaves its argument as it was; the
    // result keeps the CR LF, since masking alone strips nothing.
    const QString before = received;
    QCOMPARE(LogText::maskSecrets(received), QStringLiteral(">PIN1=****\r\n"));
    QCOMPARE(received, before);
}

// Each unfit character becomes one underscore, so the length never changes; dots are replaced only
// when the whole text is "." or "..", as ".._x" keeps its two.
void TestLogText::fileNamePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary unit ID") << "12345" << "12345";
    QTest::newRow("dashboard reset text") << "-" << "-";
    QTest::newRow("cyrillic kept") << "Борт-7" << "Борт-7";
    QTest::newRow("parent climb") << "../x" << ".._x";
    QTest::newRow("slash") << "a/b" << "a_b";
    QTest::newRow("backslash") << "a\\b" << "a_b";
    QTest::newRow("absolute path") << "/etc/passwd" << "_etc_passwd";
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dot dot") << ".." << "__";
    // Tab, CR, LF, 0x01 and DEL each give one underscore: six characters in, "a_b__c__" out.
    QTest::newRow("control characters") << QString::fromLatin1("a\tb\r\nc\x01") + QChar(0x7f)
                                        << "a_b__c__";
    QTest::newRow("NUL") << QString(QChar(0)) + "x" << "_x";
    // The characters < > : " | ? * are replaced, as Windows refuses them in file names.
    QTest::newRow("refused by Windows") << "a<b>c:d\"e|f?g*h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("C1 from byte 0x98") << QString(QChar(0x98)) + "x" + QChar(0x85) << "_x_";
    // Cyrillic letters and dashes are kept, but the soft hyphen is replaced.
    QTest::newRow("soft hyphen") << QString("a") + QChar(0xad) + "b" << "a_b";
}

void TestLogText::fileNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LogText::fileNamePart(text), expected);
}

void TestLogText::proposedFileName_russianLocale()
{
    // dd.MM.yyyy and HH:mm:ss: 14 December 2026 at 09:05:22.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 22, 480));
    // 14.12.2026 and 09:05:22 become "14-12-2026-09-05-22"; the 480 milliseconds are dropped.
    QCOMPARE(LogText::proposedFileName("U", "M", now), QStringLiteral("U-M-14-12-2026-09-05-22.log"));
}

void TestLogText::proposedFileName_onlyDigitsAndDashes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("russian") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("us english, slashes and AM/PM") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("german") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("japanese") << QLocale(QLocale::Japanese, QLocale::Japan);
    QTest::newRow("C") << QLocale::c();
}

void TestLogText::proposedFileName_onlyDigitsAndDashes()
{
    QFETCH(QLocale, locale);
    // The default is put back before any check, so a failed check can't leave this locale for
    // later rows.
    QLocale::setDefault(locale);
    const QDateTime now(QDate(2026, 12, 14), QTime(21, 5, 22));
    const QString name = LogText::proposedFileName("U", "M", now);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    QVERIFY2(name.startsWith("U-M-") && name.endsWith(".log"), qPrintable(name));
    // The date and time lie between "U-M-" and ".log", four characters each, hence size minus 8.
    const QString mark = name.mid(4, name.size() - 8);
    QVERIFY2(QRegularExpression("^[0-9-]+$").match(mark).hasMatch(), qPrintable(name));
    // Under any locale the mark must hold day 14, minute 05 and second 22 in digits, with no
    // slashes, dots or AM/PM.
    QVERIFY2(mark.contains("14") && mark.contains("05") && mark.contains("22"), qPrintable(name));
}

void TestLogText::proposedFileName_hostileUnitId_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::addColumn<QString>("imei");
    QTest::newRow("parent climb") << "../x" << "355000000000001";
    QTest::newRow("subfolder") << "a/b" << "355000000000001";
    QTest::newRow("backslashes") << "..\\..\\x" << "1";
    QTest::newRow("hostile IMEI") << "U" << "../../etc/x";
    QTest::newRow("dot dot alone") << ".." << "..";
}

void TestLogText::proposedFileName_hostileUnitId()
{
    QFETCH(QString, unitId);
    QFETCH(QString, imei);
    const QString name = LogText::proposedFileName(unitId, imei, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    // Whatever the unit ID and IMEI hold, the name has no separator and QFileInfo sees it as a
    // bare file name.
    QVERIFY2(!name.contains('/') && !name.contains('\\'), qPrintable(name));
    QCOMPARE(QFileInfo(name).fileName(), name);
    QVERIFY(name.endsWith(".log"));
}

void TestLogText::proposedFileName_fitsTheFileSystem_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::addColumn<QString>("imei");
    QTest::addColumn<QString>("expected"); // empty: only the bounds are checked
    // The tail of 2 January 2026 at 03:04:05 is 24 characters.
    const QString tail = "-02-01-2026-03-04-05.log";
    QTest::newRow("ordinary") << "U1" << "355000000000001" << "U1-355000000000001" + tail;
    // Quotes become underscores while the blank stays.
    QTest::newRow("quote splitting the dialog's name") << "\"evil.sh\" \"x" << "1" << "_evil.sh_ _x-1" + tail;
    QTest::newRow("3000-character unit ID") << QString(3000, 'A') << "355000000000001"
                                            << QString(255 - 16 - tail.size(), 'A') + "-355000000000001" + tail;
    QTest::newRow("3000-character IMEI") << "U" << QString(3000, '7') << "";
    QTest::newRow("both long") << QString(3000, 'A') << QString(3000, '7') << "";
    QTest::newRow("200 Cyrillic letters") << QString(200, QChar(0x0416)) << "1" << "";
    // A hundred emoji of four UTF-8 bytes each give 400 bytes, so the cut must fall between
    // surrogate pairs.
    QTest::newRow("emoji never cut in two") << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100) << "" << "";
}

void TestLogText::proposedFileName_fitsTheFileSystem()
{
    QFETCH(QString, unitId);
    QFETCH(QString, imei);
    QFETCH(QString, expected);
    const QString name = LogText::proposedFileName(unitId, imei, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    if (!expected.isEmpty())
        QCOMPARE(name, expected);
    QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
    // A long input must fill the name to more than 200 bytes, so it is cut near the limit rather
    // than far short of it.
    QVERIFY2(name.toUtf8().size() > 200 || unitId.size() + imei.size() < 100, qPrintable(name));
    QVERIFY(name.endsWith("-02-01-2026-03-04-05.log"));
    // A lone half of a surrogate pair would not survive the UTF-8 round trip.
    QCOMPARE(QString::fromUtf8(name.toUtf8()), name); // no half of a surrogate pair left
    QCOMPARE(QFileInfo(name).fileName(), name);
    QVERIFY(!name.contains('"'));

    // The file system takes it.
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    // Creating the file in a temporary folder shows the file system takes the name.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
}

QTEST_APPLESS_MAIN(TestLogText)
#include "tst_logtext.moc"
