#include "SimReplay.h"

#include "PtyLink.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

constexpr int kStampLength = 12;
constexpr qint64 kDayMs = 24 * 3600 * 1000;
// No frame the tool takes in is longer than 64 KiB; a longer line is not
// from a session log.
constexpr qsizetype kMaxLineLength = 1 << 20;
// While this much waits unread in the pseudo-terminal the tool is not
// keeping up (or not connected): the replay holds instead of losing lines.
constexpr qsizetype kUnreadBacklog = 4096;
constexpr int kHoldPollMs = 20;
// How much the unpaced replay hands to one write.
constexpr qsizetype kMaxChunk = 16384;
// A sane pace: at most ten thousand times as fast as recorded ("max" is
// the way to say "as fast as the tool reads").
constexpr double kMaxSpeed = 10000;
// A session log shows a stamped line early: the first 64 KiB of an endless
// device (/dev/zero) or of a file of something else hold none.
constexpr qsizetype kHeadSize = 64 * 1024;
// A stamp earlier than the one before is the next day only when it went back
// by more than half a day (23:59 → 00:00); a smaller step back (a clock set,
// lines joined from two logs) plays at once instead of waiting for a day.
constexpr qint64 kMidnightStepMs = 12 * 3600 * 1000;

enum class LineKind { Terminal, Note, Blank, Invalid };

struct LogLine
{
    LineKind kind = LineKind::Invalid;
    int stampMs = -1;
    QByteArray text;
};

int stampMilliseconds(const QByteArray &line)
{
    static const char pattern[] = "dd:dd:dd.ddd";
    int value[9];
    int count = 0;
    for (int i = 0; i < kStampLength; ++i) {
        const char c = line.at(i);
        if (pattern[i] != 'd') {
            if (c != pattern[i])
                return -1;
        } else if (c < '0' || c > '9') {
            return -1;
        } else {
            value[count++] = c - '0';
        }
    }
    const int hours = value[0] * 10 + value[1];
    const int minutes = value[2] * 10 + value[3];
    const int seconds = value[4] * 10 + value[5];
    if (hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + value[6] * 100 + value[7] * 10 + value[8];
}

// A terminal line is the stamp and two blanks before the frame's text; a
// note line (the tool's own words) the stamp and " # ".
LogLine classify(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    LogLine parsed;
    if (line.isEmpty()) {
        parsed.kind = LineKind::Blank;
        return parsed;
    }
    if (line.size() < kStampLength + 2 || line.at(kStampLength) != ' ')
        return parsed;
    parsed.stampMs = stampMilliseconds(line);
    if (parsed.stampMs < 0)
        return parsed;
    if (line.at(kStampLength + 1) == ' ') {
        parsed.kind = LineKind::Terminal;
        parsed.text = line.mid(kStampLength + 2);
    } else if (line.at(kStampLength + 1) == '#' && line.size() > kStampLength + 2 && line.at(kStampLength + 2) == ' ') {
        parsed.kind = LineKind::Note;
    }
    return parsed;
}

QString problem(const QString &file, qint64 line, const QString &reason)
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
    return QStringLiteral("%1: %2").arg(file, reason);
}

const QString kNotALog = QStringLiteral("не журнал сеанса: строка без метки времени «чч:мм:сс.ммм» и двух пробелов");

// One line (LF included) at most kMaxLineLength bytes long; an empty array
// at the end, a null one with `error` set on failure.
QByteArray readLine(QIODevice &file, QByteArray &buffer, qint64 number, const QString &path, QString *error)
{
    if (file.atEnd())
        return QByteArray();
    const qint64 n = file.readLine(buffer.data(), buffer.size());
    if (n < 0) {
        *error = problem(path, number, QStringLiteral("ошибка чтения: %1").arg(file.errorString()));
        return QByteArray();
    }
    if (n > 0 && buffer.at(n - 1) != '\n' && !file.atEnd()) {
        *error = problem(path, number, QStringLiteral("не журнал сеанса: строка длиннее %1 байт").arg(kMaxLineLength));
        return QByteArray();
    }
    return QByteArray(buffer.constData(), n);
}

// Reads up to kHeadSize bytes from the start; less only at the end of input.
bool readHead(QIODevice &file, QByteArray &head, const QString &path, QString *error)
{
    head.resize(kHeadSize);
    qsizetype filled = 0;
    while (filled < kHeadSize) {
        const qint64 n = file.read(head.data() + filled, kHeadSize - filled);
        if (n < 0) {
            *error = problem(path, 0, QStringLiteral("ошибка чтения: %1").arg(file.errorString()));
            return false;
        }
        if (n == 0)
            break;
        filled += n;
    }
    head.truncate(filled);
    return true;
}

bool headHasStampedLine(const QByteArray &head)
{
    qsizetype from = 0;
    while (from < head.size()) {
        qsizetype end = head.indexOf('\n', from);
        end = end < 0 ? head.size() : end + 1;
        const QByteArray line = head.mid(from, end - from);
        // A line cut by the head's end still shows its stamp and blanks.
        const LineKind kind = line.size() > kStampLength + 2 ? classify(line + '\n').kind : LineKind::Invalid;
        if (kind == LineKind::Terminal || kind == LineKind::Note)
            return true;
        from = end;
    }
    return false;
}

} // namespace

std::unique_ptr<QIODevice> openReplayLog(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>();
    if (path == QLatin1String("-")) {
        if (!file->open(stdin, QIODevice::ReadOnly)) {
            *error = problem(path, 0, QStringLiteral("не удаётся открыть: %1").arg(file->errorString()));
            return nullptr;
        }
    } else {
        const QFileInfo info(path);
        if (!info.exists()) {
            *error = problem(path, 0, QStringLiteral("файл не найден"));
            return nullptr;
        }
        if (info.isDir()) {
            *error = problem(path, 0, QStringLiteral("это каталог, а не файл"));
            return nullptr;
        }
        file->setFileName(path);
        if (!file->open(QIODevice::ReadOnly)) {
            *error = problem(path, 0, QStringLiteral("не удаётся открыть: %1").arg(file->errorString()));
            return nullptr;
        }
    }
    // A pipe or a device has no size: its first read tells. An endless one
    // is refused after its head.
    QByteArray head;
    if (!readHead(*file, head, path, error))
        return nullptr;
    if (head.isEmpty()) {
        *error = problem(path, 1, QStringLiteral("пустой файл"));
        return nullptr;
    }
    if (head.size() == kHeadSize && !headHasStampedLine(head)) {
        *error = problem(path, 0, QStringLiteral("не журнал сеанса: нет строк с отметкой времени в первых %1 КиБ")
                                      .arg(kHeadSize / 1024));
        return nullptr;
    }
    if (!file->isSequential()) {
        if (!file->seek(0)) {
            *error = problem(path, 0, QStringLiteral("ошибка чтения: %1").arg(file->errorString()));
            return nullptr;
        }
        return file;
    }
    // A pipe is read once: it is kept whole, checked, then played like a file.
    QByteArray bytes = head;
    for (;;) {
        const QByteArray more = file->read(kHeadSize);
        if (more.isEmpty())
            break;
        bytes += more;
    }
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

ReplayOptions addReplayOptions(QCommandLineParser &parser)
{
    ReplayOptions options{
        QCommandLineOption(QStringLiteral("replay"),
                           QStringLiteral("Проиграть сохранённый журнал сеанса вместо имитации терминала: текст "
                                          "каждой строки и CR LF, в темпе меток времени. Строки заметок "
                                          "пропускаются; негодный журнал отвергается (код выхода 2). Канал FIFO или \"-\" "
                                          "(стандартный ввод) читается как файл."),
                           QStringLiteral("file")),
        QCommandLineOption(QStringLiteral("speed"),
                           QStringLiteral("С --replay: проигрывать в x раз быстрее записи (по умолчанию 1, 0.5 — "
                                          "вдвое медленнее, не больше 10000) или \"max\" — так быстро, как читает программа."),
                           QStringLiteral("x")),
    };
    parser.addOption(options.replay);
    parser.addOption(options.speed);
    return options;
}

bool readReplayOptions(const QCommandLineParser &parser, const ReplayOptions &options, ReplaySettings &settings,
                       QString *error)
{
    settings.file = parser.value(options.replay);
    if (parser.isSet(options.speed)) {
        if (!parser.isSet(options.replay)) {
            *error = QStringLiteral("--speed задаётся вместе с --replay");
            return false;
        }
        const QString value = parser.value(options.speed);
        bool ok = false;
        const double speed = value.toDouble(&ok);
        if (value == QLatin1String("max")) {
            settings.speed = 0;
        } else if (ok && speed > 0 && speed <= kMaxSpeed) {
            settings.speed = speed;
        } else {
            *error = QStringLiteral("--speed: нужен множитель больше 0 и не больше %1 или \"max\"").arg(kMaxSpeed);
            return false;
        }
    }
    if (!parser.isSet(options.replay))
        return true;
    if (settings.file.isEmpty()) {
        *error = QStringLiteral("--replay: нужен файл");
        return false;
    }
    // The recording plays as it was: the simulated terminal's settings have
    // nothing to act on.
    for (const char *stream : {"rate", "count", "seed", "quiet-start", "unit-id", "imei", "model"}) {
        if (parser.isSet(QLatin1String(stream))) {
            *error = QStringLiteral("--%1 не сочетается с --replay (темп задаёт --speed)").arg(QLatin1String(stream));
            return false;
        }
    }
    return true;
}

QString checkReplayLog(QIODevice &file, const QString &path)
{
    QString error;
    QByteArray buffer(kMaxLineLength + 1, Qt::Uninitialized);
    qint64 number = 0;
    qint64 firstBlank = 0;
    for (;;) {
        const QByteArray line = readLine(file, buffer, ++number, path, &error);
        if (!error.isEmpty())
            return error;
        if (line.isEmpty())
            break;
        const LogLine parsed = classify(line);
        if (parsed.kind == LineKind::Invalid)
            return problem(path, number, kNotALog);
        // Blank lines are the saved file's closing CR LF: they may only end it.
        if (parsed.kind == LineKind::Blank) {
            if (firstBlank == 0)
                firstBlank = number;
        } else if (firstBlank > 0) {
            return problem(path, firstBlank, QStringLiteral("не журнал сеанса: пустая строка внутри журнала"));
        }
    }
    if (number == 1)
        return problem(path, 1, QStringLiteral("пустой файл"));
    if (!file.seek(0))
        return problem(path, 0, QStringLiteral("ошибка чтения: %1").arg(file.errorString()));
    return QString();
}

SimReplay::SimReplay(PtyLink &link, const ReplaySettings &settings, QIODevice &log, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_settings(settings)
    , m_file(log)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SimReplay::step);
    connect(&m_link, &PtyLink::writable, this, [this] {
        m_link.setWantWritable(false);
        step();
    });
}

void SimReplay::start()
{
    m_buffer = QByteArray(kMaxLineLength + 1, Qt::Uninitialized);
    m_clock.start();
    step();
}

bool SimReplay::readNext()
{
    QString error;
    for (;;) {
        const QByteArray line = readLine(m_file, m_buffer, 0, m_settings.file, &error);
        if (line.isEmpty()) {
            if (!error.isEmpty())
                std::fprintf(stderr, "probex-sim: %s\n", qPrintable(error));
            return false;
        }
        LogLine parsed = classify(line);
        if (parsed.kind != LineKind::Terminal)
            continue;
        if (m_previousStamp >= 0 && parsed.stampMs < m_previousStamp) {
            if (m_previousStamp - parsed.stampMs > kMidnightStepMs)
                m_stampOffset += kDayMs;
            else
                m_stampOffset += m_previousStamp - parsed.stampMs; // at once, the pace goes on from here
        }
        const qint64 logTimeMs = m_stampOffset + parsed.stampMs;
        m_previousStamp = parsed.stampMs;
        m_next.frame = parsed.text + "\r\n";
        m_next.logTimeMs = logTimeMs;
        m_haveNext = true;
        return true;
    }
}

void SimReplay::sendNext()
{
    m_link.send(m_next.frame);
    m_lastSentLogMs = m_next.logTimeMs;
    m_haveNext = false;
    ++m_sent;
}

void SimReplay::step()
{
    if (m_finished)
        return;
    for (;;) {
        if (!m_haveNext && !readNext()) {
            finish();
            return;
        }
        const qint64 now = m_clock.elapsed();
        if (!m_readerSeen) {
            // The first line waits in the pseudo-terminal until a tool takes it.
            if (m_sent > 0 && (m_link.pendingBytes() > 0 || m_link.unreadBytes() > 0)) {
                m_timer.start(kHoldPollMs);
                return;
            }
            m_readerSeen = m_sent > 0;
            m_rebase = true;
        } else if (m_link.pendingBytes() > 0 || m_link.unreadBytes() > kUnreadBacklog) {
            // The tool stopped reading: hold, and go on from here when it reads again.
            m_rebase = true;
            if (m_settings.speed == 0 && m_link.pendingBytes() > 0)
                m_link.setWantWritable(true);
            else
                m_timer.start(kHoldPollMs);
            return;
        }
        if (m_rebase) {
            // The pace counts from the last line that went out (the first
            // one: from when the tool took it), or starts with this one.
            m_baseWallMs = now;
            m_baseLogMs = m_sent > 0 ? m_lastSentLogMs : m_next.logTimeMs;
            m_rebase = false;
        }
        if (m_settings.speed > 0) {
            // In double, bounded by a day: no speed makes the wait overflow.
            const double waitMs
                = qMin(double(m_next.logTimeMs - m_baseLogMs) / m_settings.speed, double(kDayMs));
            const qint64 due = m_baseWallMs + qint64(waitMs);
            if (due > now) {
                m_timer.start(int(due - now));
                return;
            }
            sendNext();
        } else {
            QByteArray chunk;
            do {
                chunk += m_next.frame;
                m_lastSentLogMs = m_next.logTimeMs;
                m_haveNext = false;
                ++m_sent;
            } while (m_readerSeen && chunk.size() < kMaxChunk && readNext());
            m_link.send(chunk);
        }
        if (!m_readerSeen) {
            m_timer.start(kHoldPollMs);
            return;
        }
        if (m_settings.speed == 0) {
            // Back through the event loop, so commands and signals are served.
            if (m_link.pendingBytes() > 0)
                m_link.setWantWritable(true);
            else
                m_timer.start(0);
            return;
        }
    }
}

void SimReplay::finish()
{
    m_finished = true;
    m_file.close();
}
