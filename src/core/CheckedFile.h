#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// Every file the program writes goes through here, so that "written" always
// means every byte reached the disk. Qt 6.4's QSaveFile::commit() can report
// success after its last buffered write failed (a full disk), leaving a file
// cut short or empty; this writer checks each write itself.
//
// A CheckedFile writes into a temporary file beside the target, flushes it to
// the device and only then renames it over the target: a failure at any step
// leaves the old file exactly as it was, and errorString() holds the system's
// reason in the user's language ("Нет места на устройстве").
//
// One CheckedFile belongs to one thread at a time; different files may be
// written from different threads at once (a save in the background while the
// window records): nothing here is shared between instances.
class CheckedFile
{
public:
    explicit CheckedFile(const QString &path);
    ~CheckedFile(); // drops the temporary file unless committed
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // Flushes to the device and renames over the target.
    bool commit();
    // Gives up: the target stays as it was.
    void cancel();

    QString errorString() const { return m_error; }
    QString path() const { return m_path; }

    // The whole file in one call.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error);

private:
    bool fail(int errnum);

    QString m_path;
    QString m_tempPath;
    QString m_error;
    int m_fd = -1;
    bool m_failed = false;
};

// Appends to a file that is kept open (a recording): each write is checked and
// reaches the file at once, so a crash loses nothing that was written.
class CheckedAppendFile
{
public:
    CheckedAppendFile() = default;
    ~CheckedAppendFile() { close(); }
    CheckedAppendFile(const CheckedAppendFile &) = delete;
    CheckedAppendFile &operator=(const CheckedAppendFile &) = delete;

    bool open(const QString &path); // creates the file or appends to it
    bool write(const QByteArray &bytes);
    bool sync(); // to the device
    void close();
    bool isOpen() const { return m_fd >= 0; }
    qint64 size() const { return m_size; }
    QString errorString() const { return m_error; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
    QString m_error;
};

namespace SystemError {
// The system's text for an errno value, in Russian for the reasons a save
// meets in practice, else as the C library words it.
QString text(int errnum);
}

// Writes to an already open stream (standard output of a command-line tool)
// and tells whether every byte got there, with the reason when not.
bool writeStream(std::FILE *stream, const QByteArray &bytes, QString *error);
bool flushStream(std::FILE *stream, QString *error);
