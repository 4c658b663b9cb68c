/*
 * Spools bytes to a temporary file: open() makes a unique name and opens it for checked appending,
 * write() gathers bytes and writes each full block, finish() writes the rest and reopens the file
 * for reading. Calls must come in the order open, write, finish, then reader().
 */
#include "TempSpool.h"

#include <QDir>

bool TempSpool::open()
{
    m_name.setFileTemplate(QDir::tempPath() + QStringLiteral("/probex-decode-XXXXXX"));
    if (!m_name.open()) {
        m_error = m_name.errorString();
        return false;
    }
    // Closed at once but kept: the checked writer opens the name itself.
    m_name.close();
    if (!m_file.open(m_name.fileName())) {
        m_error = m_file.errorString();
        return false;
    }
    m_pending.reserve(kBlock);
    return true;
}

bool TempSpool::write(const QByteArray &bytes)
{
    m_pending += bytes;
    m_size += bytes.size();
    // Bytes go to the file only once kBlock have gathered; a 10-byte write after 64 KiB pending
    // writes it all.
    return m_pending.size() < kBlock || writePending();
}

bool TempSpool::writePending()
{
    if (!m_file.write(m_pending)) {
        m_error = m_file.errorString();
        // The pending bytes are dropped on failure as well.
        m_pending.clear();
        return false;
    }
    m_pending.clear();
    return true;
}

bool TempSpool::finish()
{
    if (!m_pending.isEmpty() && !writePending())
        return false;
    m_file.close();
    m_reader.setFileName(m_name.fileName());
    if (!m_reader.open(QIODevice::ReadOnly)) {
        m_error = m_reader.errorString();
        return false;
    }
    return true;
}
