#pragma once

// A saved session log made of the decode fixture's every record, many
// times over: the input of the per-line allocation counts.

#include <QByteArray>
#include <QFile>
#include <QString>

// `copies` times the fixture's lines, with the one closing CR LF of a saved
// log at the end; empty when the fixture cannot be read.
inline QByteArray repeatedLog(int copies)
{
    QFile fixture(QStringLiteral(PROBEX_TEST_DATA "/decode/all-records.log"));
    if (!fixture.open(QIODevice::ReadOnly))
        return {};
    QByteArray block = fixture.readAll();
    while (block.endsWith("\r\n\r\n"))
        block.chop(2);
    return block.repeated(copies) + "\r\n";
}

// Writes `log` to `path` and leaves `file` open on it for reading.
inline bool openWrittenLog(QFile &file, const QString &path, const QByteArray &log)
{
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size())
        return false;
    file.close();
    return file.open(QIODevice::ReadOnly);
}
