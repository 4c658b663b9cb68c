// The one-pass tag search against one QString::indexOf per tag: the same
// first positions, and the same decoding (every write, bar, caption, feed,
// reset and conversion error in the same order) over the fixture frames and
// over seeded random frames built from pieces of tags.
#include "DecoderHarness.h"

#include "core/Cp1251.h"
#include "telemetry/DecoderTable.h"
#include "telemetry/FieldScanner.h"
#include "telemetry/RecordingSink.h"
#include "telemetry/TagIndex.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QtTest>

#include <stdexcept>

namespace {

// The tags in decoder table order. A tag's position in this vector is the index TagIndex reports
// it under and the slot it fills in firstAt.
std::vector<const char *> tableTags()
{
    std::vector<const char *> tags;
    for (const DecoderEntry &entry : decoderTable())
        tags.push_back(entry.tag);
    return tags;
}

// A file that cannot be opened yields an empty array instead of failing here, so it adds no line
// frames and one empty whole-file frame.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every received frame the fixtures hold: the raw captures line by line,
// the saved logs' terminal lines without their stamps, and each file whole,
// as one text with many records.
QList<QByteArray> fixtureFrames()
{
    QList<QByteArray> frames;
    const QString data = QStringLiteral(PROBEX_TEST_DATA);
    for (const char *name : {"/telemetry/all-records.txt", "/telemetry/strange-frames.bin", "/decode/all-records.bin"}) {
        const QByteArray all = readFile(data + QLatin1String(name));
        frames << splitAfterLineFeeds(all) << all;
    }
    for (const char *name : {"/decode/all-records.log", "/decode/errors-and-reset.log"}) {
        const QByteArray all = readFile(data + QLatin1String(name));
        QByteArray received;
        for (QByteArray line : splitAfterLineFeeds(all)) {
            // "hh:mm:ss.zzz  text": a terminal line; " # " marks a note.
            if (line.size() < 14 || line.mid(12, 2) != "  ")
                continue;
            // Drops the twelve stamp characters and the two blanks, so a line "hh:mm:ss.zzz
            // >ML3=0;" leaves ">ML3=0;".
            line = line.mid(14);
            // Trailing CR and LF are stripped and one CR LF is put back, so every log frame ends
            // the same way whatever line ends the file had.
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            frames << line + "\r\n";
            received += line + "\r\n";
        }
        // All kept lines joined make one more frame, so the logged session is also decoded in a
        // single piece.
        frames << received;
    }
    return frames;
}

// Frames from the pieces the search can stumble on: whole tags, tags cut
// short or missing their '>', separators, line ends, digits and bytes of
// the code page's upper half.
QList<QByteArray> randomFrames(quint32 seed, int count)
{
    QList<QByteArray> pieces;
    for (const DecoderEntry &entry : decoderTable()) {
        const QByteArray tag(entry.tag);
        // Each tag is added three ways: whole, without its last character and without its leading
        // '>'. For example, ">ML3=" gives ">ML3=", ">ML3" and "ML3=".
        pieces << tag << tag.left(tag.size() - 1) << tag.mid(1);
    }
    pieces << ">" << ">>" << ";" << "=" << "\r" << "\n" << "\r\n" << ">I" << ">O" << ">IA" << ">ID3=" << ">O12="
           << ">ML3=0;" << ">GAS=1480;1065353216" << "-" << "$" << "0x";
    // A fixed seed makes a failing data row rebuild the same frames on every run.
    QRandomGenerator random(seed);
    QList<QByteArray> frames;
    for (int i = 0; i < count; ++i) {
        QByteArray frame;
        // Each frame has between 1 and 24 parts.
        const int parts = 1 + int(random.bounded(24));
        for (int p = 0; p < parts; ++p) {
            // Two chances in four give a piece, one in four a decimal number from 0 to 99999, and
            // one in four a single byte from 0x80 to 0xFF.
            switch (random.bounded(4)) {
            case 0:
            case 1:
                frame += pieces.at(int(random.bounded(pieces.size())));
                break;
            case 2:
                frame += QByteArray::number(random.bounded(100000));
                break;
            default:
                frame += char(0x80 + random.bounded(0x80));
                break;
            }
        }
        // About half the frames end without CR LF, like a record cut short.
        if (random.bounded(2))
            frame += "\r\n";
        frames << frame;
    }
    return frames;
}

// Each way of decoding accumulates into one of these across all frames, so state carried from
// frame to frame is part of what is compared.
struct Decoded
{
    RecordingSink sink;
    QStringList failures; // the field and record of each conversion error
};

using RunDecoders = void (*)(FieldScanner &, DashboardSink &);

// Each frame gets a fresh scanner over its code-page-decoded text. A ConversionError ends that
// frame's decoding, and whatever was written to the sink before it stays there.
void decode(Decoded &decoded, RunDecoders run, const QByteArray &frame)
{
    FieldScanner scanner(Cp1251::toUnicode(frame.constData(), frame.size()));
    try {
        run(scanner, decoded.sink);
    } catch (const ConversionError &error) {
        // Each error is recorded as "field|tag" with the last tag the scanner reached, so both
        // ways must fail on the same field of the same record.
        decoded.failures << error.field() + QLatin1Char('|') + scanner.lastTag();
    }
}

QString describe(const RecordingSink::Write &write)
{
    // The colour is written in hex, so two writes match only when control, text and colour all
    // match.
    return write.control + QLatin1Char('=') + write.text + QLatin1Char('#') + QString::number(write.color, 16);
}

QStringList describeFeeds(const QList<RecordingSink::Feed> &feeds)
{
    QStringList lines;
    for (const RecordingSink::Feed &feed : feeds)
        lines << feed.index + QLatin1Char('/') + feed.kind + QLatin1Char('/') + feed.value;
    return lines;
}

QStringList captionsOf(const RecordingSink &sink)
{
    QStringList captions;
    // Eight LL rows, then six LLS and six LLOWT rows interleaved: twenty captions in a fixed
    // order.
    for (int row = 0; row < 8; ++row)
        captions << sink.caption(QStringLiteral("LL%1").arg(row));
    for (int row = 0; row < 6; ++row)
        captions << sink.caption(QStringLiteral("LLS%1").arg(row)) << sink.caption(QStringLiteral("LLOWT%1").arg(row));
    return captions;
}

// Both ways decode the frames in turn, each into its own recorder; after
// every frame all they recorded must agree. The state carried from frame to
// frame (row captions, resets) is compared as well.
void compareDecoding(const QList<QByteArray> &frames)
{
    Decoded indexed;
    Decoded searched;
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray &frame = frames.at(i);
        decode(indexed, runDecoders, frame);
        decode(searched, runDecodersBySearch, frame);
        // The first 80 bytes, with CR, LF and high bytes percent-encoded but '<', '>', '=' and ';'
        // left as they are, so a failure message shows the frame readably.
        const QByteArray where = "frame " + QByteArray::number(i) + ": " + frame.left(80).toPercentEncoding("<>=;");

        // The counts are compared first, so the loop below indexes both lists in range.
        QCOMPARE(indexed.sink.writes().size(), searched.sink.writes().size());
        for (qsizetype w = 0; w < indexed.sink.writes().size(); ++w) {
            QVERIFY2(describe(indexed.sink.writes().at(w)) == describe(searched.sink.writes().at(w)),
                     where.constData());
        }
        QVERIFY2(indexed.sink.touched() == searched.sink.touched(), where.constData());
        QVERIFY2(describeFeeds(indexed.sink.feeds()) == describeFeeds(searched.sink.feeds()), where.constData());
        QVERIFY2(captionsOf(indexed.sink) == captionsOf(searched.sink), where.constData());
        QVERIFY2(indexed.sink.bar(QStringLiteral("SB_PB")) == searched.sink.bar(QStringLiteral("SB_PB")),
                 where.constData());
        QVERIFY2(indexed.sink.bar(QStringLiteral("SB_ML")) == searched.sink.bar(QStringLiteral("SB_ML")),
                 where.constData());
        QVERIFY2(indexed.sink.fullResetCount() == searched.sink.fullResetCount(), where.constData());
        QVERIFY2(indexed.failures == searched.failures, where.constData());
        // Both recorders are cleared after each frame is compared, so a mismatch is reported at
        // the frame that caused it.
        indexed.sink.clearHistory();
        searched.sink.clearHistory();
    }
}

} // namespace

class TestTagIndex : public QObject
{
    Q_OBJECT

private slots:
    // This runs before every test function and every data row, so a locale set by one row of
    // randomFramesDecodeAlike does not carry into the next.
    void init() { QLocale::setDefault(QLocale::c()); }

    void firstPositionsMatchIndexOf_data();
    void firstPositionsMatchIndexOf();
    void prefixTagsAndOverlaps();
    void rejectsTagsItCannotIndex();
    void fixtureFramesDecodeAlike();
    void randomFramesDecodeAlike_data();
    void randomFramesDecodeAlike();
};

void TestTagIndex::firstPositionsMatchIndexOf_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::newRow("fixtures") << fixtureFrames();
    // Seed 7 with 20000 frames; the data row needs more than 100 frames to pass.
    QTest::newRow("random") << randomFrames(7, 20000);
}

void TestTagIndex::firstPositionsMatchIndexOf()
{
    QFETCH(QList<QByteArray>, frames);
    QVERIFY(frames.size() > 100);
    const std::vector<const char *> tags = tableTags();
    const TagIndex index(tags);
    QCOMPARE(index.tagCount(), int(tags.size()));
    // Buffers sized to the tag count. scan fills firstAt for every tag (-1 when absent, like
    // indexOf), writes the indices of found tags to the front of found and returns how many it
    // wrote.
    std::vector<qsizetype> firstAt(tags.size());
    std::vector<int> found(tags.size());
    int framesWithTags = 0;
    for (const QByteArray &frame : frames) {
        const QString text = Cp1251::toUnicode(frame.constData(), frame.size());
        const int foundCount = index.scan(text, firstAt.data(), found.data());
        std::vector<int> expectedFound;
        for (size_t t = 0; t < tags.size(); ++t) {
            // This is the reference: one indexOf per tag over the same decoded text.
            const qsizetype expected = text.indexOf(QLatin1String(tags[t]));
            const QByteArray where = QByteArray(tags[t]) + " in " + frame.left(80).toPercentEncoding("<>=;") + ": "
                + QByteArray::number(firstAt[t]) + ", indexOf " + QByteArray::number(expected);
            QVERIFY2(firstAt[t] == expected, where.constData());
            if (expected >= 0)
                expectedFound.push_back(int(t));
        }
        // found must list exactly the tags present, in ascending table order.
        QCOMPARE(std::vector<int>(found.begin(), found.begin() + foundCount), expectedFound);
        if (foundCount > 0)
            ++framesWithTags;
    }
    // The frames must exercise the search, not only its misses.
    QVERIFY(framesWithTags > frames.size() / 2);
}

void TestTagIndex::prefixTagsAndOverlaps()
{
    // A tag that is the prefix of another, the same tag twice, and tags that
    // share a '>'.
    const TagIndex index({">I", ">ISS1=", ">ICT=", ">I", ">ML=", ">ML3=", ">GAS=10;", ">GAS=1480;"});
    // Index 1 is ">ISS1=", which is six characters long.
    QCOMPARE(index.tagLength(1), 6);
    std::vector<qsizetype> firstAt(8);
    std::vector<int> found(8);

    const QString text = QStringLiteral(">ML3=1;>ML=>>ISS1=x>ICT>I;>GAS=1480>GAS=10;>GAS=1480;");
    // Traced: ">ML3=" is at 0, so ">ML=" is first at 7. ">I", its duplicate and ">ISS1=" are all
    // at 12. ">ICT" at 19 is followed by '>', not '=', so tag 2 is missing. ">GAS=1480" at 26
    // lacks ';', so that tag is first at 43, and ">GAS=10;" is at 35. That makes seven found.
    QCOMPARE(index.scan(text, firstAt.data(), found.data()), 7);
    QCOMPARE(std::vector<int>(found.begin(), found.begin() + 7), (std::vector<int>{0, 1, 3, 4, 5, 6, 7}));
    QCOMPARE(firstAt, (std::vector<qsizetype>{12, 12, -1, 12, 7, 0, 35, 43}));
}

void TestTagIndex::rejectsTagsItCannotIndex()
{
    // Each of these must be refused: a tag not starting with '>', an empty tag, and a tag holding
    // a byte above 0x7F.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TagIndex({"GS="}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TagIndex({""}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TagIndex({">\xC0="}));
}

void TestTagIndex::fixtureFramesDecodeAlike()
{
    const QList<QByteArray> frames = fixtureFrames();
    QVERIFY(frames.size() > 100);
    compareDecoding(frames);
}

void TestTagIndex::randomFramesDecodeAlike_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QByteArray>("locale");
    QTest::newRow("seed 1") << quint32(1) << QByteArray("C");
    QTest::newRow("seed 20260611") << quint32(20260611) << QByteArray("C");
    // ru_RU writes a comma as its decimal separator, so both decoders are also compared under a
    // locale that formats numbers differently from C.
    QTest::newRow("seed 99, comma locale") << quint32(99) << QByteArray("ru_RU");
}

void TestTagIndex::randomFramesDecodeAlike()
{
    QFETCH(quint32, seed);
    QFETCH(QByteArray, locale);
    // The row's locale replaces the C default set by init, for this row only.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
    compareDecoding(randomFrames(seed, 20000));
}

QTEST_GUILESS_MAIN(TestTagIndex)
#include "tst_tagindex.moc"
