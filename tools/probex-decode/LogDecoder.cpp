/*
 * Turns a saved session log or a raw port capture into frames and drives them through the window's
 * receive path. LineReader hands out lines as views into one fixed buffer, SessionLogFrames parses
 * each line, allows blank lines only at the end and builds the CR LF frame, and LogDecoder counts
 * frames, feeds ReceivePath and catches every value write to mask secrets and record first writes.
 * The free functions open the input and judge its first kHeadSize bytes before decoding, and
 * checkSessionLog runs the same frame reader to validate a file without decoding it. Views from
 * next() die at the following call, so stamp and frame must be used first.
 */
#include "LogDecoder.h"

#include "serial/FrameSplitter.h"
#include "sessionlog/model/SessionLogLine.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <qplatformdefs.h>
#endif

namespace {

// Each raw read reuses one chunk of this size and hands it straight to the splitter.
constexpr qsizetype kRawChunk = 64 * 1024;

} // namespace

const QString LogDecoder::kMask = QStringLiteral("****");

QString InputProblem::message(const QString &file) const
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
    return QStringLiteral("%1: %2").arg(file, reason);
}

// The extra byte matters because fill() is only called with at most kMaxLineLength bytes left, so
// each read has room for more than a block and the unread bytes can exceed kMaxLineLength, which
// is what proves a line too long.
LineReader::LineReader(QIODevice &device)
    : m_device(device)
    // Room for the longest line and one more block after it.
    , m_buffer(kMaxLineLength + kBlock + 1, Qt::Uninitialized)
{
}

bool LineReader::fill()
{
    // Unread bytes go to the front so the buffer never grows; the regions can overlap, hence
    // memmove.
    const qsizetype left = m_end - m_begin;
    if (left > 0 && m_begin > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, size_t(left));
    m_begin = 0;
    m_end = left;
    // A short read is fine: next() loops and calls fill() again until it finds a line feed, the
    // limit or the end.
    const qint64 n = m_device.read(m_buffer.data() + m_end, m_buffer.size() - m_end);
    if (n < 0)
        return false;
    // A read of zero bytes is taken as the end of input, which lets next() hand out a last line
    // without a line feed.
    if (n == 0)
        m_atEnd = true;
    m_end += n;
    return true;
}

std::optional<QByteArrayView> LineReader::next(std::optional<InputProblem> &problem)
{
    for (;;) {
        const qsizetype available = m_end - m_begin;
        const char *start = m_buffer.constData() + m_begin;
        // The search stops at kMaxLineLength bytes, so a line feed found beyond the limit still
        // makes the line too long.
        const auto *feed = static_cast<const char *>(
            std::memchr(start, '\n', size_t(std::min(available, kMaxLineLength))));
        // The view keeps the LF, and m_begin moves past it so the next call starts on the
        // following line.
        if (feed) {
            const qsizetype length = feed - start + 1;
            m_begin += length;
            ++m_lineNumber;
            return QByteArrayView(start, length);
        }
        if (available > kMaxLineLength) {
            // The bad line was never counted, so its number is one past the last line handed out.
            problem = InputProblem{m_lineNumber + 1, QStringLiteral("не журнал сеанса: строка длиннее %1 байт")
                                                         .arg(kMaxLineLength)};
            return std::nullopt;
        }
        if (m_atEnd) {
            if (available == 0)
                return std::nullopt;
            // The last line, without a line feed.
            m_begin = m_end;
            ++m_lineNumber;
            return QByteArrayView(start, available);
        }
        if (!fill()) {
            problem = InputProblem{m_lineNumber + 1, QStringLiteral("ошибка чтения: %1").arg(m_device.errorString())};
            return std::nullopt;
        }
    }
}

// Skips blank and note lines, so a call returns only once it has a terminal line, a problem or the
// end.
bool SessionLogFrames::next(std::optional<InputProblem> &problem)
{
    while (const auto line = m_reader.next(problem)) {
        const SessionLogLine::Parsed parsed = SessionLogLine::parse(*line);
        switch (parsed.kind) {
        case SessionLogLine::Kind::Invalid:
            problem = InputProblem{m_reader.lineNumber(), QStringLiteral("не журнал сеанса: строка без метки времени "
                                                                         "«чч:мм:сс.ммм» и двух пробелов")};
            return false;
        case SessionLogLine::Kind::Blank:
            // Blank lines are the saved file's closing CR LF: they may only end it.
            if (m_firstBlank == 0)
                m_firstBlank = m_reader.lineNumber();
            continue;
        case SessionLogLine::Kind::Note:
        case SessionLogLine::Kind::Terminal:
            break;
        }
        if (m_firstBlank > 0) {
            problem = InputProblem{m_firstBlank, QStringLiteral("не журнал сеанса: пустая строка внутри журнала")};
            return false;
        }
        // Notes are checked against earlier blanks before they are skipped, so a note after a
        // blank is refused too.
        if (parsed.kind == SessionLogLine::Kind::Note)
            continue;
        m_stamp = parsed.stamp;
        m_stampMilliseconds = parsed.milliseconds;
        // A line saved with CR LF holds its frame as it is; one with a bare
        // LF (or none, at the end) gets the CR LF the terminal sent.
        const char *textEnd = parsed.text.data() + parsed.text.size();
        const char *lineEnd = line->data() + line->size();
        // parsed.text points into the line, so when CR LF follows it directly the frame is a view
        // into the reader's buffer with no copy.
        if (lineEnd - textEnd == 2 && textEnd[0] == '\r' && textEnd[1] == '\n') {
            m_frame = QByteArrayView(parsed.text.data(), parsed.text.size() + 2);
        } else {
            // Only a bare LF or a missing line end costs a copy, made into m_built.
            m_built.resize(parsed.text.size() + 2);
            std::memcpy(m_built.data(), parsed.text.data(), size_t(parsed.text.size()));
            m_built[parsed.text.size()] = '\r';
            m_built[parsed.text.size() + 1] = '\n';
            m_frame = QByteArrayView(m_built);
        }
        return true;
    }
    return false;
}

std::optional<InputProblem> openInput(QFile &file, const QString &path, bool raw)
{
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly))
            return InputProblem{0, QStringLiteral("не удаётся открыть: %1").arg(file.errorString())};
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.exists())
        return InputProblem{0, QStringLiteral("файл не найден")};
    if (info.isDir())
        return InputProblem{0, QStringLiteral("это каталог, а не файл")};
#ifdef Q_OS_UNIX
    // A character device (a port, /dev/zero) never ends: a raw capture is a
    // file or a pipe that closes. A session log is refused by its head.
    QT_STATBUF status;
    // Only --raw checks for a character device; without it the head check refuses a device.
    if (raw && QT_STAT(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode))
        return InputProblem{0, QStringLiteral("это устройство, а не запись порта: у него нет конца")};
#else
    Q_UNUSED(raw)
#endif
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return InputProblem{0, QStringLiteral("не удаётся открыть: %1").arg(file.errorString())};
    // A device file or a pipe has no size to check; its first read tells.
    if (info.isFile() && info.size() == 0)
        return InputProblem{1, QStringLiteral("пустой файл")};
    return std::nullopt;
}

std::optional<InputProblem> readHead(QIODevice &file, QByteArray &head)
{
    // The head is sized in full, then cut down to what was actually read.
    head.resize(kHeadSize);
    qsizetype filled = 0;
    // A pipe gives what it has: read until the head is full or input ends.
    while (filled < kHeadSize) {
        const qint64 n = file.read(head.data() + filled, kHeadSize - filled);
        if (n < 0)
            return InputProblem{0, QStringLiteral("ошибка чтения: %1").arg(file.errorString())};
        if (n == 0)
            break;
        filled += n;
    }
    head.truncate(filled);
    if (head.isEmpty())
        return InputProblem{1, QStringLiteral("пустой файл")};
    return std::nullopt;
}

std::optional<InputProblem> checkHead(const QByteArray &head, bool complete)
{
    // A head shorter than kHeadSize is the whole input, so it is accepted here and judged line by
    // line later.
    if (complete)
        return std::nullopt;
    qsizetype from = 0;
    // Scans line by line until the first terminal or note line; blank and invalid lines before it
    // do not refuse the head.
    while (from < head.size()) {
        qsizetype end = head.indexOf('\n', from);
        end = end < 0 ? head.size() : end + 1; // a line cut by the head still shows its stamp
        const SessionLogLine::Kind kind
            = SessionLogLine::parse(QByteArrayView(head.constData() + from, end - from)).kind;
        if (kind == SessionLogLine::Kind::Terminal || kind == SessionLogLine::Kind::Note)
            return std::nullopt;
        from = end;
    }
    // Reached only when a full head holds no stamped line; kHeadSize / 1024 gives 64.
    return InputProblem{0, QStringLiteral("не журнал сеанса: нет строк с отметкой времени в первых %1 КиБ")
                               .arg(kHeadSize / 1024)};
}

std::optional<InputProblem> checkSessionLog(QIODevice &file)
{
    SessionLogFrames frames(file);
    std::optional<InputProblem> problem;
    // Draining the frames runs every line check without decoding anything.
    while (frames.next(problem)) {
    }
    if (problem)
        return problem;
    // No line at all was read, which covers a pipe or device that gave no bytes; a file of blank
    // lines counts its lines and passes.
    if (frames.lines() == 0)
        return InputProblem{1, QStringLiteral("пустой файл")};
    return std::nullopt;
}

// The receive path writes into this object as its dashboard sink, so every decoded value passes
// through the overridden setValue.
LogDecoder::LogDecoder()
    : RecordingSink(History::Dropped)
    , m_receive(static_cast<DashboardSink &>(*this))
{
}

bool LogDecoder::isSecret(Control control)
{
    static constexpr Control secrets[] = {Control::LL_SP, Control::LL_SP2, Control::LL_SS21, Control::LL_SS22};
    return std::find(std::begin(secrets), std::end(secrets), control) != std::end(secrets);
}

void LogDecoder::setValue(Control identity, const QString &text, Rgb color)
{
    // The mask is applied before both the stored value and the callback, so neither the summary
    // nor the timeline ever sees the clear text.
    const QString &shown = isSecret(identity) ? kMask : text;
    // The per-control flag keeps m_written free of duplicates and in the order of first writes.
    bool &written = m_everWritten[size_t(controlIndex(identity))];
    if (!written) {
        written = true;
        m_written.push_back(identity);
    }
    RecordingSink::setValue(identity, shown, color);
    if (m_onWrite)
        m_onWrite(controlName(identity), shown, color);
}

void LogDecoder::decodeFrame(QByteArrayView frame, qint64 number)
{
    // Counted before decoding, so the frame number decodeRaw passes (m_frames + 1 at call time)
    // equals frames() while the frame is decoded.
    ++m_frames;
    m_receive.receive(frame.data(), int(frame.size()));
    const ReceivePath::Failure &failure = m_receive.lastFailure();
    // A failure is reported only when its record is non-empty and an error handler is set.
    if (m_onError && !failure.record.isEmpty())
        m_onError(number, failure.field, failure.record);
}

std::optional<InputProblem> LogDecoder::decodeLog(QIODevice &file,
                                                  const std::function<void(QByteArrayView, qint64)> &onLine)
{
    SessionLogFrames frames(file);
    std::optional<InputProblem> problem;
    while (frames.next(problem)) {
        // onLine runs before the frame is decoded, so writes made while decoding carry this line's
        // stamp and number.
        if (onLine)
            onLine(frames.stamp(), frames.lineNumber());
        decodeFrame(frames.frame(), frames.lineNumber());
    }
    return problem;
}

std::optional<InputProblem> LogDecoder::decodeRaw(QIODevice &file)
{
    // The window's driver: the default receive buffer, end byte LF. Bytes
    // after the last LF wait for more, as they would in the window.
    FrameSplitter splitter(FrameSplitter::kDefaultCapacity, '\n');
    QByteArray chunk(kRawChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return InputProblem{m_frames + 1, QStringLiteral("ошибка чтения: %1").arg(file.errorString())};
        if (n == 0)
            break;
        splitter.feed(chunk.constData(), int(n), [this](const char *data, int size) {
            decodeFrame(QByteArrayView(data, size), m_frames + 1);
        });
    }
    // Bytes after the last LF stay in the splitter and are never decoded.
    return std::nullopt;
}

std::optional<QLocale> localeNamed(const QString &name)
{
    const QLocale locale(name);
    const bool asksForC = name == QLatin1String("C") || name == QLatin1String("POSIX");
    // Qt falls back to C for a name it does not know, so "ru_RU" gives a Russian locale, "C" gives
    // C and an unknown name gives nothing.
    if (locale.language() == QLocale::C && !asksForC)
        return std::nullopt;
    return locale;
}
