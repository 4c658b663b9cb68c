/*
 * place stores the path and target only after the link is created, so the destructor touches
 * nothing when placing failed or never happened.
 */
#include "DeviceLink.h"

#include <QFile>
#include <QFileInfo>

bool DeviceLink::place(const QString &path, const QString &target, QString *error)
{
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        QFile::remove(path);
    } else if (existing.exists()) {
        *error = QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(path);
        return false;
    }
    if (!QFile::link(target, path)) {
        *error = QStringLiteral("не удаётся создать символьную ссылку %1").arg(path);
        return false;
    }
    m_path = path;
    m_target = target;
    return true;
}

DeviceLink::~DeviceLink()
{
    // symLinkTarget gives an absolute path, so the stored target is made absolute before
    // comparing, and a relative target still matches.
    if (!m_path.isEmpty() && QFileInfo(m_path).symLinkTarget() == QFileInfo(m_target).absoluteFilePath())
        QFile::remove(m_path);
}
