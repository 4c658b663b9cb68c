/*
 * Keeps, for this run only, one folder per kind of export in a hash made on first use. remember
 * stores the folder of a written file, and lastUsed reads it back, falling back to the documents
 * folder when none is stored or it is no longer a folder. writableOr and documentsFolder give the
 * fallbacks for dialogs with a fixed start folder.
 */
#include "core/StartFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace {

QHash<QString, QString> &lastFolders()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

namespace StartFolders {

bool isSystemFolder(const QString &folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder)
    return false;
#else
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (const char *root : {"/usr", "/opt"}) {
        const QString prefix = QLatin1String(root);
        // The '/' after the prefix keeps "/usrdata" or "/optional" out, while "/usr" itself and
        // "/usr/share" match; the path was made absolute and cleaned first, so "/usr/share/../lib"
        // counts as "/usr/lib".
        if (clean == prefix || clean.startsWith(prefix + QLatin1Char('/')))
            return true;
    }
    return false;
#endif
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString writableOr(const QString &folder)
{
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.isDir() && info.isWritable() && !isSystemFolder(folder))
        return folder;
    return documentsFolder();
}

QString lastUsed(const QString &kind)
{
    const QString folder = lastFolders().value(kind);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : documentsFolder();
}

void remember(const QString &kind, const QString &filePath)
{
    // Only the file's folder is kept; a later file of the same kind replaces it.
    lastFolders().insert(kind, QFileInfo(filePath).absolutePath());
}

void forgetAll()
{
    lastFolders().clear();
}

} // namespace StartFolders
