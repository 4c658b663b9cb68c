#pragma once

#include <QDateTime>
#include <QString>

class QFileDialog;
class QWidget;
class SessionLogSaver;

// SaveActionExecute: proposes unitId-imei-date-time.log in the window's
// dialog SaveDialog1, asks before replacing an existing file, and starts
// writing the whole session in the background (startSessionLogSave). Cancel
// does nothing. Returns the path being written, empty when no save started.
QString saveSessionLog(QWidget *window, QFileDialog *saveDialog1, SessionLogSaver &saver,
                       const QString &unitId, const QString &imei, const QDateTime &now);

// Starts saving the session to `path` without a dialog. A save that fails
// is reported in a message box over `window` with the file name and the
// system's reason; the log is never changed. False when a save already runs.
bool startSessionLogSave(QWidget *window, SessionLogSaver &saver, const QString &path);
