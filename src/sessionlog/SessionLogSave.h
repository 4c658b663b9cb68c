#pragma once

#include <QDateTime>
#include <QString>

class QFileDialog;
class QWidget;
class SessionLog;

// SaveActionExecute: proposes unitId-imei-date-time.log in the window's
// dialog SaveDialog1, asks before replacing an existing file, and writes
// the whole session. A failed save is reported in a message box with the
// file name and the system's reason; the log is never changed. Cancel does
// nothing. Returns the path written, empty when nothing was.
QString saveSessionLog(QWidget *window, QFileDialog *saveDialog1, SessionLog &log,
                       const QString &unitId, const QString &imei, const QDateTime &now);
