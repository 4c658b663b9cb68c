/*
 * Runs four property checks on fuzz input. Each returns an empty string when every property holds,
 * or a short report of the first broken one. framing and receivePath feed FrameSplitter chunk by
 * chunk, the second also through ReceivePath into a RecordingSink, and compare what comes out with
 * what went in. logLine compares LogText's masking with oracleMask, a slow masker built here on
 * OracleMarks. fileName builds a unit ID and IMEI from the input and passes the proposed names
 * through checkName. The helpers keep no state, so the checks may run in any order and any number
 * of times.
 */
#include "FuzzChecks.h"

#include "calibration/model/CalibrationExport.h"
#include "core/Cp1251.h"
#include "core/FileNameParts.h"
#include "serial/FrameSplitter.h"
#include "sessionlog/model/LogText.h"
#include "telemetry/FieldScanner.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    // Inputs beyond 1 MiB say nothing new and only slow the run down.
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 1 << 20)));
}

// ---- masking oracle ---------------------------------------------------
// Written for clarity, not speed, and apart from LogText: a character is
// secret when it stands in a PIN (tag to the next CR) or in a password (after
// the second ';' behind an access tag, to the next CR); a secret with no
// characters marks its place. Each connected stretch of marks is one "****".
struct OracleMarks
{
    // True for each character inside a PIN or password value; each run of true becomes one mask.
    std::vector<bool> secret;      // per character
    // One entry longer than the text, because an empty secret can sit at the very end, after the
    // last character.
    std::vector<bool> emptySecret; // per position, 0..n
};

// Marks from `from` up to the next CR or the end of the text. When nothing is marked (CR or end
// right at `from`), it records an empty secret at `from`, so the output still gets a mask there.
void markFrom(const QString &text, qsizetype from, OracleMarks &marks)
{
    qsizetype i = from;
    while (i < text.size() && text[i] != QLatin1Char('\r')) {
        marks.secret[size_t(i)] = true;
        ++i;
    }
    if (i == from)
        marks.emptySecret[size_t(from)] = true;
}

// Every position is tried against every tag, so repeated or overlapping tags only mark the same
// characters again. Example: "x>PIN1=12\rY" marks positions 7 and 8 and gives "x>PIN1=****\rY";
// ">PIN1=\r" marks nothing but sets an empty secret at 6 and gives ">PIN1=****\r".
QString oracleMask(const QString &text)
{
    const qsizetype n = text.size();
    OracleMarks marks{std::vector<bool>(size_t(n), false), std::vector<bool>(size_t(n) + 1, false)};
    const QString pins[] = {QStringLiteral(">PIN1="), QStringLiteral(">PIN2=")};
    const QString accesses[] = {QStringLiteral(">ISS1="), QStringLiteral(">ISS2=")};
    for (qsizetype at = 0; at < n; ++at) {
        for (const QString &tag : pins) {
            if (QStringView(text).mid(at).startsWith(tag))
                markFrom(text, at + tag.size(), marks);
        }
        for (const QString &tag : accesses) {
            if (!QStringView(text).mid(at).startsWith(tag))
                continue;
            // Moves i just past the second ';' after the tag. A tag followed by fewer than two ';'
            // before the end of the text marks nothing.
            int semicolons = 0;
            qsizetype i = at + tag.size();
            while (i < n && semicolons < 2) {
                if (text[i] == QLatin1Char(';'))
                    ++semicolons;
                ++i;
            }
            if (semicolons == 2)
                markFrom(text, i, marks);
        }
    }
    QString out;
    qsizetype i = 0;
    // Runs up to n inclusive, so an empty secret at the end still gets its mask; at i == n no
    // character is appended.
    while (i <= n) {
        const bool starts = (i < n && marks.secret[size_t(i)]) || marks.emptySecret[size_t(i)];
        if (starts) {
            out += QLatin1String("****");
            // Skips the whole connected run, so adjacent secrets from two tags become a single
            // mask.
            while (i < n && marks.secret[size_t(i)])
                ++i;
        }
        if (i < n)
            out += text[i];
        ++i;
    }
    return out;
}

QString stripOracle(QString text)
{
    // Only leading and trailing CR and LF are removed; those inside the text stay.
    while (!text.isEmpty() && (text.front() == QLatin1Char('\r') || text.front() == QLatin1Char('\n')))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == QLatin1Char('\r') || text.back() == QLatin1Char('\n')))
        text.chop(1);
    return text;
}

QString describe(const QString &what, const QString &expected, const QString &actual)
{
    // Both strings are cut to 300 characters, so a report stays readable even for inputs of a
    // megabyte.
    return what + QLatin1String("\n expected: ") + expected.left(300) + QLatin1String("\n actual:   ")
        + actual.left(300);
}

// ---- file-name rule ----------------------------------------------------
bool refusedInName(char32_t c)
{
    // Refuses fixed code-point ranges, every surrogate and the listed separator and quoting
    // characters. A code point above U+FFFF is tested against that list as U+0000, which the list
    // does not hold.
    if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xad || c == 0xfeff)
        return true;
    if ((c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) || (c >= 0x2060 && c <= 0x2064))
        return true;
    if (c >= 0xd800 && c <= 0xdfff)
        return true;
    return QStringView(u"/\\<>:\"'|?*").contains(QChar(char16_t(c < 0x10000 ? c : 0)));
}

QString checkName(const QString &name, const QString &ending)
{
    // The checks run in this order and the first failure is the one reported. The length limit
    // counts UTF-8 bytes, not characters.
    if (name.toUtf8().size() > FileNameParts::kMaxNameBytes)
        return QStringLiteral("name of %1 bytes").arg(name.toUtf8().size());
    if (!name.endsWith(ending))
        return QLatin1String("name lost its ending: ") + name;
    // A round trip through UTF-8 changes a string that holds an unpaired surrogate, so this
    // catches names that cannot be written out as they are.
    if (QString::fromUtf8(name.toUtf8()) != name)
        return QLatin1String("name does not survive UTF-8: ") + name;
    // QFileInfo keeps only the part after the last separator, so any separator in the name makes
    // the two differ.
    if (QFileInfo(name).fileName() != name)
        return QLatin1String("name has a folder in it: ") + name;
    for (char32_t c : name.toUcs4()) {
        if (refusedInName(c))
            return QStringLiteral("refused character U+%1 in the name").arg(quint32(c), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

} // namespace

namespace FuzzChecks {

QString framing(const uint8_t *data, size_t size)
{
    if (size < 4)
        return QString();
    // The first four bytes are settings and the rest is payload; shorter inputs test nothing. Mode
    // 3 takes the end byte from data[1], which also sets the chunk step below.
    const int mode = data[0] % 4;
    const int endByte = mode == 0 ? FrameSplitter::kNoFraming : mode == 1 ? '\n' : mode == 2 ? '\r' : data[1];
    // Small capacities most of the time, so that overflow deliveries happen.
    const int capacity = (data[2] & 0x80) ? 1 + ((data[2] << 8 | data[3]) & 0x7fff)
                                          : 1 + (data[3] % 64);
    const QByteArray payload = bytesOf(data + 4, size - 4);

    // Capacity example: data[2] = 0x81 and data[3] = 0x02 give 1 + 0x0102 = 259 bytes; data[2] =
    // 0x01 and data[3] = 70 give 1 + 70 % 64 = 7.
    FrameSplitter splitter(capacity, endByte);
    QByteArray delivered;
    QString problem;
    int handlerCalls = 0;
    int resultFrames = 0;
    // Keeps only the first broken rule but still counts every call and keeps every byte, so the
    // totals checked later stay comparable. Capacity and end byte are read at call time, because a
    // chunk led by 0xFF may have changed the end byte.
    const auto onFrame = [&](const char *frame, int length) {
        ++handlerCalls;
        if (!problem.isEmpty())
            return;
        if (length <= 0 || length > splitter.capacity())
            problem = QStringLiteral("frame of %1 bytes, capacity %2").arg(length).arg(splitter.capacity());
        const int end = splitter.endByte();
        if (end != FrameSplitter::kNoFraming && length > 0) {
            const QByteArray bytes(frame, length);
            // With framing on, the end byte may appear only as the last byte. A frame without it
            // must be exactly capacity long, which is how an overflow is delivered.
            const bool endsFramed = uchar(bytes.back()) == end;
            if (bytes.left(length - 1).contains(char(end)))
                problem = QStringLiteral("end byte inside a frame");
            else if (!endsFramed && length != splitter.capacity())
                problem = QStringLiteral("unterminated frame of %1 bytes below capacity %2")
                              .arg(length).arg(splitter.capacity());
        }
        delivered.append(frame, length);
    };

    // Chunks of the sizes the data asks for; a chunk led by 0xFF first
    // switches the end byte to its second byte, as a settings change would.
    qsizetype pos = 0;
    const int step = 1 + data[1] % 8;
    while (pos < payload.size()) {
        // Chunk length is 1 plus (lead byte % 64) times the step, cut to what is left: lead 0x05
        // with step 3 gives 16 bytes.
        const int chunk = int(std::min<qsizetype>(payload.size() - pos, 1 + (uchar(payload[pos]) % 64) * step));
        if (uchar(payload[pos]) == 0xFF && pos + 1 < payload.size())
            splitter.setEndByte(uchar(payload[pos + 1]) % 3 == 0 ? FrameSplitter::kNoFraming : uchar(payload[pos + 1]));
        const FrameSplitter::FeedResult result = splitter.feed(payload.constData() + pos, chunk, onFrame);
        resultFrames += result.frames;
        pos += chunk;
        // With framing on, a buffer that reaches capacity should already have gone out as an
        // overflow frame. Without framing, a full buffer is allowed.
        if (splitter.heldSize() >= splitter.capacity() && splitter.endByte() != FrameSplitter::kNoFraming)
            return QStringLiteral("buffer left full: %1 bytes").arg(splitter.heldSize());
    }
    if (!problem.isEmpty())
        return problem;
    // The frame counts that feed reports must equal the handler's calls.
    if (resultFrames != handlerCalls)
        return QStringLiteral("%1 frames counted, %2 delivered").arg(resultFrames).arg(handlerCalls);
    // The delivered bytes followed by the held bytes must rebuild the payload exactly. This one
    // comparison catches loss, duplication and reordering.
    if (delivered + splitter.heldBytes() != payload)
        return QStringLiteral("bytes lost or reordered: %1 delivered + %2 held of %3")
            .arg(delivered.size()).arg(splitter.heldSize()).arg(payload.size());
    return QString();
}

QString receivePath(const uint8_t *data, size_t size)
{
    const QByteArray payload = bytesOf(data, size);
    RecordingSink sink;
    ReceivePath path(sink);
    // Frames end at LF and use the default capacity.
    FrameSplitter splitter(FrameSplitter::kDefaultCapacity, '\n');
    qint64 frames = 0;
    qint64 fed = 0;
    QString problem;
    // Chunks of 61 bytes: a frame often straddles a read.
    for (qsizetype pos = 0; pos < payload.size(); pos += 61) {
        const QByteArray chunk = payload.mid(pos, 61);
        splitter.feed(chunk, [&](const char *frame, int length) {
            path.receive(frame, length);
            fed += length;
            ++frames;
            // Each frame must add exactly one log line, equal to its bytes decoded from CP1251.
            // Clearing the history after each frame keeps the next comparison to that frame alone.
            if (problem.isEmpty() && sink.logLines() != QStringList{Cp1251::toUnicode(frame, length)})
                problem = QStringLiteral("frame %1 did not give exactly its own log line").arg(frames);
            sink.clearHistory();
        });
        // Stops after the chunk that first broke the rule; the later frames of that chunk have
        // still gone through.
        if (!problem.isEmpty())
            return problem;
    }
    // receivedTotal must count exactly the bytes handed to receive.
    if (path.receivedTotal() != fed)
        return QStringLiteral("total %1 for %2 bytes received").arg(path.receivedTotal()).arg(fed);
    if (fed + splitter.heldSize() != payload.size())
        return QStringLiteral("bytes lost between splitter and receive path");
    // A full reset (">SERV=0") leaves LL_PIN unset until the next frame.
    const QString shown = sink.text(QStringLiteral("LL_PIN"));
    // A null text is accepted; any value that is shown must be the formatted byte total.
    if (fed > 0 && !shown.isNull() && shown != FormatByteCount(fed))
        return QStringLiteral("LL_PIN shows %1 for %2 bytes").arg(sink.text(QStringLiteral("LL_PIN"))).arg(fed);
    return QString();
}

QString logLine(const uint8_t *data, size_t size)
{
    const QString received = Cp1251::toUnicode(bytesOf(data, size));
    // The fixed time keeps the prefix known. The oracle sees the received text with its outer CR
    // and LF stripped.
    const QTime time(23, 59, 59, 999);
    const QString line = LogText::logLine(time, received);
    const QString expected = QLatin1String("23:59:59.999  ") + oracleMask(stripOracle(received));
    if (line != expected)
        return describe(QStringLiteral("log line differs from the oracle"), expected, line);

    // The same line cut by the receive buffer into pieces (none ending in
    // LF but the last), each masked with the carry of the one before: joined,
    // with the two halves of a cut mask made one, they read as the whole line
    // masked at once. Lines holding '*' themselves would blur that join.
    QString whole = received;
    whole.remove(QLatin1Char('\n'));
    whole.remove(QLatin1Char('*'));
    // An empty remainder leaves nothing to cut or compare.
    if (whole.isEmpty())
        return QString();
    LogText::SecretCarry carry;
    QString joined;
    // Piece lengths of 1 to 9 characters come from a linear congruential step seeded by the first
    // byte, so each run can be repeated from its input.
    quint32 state = size > 0 ? data[0] : 1;
    for (qsizetype at = 0; at < whole.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype length = qMin<qsizetype>(1 + (state >> 16) % 9, whole.size() - at);
        // carry takes unfinished secret state from one piece to the next.
        joined += carry.mask(whole.mid(at, length));
        at += length;
    }
    // The input holds no '*', so every '*' here comes from a mask. Two masks meeting at a cut make
    // eight in a row and are merged until none are left: twelve become eight, then four.
    while (joined.contains(QLatin1String("********")))
        joined.replace(QLatin1String("********"), QLatin1String("****"));
    const QString wholeMasked = oracleMask(whole);
    if (joined != wholeMasked)
        return describe(QStringLiteral("pieces of a cut line masked otherwise than the whole"), wholeMasked, joined);
    return QString();
}

QString fileName(const uint8_t *data, size_t size)
{
    // The first byte splits the rest into unit ID and IMEI; the second tells
    // how the bytes become text: the terminal's code page, UTF-8 or UTF-16.
    if (size < 2)
        return QString();
    const QByteArray rest = bytesOf(data + 2, size - 2);
    // cut runs from 0 to the whole rest. With 10 rest bytes and data[0] = 27, 27 % 11 = 5 bytes go
    // to the unit ID and 5 to the IMEI.
    const qsizetype cut = rest.isEmpty() ? 0 : data[0] % (rest.size() + 1);
    const QByteArray first = rest.left(cut);
    const QByteArray second = rest.mid(cut);
    const auto text = [&](const QByteArray &bytes) {
        switch (data[1] % 3) {
        case 0: return Cp1251::toUnicode(bytes);
        case 1: return QString::fromUtf8(bytes);
        default: {
            // Raw UTF-16 code units in the machine's byte order. An odd last byte is dropped, and
            // unpaired surrogates pass through for the name checks to meet.
            QString units(bytes.size() / 2, Qt::Uninitialized);
            std::memcpy(units.data(), bytes.constData(), size_t(units.size()) * 2);
            return units;
        }
        }
    };
    const QString unitId = text(first);
    const QString imei = text(second);

    const QString logName = LogText::proposedFileName(unitId, imei, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 22)));
    QString problem = checkName(logName, QStringLiteral(".log"));
    if (!problem.isEmpty())
        return QLatin1String("session log: ") + problem;
    // The fixed date makes the calibration name's ending known in advance for the check that
    // follows.
    const QString calibrationName = CalibrationExport::proposedFileName(unitId, imei, QDate(2026, 12, 14));
    problem = checkName(calibrationName, QStringLiteral("_14-12-26.txt"));
    if (!problem.isEmpty())
        return QLatin1String("calibration: ") + problem;
    // Making the part safe must never make it longer, counted in UTF-16 units.
    if (FileNameParts::safePart(unitId).size() > unitId.size())
        return QStringLiteral("safe part grew");
    return QString();
}

} // namespace FuzzChecks
