/*
 * Keeps one append file open between start and stop; write marks data as unsynced, sync flushes
 * only when something is pending, and fail records the file's reason and closes it, so isOn turns
 * false.
 */
#include "sessionlog/model/SessionRecording.h"

bool SessionRecording::start(const QString &path, QString *error)
{
    stop();
    m_error.clear();
    if (!m_file.open(path)) {
        m_error = m_file.errorString();
        if (error)
            *error = m_error;
        return false;
    }
    m_path = path;
    return true;
}

bool SessionRecording::stop()
{
    if (!m_file.isOpen())
        return true;
    const bool synced = sync();
    m_file.close();
    return synced;
}

bool SessionRecording::write(const QByteArray &savedBytes)
{
    if (!m_file.isOpen() || savedBytes.isEmpty())
        return m_file.isOpen();
    if (!m_file.write(savedBytes))
        return fail();
    m_unsynced = true;
    return true;
}

bool SessionRecording::sync()
{
    if (!m_file.isOpen() || !m_unsynced)
        return true;
    // The flag is cleared first, so a failed sync is not retried on the next call.
    m_unsynced = false;
    return m_file.sync() || fail();
}

bool SessionRecording::fail()
{
    m_error = m_file.errorString();
    m_file.close();
    return false;
}
