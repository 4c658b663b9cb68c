#pragma once

#include "core/CheckedFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

// A temporary file that is written in full or reported as failed: each write
// goes through the checked writer, so a full temporary folder stops the tool
// with the system's reason instead of silently losing what it was to report.
// Writes are gathered into blocks of kBlock bytes; read back with reader().
class TempSpool
{
public:
    static constexpr qsizetype kBlock = 64 * 1024;

    // Creates the file in the temporary folder (TMPDIR).
    bool open();
    bool write(const QByteArray &bytes);
    // Everything written reaches the file; then it can be read from the start.
    bool finish();
    QFile &reader() { return m_reader; }
    qint64 size() const { return m_size; }
    QString errorString() const { return m_error; }

private:
    bool writePending();

    QTemporaryFile m_name; // owns the file's name and removes the file at the end
    CheckedAppendFile m_file;
    QFile m_reader;
    QByteArray m_pending;
    qint64 m_size = 0;
    QString m_error;
};
