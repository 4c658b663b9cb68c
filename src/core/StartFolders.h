#pragma once

#include <QString>

// Where the save dialogs start.
//
// The session log's and the calibration table's dialogs start in a fixed
// folder each time (the platform's default, the program's folder); one that
// cannot take the file, or a system folder (anything under /usr or /opt,
// where a file written as root would land among the installed ones), gives
// way to the documents folder.
//
// Every other export starts where the last file of its kind went in this
// run, else in the documents folder.
namespace StartFolders {

// Under /usr or /opt (the folder itself or below it); never on Windows.
bool isSystemFolder(const QString &folder);
// The folder itself when a file can be written there and it is no system
// folder; else the documents folder (the home folder without one).
QString writableOr(const QString &folder);
QString documentsFolder();

// The folder the last file of this kind went to in this run, else the
// documents folder.
QString lastUsed(const QString &kind);
// A file of this kind was written at this path.
void remember(const QString &kind, const QString &filePath);
// Forgets every kind (tests).
void forgetAll();

} // namespace StartFolders
