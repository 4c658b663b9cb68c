#pragma once

#include "telemetry/RecordingSink.h"
#include "telemetry/ReceivePath.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QFile;
class QIODevice;

// Why a file is refused: the first bad line (0 when the whole file is at
// fault: missing, unreadable, empty) and what is wrong with it.
struct InputProblem
{
    qint64 line = 0;
    QString reason;

    // "FILE:LINE: reason", or "FILE: reason" without a line.
    QString message(const QString &file) const;
};

// Reads a file line by line in large blocks, never holding a line longer
// than kMaxLineLength bytes: memory stays the same whatever the file's size.
// A line is a view into the reader's buffer, valid until the next call.
class LineReader
{
public:
    // No frame the window takes in is longer than 64 KiB; a longer line is
    // not from a session log.
    static constexpr qsizetype kMaxLineLength = 1 << 20;
    // What one read asks the device for: few system calls, little memory.
    static constexpr qsizetype kBlock = 256 * 1024;

    explicit LineReader(QIODevice &device);

    // The next line (LF included, when it has one), or nothing at the end of
    // the file; a problem when the line is too long or the read fails.
    std::optional<QByteArrayView> next(std::optional<InputProblem> &problem);
    qint64 lineNumber() const { return m_lineNumber; }

private:
    // Moves what is left to the front and reads after it; false on a failed read.
    bool fill();

    QIODevice &m_device;
    QByteArray m_buffer;
    qsizetype m_begin = 0; // the first byte not handed out yet
    qsizetype m_end = 0;   // the end of what was read
    bool m_atEnd = false;
    qint64 m_lineNumber = 0;
};

// The terminal lines of a session log, each checked as it is read: every line
// must be a terminal line, a note line or one of the blank lines that close a
// saved file. Notes and the closing blank lines are passed over. One reading
// of the file both checks and delivers, so a caller that prints only at the
// end (the summary, the checks) reads it once.
class SessionLogFrames
{
public:
    explicit SessionLogFrames(QIODevice &device) : m_reader(device) {}

    // The next terminal line; false at the end or at the first problem
    // (then `problem` says why). The views stay valid until the next call.
    bool next(std::optional<InputProblem> &problem);
    // The line's stamp, "hh:mm:ss.zzz".
    QByteArrayView stamp() const { return m_stamp; }
    // The stamp's time of day in milliseconds.
    int stampMilliseconds() const { return m_stampMilliseconds; }
    // The line's text plus CR LF: the frame as the terminal sent it.
    QByteArrayView frame() const { return m_frame; }
    qint64 lineNumber() const { return m_reader.lineNumber(); }
    // Lines read so far, of every kind.
    qint64 lines() const { return m_reader.lineNumber(); }

private:
    LineReader m_reader;
    QByteArrayView m_stamp;
    int m_stampMilliseconds = 0;
    QByteArrayView m_frame;
    // The frame of a line that ends in a bare LF (or none): its text plus
    // CR LF, put together here. Keeps its capacity from line to line.
    QByteArray m_built;
    qint64 m_firstBlank = 0;
};

// Opens a file, a FIFO or "-" (standard input) for reading, refusing a
// missing or unreadable one, an empty file and a device that never ends (in
// --raw mode, where no stamped line tells a capture from noise).
std::optional<InputProblem> openInput(QFile &file, const QString &path, bool raw);

// The locale a --locale name stands for; none for a name Qt does not know
// (QLocale falls back to C for those, which only "C" and "POSIX" ask for).
std::optional<QLocale> localeNamed(const QString &name);

// A session log shows a stamped line (terminal or note) early: the first
// kHeadSize bytes must hold one, so an endless device (/dev/zero,
// /dev/urandom) or a large file of something else is refused after one look.
constexpr qsizetype kHeadSize = 64 * 1024;
// Reads up to kHeadSize bytes from the start; less only at the end of input.
std::optional<InputProblem> readHead(QIODevice &file, QByteArray &head);
// `complete` when the head is the whole input: a short file is judged line
// by line by checkSessionLog instead.
std::optional<InputProblem> checkHead(const QByteArray &head, bool complete);

// Checks the whole file as SessionLogFrames does, reading it once.
std::optional<InputProblem> checkSessionLog(QIODevice &file);

// The window's receive path over a recording dashboard that forgets its
// history after each frame, so only the state shown stays: bounded by the
// number of controls.
class LogDecoder : private RecordingSink
{
public:
    // control, text, colour of one value write, as it happens.
    using WriteHandler = std::function<void(const QString &, const QString &, Rgb)>;
    // frame number (log line or raw frame), field, record of a conversion error.
    using ErrorHandler = std::function<void(qint64, const QString &, const QString &)>;

    LogDecoder();

    void onWrite(WriteHandler handler) { m_onWrite = std::move(handler); }
    void onError(ErrorHandler handler) { m_onError = std::move(handler); }

    // One frame as the terminal sent it; `number` names it in error reports.
    void decodeFrame(QByteArrayView frame, qint64 number);

    // A session log, checked as it is decoded (SessionLogFrames): each
    // terminal line's text plus CR LF as one frame. `onLine` gets the stamp
    // and line number before the line's frame is decoded. At a problem what
    // was decoded before it stays; the caller decides what to show.
    std::optional<InputProblem> decodeLog(QIODevice &file,
                                          const std::function<void(QByteArrayView, qint64)> &onLine = {});
    // A raw capture, cut into frames at LF as the window's driver cuts them.
    std::optional<InputProblem> decodeRaw(QIODevice &file);

    qint64 frames() const { return m_frames; }
    qint64 bytes() const { return m_receive.receivedTotal(); }
    // Every control a value was written to, in the order of first writes;
    // bounded by the dashboard's controls.
    const std::vector<Control> &writtenControls() const { return m_written; }
    // The value controls shown now, with their text and colour.
    bool shows(Control control) const { return hasValue(control); }
    const QString &shownText(Control control) const { return text(control); }
    Rgb shownColor(Control control) const { return color(control); }

    // The SIM PINs and GPRS passwords: reported as the session log shows
    // them, never in the clear.
    static bool isSecret(Control control);
    static const QString kMask;

private:
    void setValue(Control control, const QString &text, Rgb color) override;

    ReceivePath m_receive;
    WriteHandler m_onWrite;
    ErrorHandler m_onError;
    qint64 m_frames = 0;
    std::vector<Control> m_written;
    std::array<bool, kControlCount> m_everWritten {};
};
