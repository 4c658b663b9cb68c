#include "LogDecoder.h"

#include "serial/FrameSplitter.h"
#include "sessionlog/model/SessionLogLine.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <qplatformdefs.h>
#endif

namespace {

constexpr qsizetype kRawChunk = 64 * 1024;
const QByteArray kFrameEnd = QByteArrayLiteral("\r\n");

} // namespace

const QString LogDecoder::kMask = QStringLiteral("****");

QString InputProblem::message(const QString &file) const
{
    if (line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason);
    return QStringLiteral("%1: %2").arg(file, reason);
}

LineReader::LineReader(QIODevice &device)
    : m_device(device)
    , m_buffer(kMaxLineLength + 1, Qt::Uninitialized)
{
}

std::optional<QByteArrayView> LineReader::next(std::optional<InputProblem> &problem)
{
    if (m_device.atEnd())
        return std::nullopt;
    ++m_lineNumber;
    const qint64 n = m_device.readLine(m_buffer.data(), m_buffer.size());
    if (n < 0) {
        problem = InputProblem{m_lineNumber, QStringLiteral("ошибка чтения: %1").arg(m_device.errorString())};
        return std::nullopt;
    }
    if (n > 0 && m_buffer.at(n - 1) != '\n' && !m_device.atEnd()) {
        problem = InputProblem{m_lineNumber, QStringLiteral("не журнал сеанса: строка длиннее %1 байт")
                                                 .arg(kMaxLineLength)};
        return std::nullopt;
    }
    return QByteArrayView(m_buffer.constData(), n);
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
    if (complete)
        return std::nullopt;
    qsizetype from = 0;
    while (from < head.size()) {
        qsizetype end = head.indexOf('\n', from);
        end = end < 0 ? head.size() : end + 1; // a line cut by the head still shows its stamp
        const SessionLogLine::Kind kind
            = SessionLogLine::parse(QByteArrayView(head.constData() + from, end - from)).kind;
        if (kind == SessionLogLine::Kind::Terminal || kind == SessionLogLine::Kind::Note)
            return std::nullopt;
        from = end;
    }
    return InputProblem{0, QStringLiteral("не журнал сеанса: нет строк с отметкой времени в первых %1 КиБ")
                               .arg(kHeadSize / 1024)};
}

std::optional<InputProblem> checkSessionLog(QIODevice &file)
{
    LineReader reader(file);
    std::optional<InputProblem> problem;
    // Blank lines are the saved file's closing CR LF: they may only end it.
    qint64 firstBlank = 0;
    qint64 lines = 0;
    while (const auto line = reader.next(problem)) {
        ++lines;
        const SessionLogLine::Kind kind = SessionLogLine::parse(*line).kind;
        if (kind == SessionLogLine::Kind::Invalid)
            return InputProblem{reader.lineNumber(), QStringLiteral("не журнал сеанса: строка без метки времени "
                                                                    "«чч:мм:сс.ммм» и двух пробелов")};
        if (kind == SessionLogLine::Kind::Blank) {
            if (firstBlank == 0)
                firstBlank = reader.lineNumber();
        } else if (firstBlank > 0) {
            return InputProblem{firstBlank, QStringLiteral("не журнал сеанса: пустая строка внутри журнала")};
        }
    }
    if (problem)
        return problem;
    if (lines == 0)
        return InputProblem{1, QStringLiteral("пустой файл")};
    return std::nullopt;
}

LogDecoder::LogDecoder()
    : m_receive(static_cast<DashboardSink &>(*this))
{
}

bool LogDecoder::isSecret(Control control)
{
    static constexpr Control secrets[] = {Control::LL_SP, Control::LL_SP2, Control::LL_SS21, Control::LL_SS22};
    return std::find(std::begin(secrets), std::end(secrets), control) != std::end(secrets);
}

void LogDecoder::setValue(Control identity, const QString &text, Rgb color)
{
    const QString &control = controlName(identity);
    const QString &shown = isSecret(identity) ? kMask : text;
    if (!hasValue(control) && !m_written.contains(control))
        m_written.append(control);
    RecordingSink::setValue(identity, shown, color);
    if (m_onWrite)
        m_onWrite(control, shown, color);
}

void LogDecoder::decodeFrame(QByteArrayView frame, qint64 number)
{
    ++m_frames;
    m_receive.receive(frame.data(), int(frame.size()));
    clearHistory();
    const ReceivePath::Failure &failure = m_receive.lastFailure();
    if (m_onError && !failure.record.isEmpty())
        m_onError(number, failure.field, failure.record);
}

std::optional<InputProblem> LogDecoder::decodeLog(QIODevice &file,
                                                  const std::function<void(QByteArrayView, qint64)> &onLine)
{
    LineReader reader(file);
    std::optional<InputProblem> problem;
    QByteArray frame;
    while (const auto line = reader.next(problem)) {
        const SessionLogLine::Parsed parsed = SessionLogLine::parse(*line);
        if (parsed.kind == SessionLogLine::Kind::Invalid)
            return InputProblem{reader.lineNumber(), QStringLiteral("не журнал сеанса: строка без метки времени "
                                                                    "«чч:мм:сс.ммм» и двух пробелов")};
        if (parsed.kind != SessionLogLine::Kind::Terminal)
            continue;
        if (onLine)
            onLine(parsed.stamp, reader.lineNumber());
        frame.clear();
        frame.append(parsed.text.data(), parsed.text.size());
        frame.append(kFrameEnd);
        decodeFrame(frame, reader.lineNumber());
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
    return std::nullopt;
}

std::optional<QLocale> localeNamed(const QString &name)
{
    const QLocale locale(name);
    const bool asksForC = name == QLatin1String("C") || name == QLatin1String("POSIX");
    if (locale.language() == QLocale::C && !asksForC)
        return std::nullopt;
    return locale;
}
