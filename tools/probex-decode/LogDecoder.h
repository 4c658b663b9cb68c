#pragma once

#include "telemetry/RecordingSink.h"
#include "telemetry/ReceivePath.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// Reads a file line by line, one line (LF included) at a time, never more
// than kMaxLineLength bytes: memory stays the same whatever the file's size.
class LineReader
{
public:
    // No frame the window takes in is longer than 64 KiB; a longer line is
    // not from a session log.
    static constexpr qsizetype kMaxLineLength = 1 << 20;

    explicit LineReader(QIODevice &device);

    // The next line, or nothing at the end of the file; a problem when the
    // line is too long or the read fails.
    std::optional<QByteArrayView> next(std::optional<InputProblem> &problem);
    qint64 lineNumber() const { return m_lineNumber; }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    qint64 m_lineNumber = 0;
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

// Checks that every line is a terminal line, a note line or one of the blank
// lines that close a saved file. Reads the whole file once.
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

    // A checked session log: each terminal line's text plus CR LF as one
    // frame; notes and the closing blank lines are skipped. `onLine` gets the
    // stamp and line number before the line's frame is decoded.
    std::optional<InputProblem> decodeLog(QIODevice &file,
                                          const std::function<void(QByteArrayView, qint64)> &onLine = {});
    // A raw capture, cut into frames at LF as the window's driver cuts them.
    std::optional<InputProblem> decodeRaw(QIODevice &file);

    qint64 frames() const { return m_frames; }
    qint64 bytes() const { return m_receive.receivedTotal(); }
    // Every control a value was written to, in the order of first writes;
    // bounded by the dashboard's controls.
    const QStringList &writtenControls() const { return m_written; }
    // The value controls shown now, with their text and colour.
    bool shows(const QString &control) const { return hasValue(control); }
    QString shownText(const QString &control) const { return text(control); }
    Rgb shownColor(const QString &control) const { return color(control); }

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
    QStringList m_written;
};
