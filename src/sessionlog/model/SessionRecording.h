#pragma once

#include "core/CheckedFile.h"

#include <QByteArray>
#include <QString>

// The session recorded to a file of the user's as it arrives, so that a
// crash of the window (or of the machine's power, up to the last sync) loses
// at most the last second. The bytes are the saved log's own lines (stamp,
// two blanks, the masked line, CR LF, Windows-1251), exactly as the spool
// takes them; an existing file is appended to, never cut. A failed write ends
// the recording with the system's reason: the session itself goes on.
class SessionRecording
{
public:
    // Opens (or creates) path for appending; false with the reason.
    bool start(const QString &path, QString *error);
    // Syncs to the device and closes the file; false when the sync failed
    // (errorString() says why).
    bool stop();
    bool isOn() const { return m_file.isOpen(); }

    // Appends saved-log bytes; false when the write failed: the recording is
    // then stopped and errorString() holds the reason.
    bool write(const QByteArray &savedBytes);
    // Pushes what was written to the device, if anything was since the last
    // sync; false on failure, as for write.
    bool sync();

    QString path() const { return m_path; }
    // The file's size in bytes, what was there before the start included.
    qint64 size() const { return m_file.size(); }
    QString errorString() const { return m_error; }

private:
    bool fail();

    CheckedAppendFile m_file;
    QString m_path;
    QString m_error;
    bool m_unsynced = false;
};
