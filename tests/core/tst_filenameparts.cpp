// The rule that makes terminal strings fit to stand in a proposed file name.
#include "core/FileNameParts.h"

#include <QTest>

class TestFileNameParts : public QObject
{
    Q_OBJECT
private slots:
    void safePart_data();
    void safePart();
    void fitParts_data();
    void fitParts();
    void cutToUtf8Bytes_neverSplitsACharacter();
};

// Each row pins one rule: every refused UTF-16 unit becomes one '_' in place, and everything else
// is kept, emoji and Cyrillic included. In the C0 row, SOH, tab, CR, LF, 0x1F and NUL all become
// '_', giving "a__b____".
void TestFileNameParts::safePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary") << "355000000000001" << "355000000000001";
    QTest::newRow("cyrillic and blanks kept") << QStringLiteral(u"Борт 7 (т)") << QStringLiteral(u"Борт 7 (т)");
    QTest::newRow("emoji kept") << QString::fromUtf8("a\xF0\x9F\x98\x80") << QString::fromUtf8("a\xF0\x9F\x98\x80");
    QTest::newRow("C0") << QString::fromLatin1("a\x01\tb\r\n\x1f", 7) + QChar(0) << "a__b____";
    QTest::newRow("DEL") << QString("a") + QChar(0x7f) << "a_";
    // The C1 range 0x80 to 0x9F is refused like C0.
    QTest::newRow("C1") << QString(QChar(0x80)) + QChar(0x98) + QChar(0x9f) + "x" << "___x";
    QTest::newRow("soft hyphen and zero-width") << QString("a") + QChar(0xad) + QChar(0x200b) + QChar(0x200d) + "b"
                                                << "a___b";
    QTest::newRow("direction override") << QString("exe") + QChar(0x202e) + "txt.sh" << "exe_txt.sh";
    QTest::newRow("byte order mark") << QString(QChar(0xfeff)) + "x" << "_x";
    QTest::newRow("line and paragraph separators") << QString("a") + QChar(0x2028) + QChar(0x2029) << "a__";
    // Each lone surrogate becomes one '_', while a whole tag character outside the BMP also
    // becomes a single '_'.
    QTest::newRow("unpaired surrogates") << QString(QChar(0xd800)) + "x" + QChar(0xdc00) << "_x_";
    QTest::newRow("tag character outside the BMP") << QString::fromUtf8("a\xF3\xA0\x80\x81") << "a_";
    QTest::newRow("double quotes") << "\"evil.sh\" \"x" << "_evil.sh_ _x";
    QTest::newRow("single quote") << "it's" << "it_s";
    QTest::newRow("refused by Windows") << "a<b>c:d\"e|f?g*h" << "a_b_c_d_e_f_g_h";
    QTest::newRow("path separators") << "../a\\b/c" << ".._a_b_c";
    // Only a name that is exactly "." or ".." is changed; "..." stays.
    QTest::newRow("dot") << "." << "_";
    QTest::newRow("dot dot") << ".." << "__";
    QTest::newRow("three dots stay") << "..." << "...";
    QTest::newRow("empty") << "" << "";
}

void TestFileNameParts::safePart()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FileNameParts::safePart(text), expected);
}

// The rows fix the room at 255 bytes. One long part gets what the others leave: 255 - 25 - 15 =
// 215. Two long parts split it evenly, 115 each. Two-byte letters get 114, since 115 would make
// 256.
void TestFileNameParts::fitParts_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<int>("fixedBytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("short parts untouched") << QStringList{"U1", "355000000000001"} << 25
                                           << QStringList{"U1", "355000000000001"};
    QTest::newRow("3000 characters cut to the room left")
        << QStringList{QString(3000, 'A'), "355000000000001"} << 25
        << QStringList{QString(215, 'A'), "355000000000001"};
    QTest::newRow("two long parts share evenly")
        << QStringList{QString(3000, 'A'), QString(3000, 'B')} << 25
        << QStringList{QString(115, 'A'), QString(115, 'B')};
    QTest::newRow("200 Cyrillic letters, two bytes each")
        << QStringList{QString(200, QChar(0x0416)), "1"} << 25
        << QStringList{QString(114, QChar(0x0416)), "1"};
    // When the fixed text alone exceeds the room every part is emptied, the one case the byte
    // check below allows.
    QTest::newRow("fixed text alone too long") << QStringList{"a", "b"} << 300 << QStringList{"", ""};
}

void TestFileNameParts::fitParts()
{
    QFETCH(QStringList, parts);
    QFETCH(int, fixedBytes);
    QFETCH(QStringList, expected);
    const QStringList fitted = FileNameParts::fitParts(parts, fixedBytes);
    QCOMPARE(fitted, expected);
    int total = fixedBytes;
    for (const QString &part : fitted)
        total += int(part.toUtf8().size());
    QVERIFY(total <= FileNameParts::kMaxNameBytes || fixedBytes > FileNameParts::kMaxNameBytes);
}

void TestFileNameParts::cutToUtf8Bytes_neverSplitsACharacter()
{
    // mixed is 10 UTF-8 bytes: 'a' (1), a two-byte letter, the emoji (4) and a three-byte sign. A
    // cut keeps whole characters only: 2 gives "a" because the letter would end at 3, 6 stops
    // before the emoji that ends at 7, and 9 stops before the sign that ends at 10.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    const QString mixed = "a" + QString(QChar(0x0416)) + emoji + QString(QChar(0x20ac));
    const QList<QPair<int, QString>> cuts = {
        {0, ""}, {1, "a"}, {2, "a"}, {3, "a" + QString(QChar(0x0416))},
        {6, "a" + QString(QChar(0x0416))}, {7, "a" + QString(QChar(0x0416)) + emoji},
        {9, "a" + QString(QChar(0x0416)) + emoji}, {10, mixed}, {255, mixed}};
    for (const auto &cut : cuts)
        QCOMPARE(FileNameParts::cutToUtf8Bytes(mixed, cut.first), cut.second);
}

QTEST_APPLESS_MAIN(TestFileNameParts)
#include "tst_filenameparts.moc"
