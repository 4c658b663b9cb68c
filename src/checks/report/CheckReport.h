#pragma once

#include "checks/Checks.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class CheckBoard;

// The report a technician hands to the fleet's owner: the identity, the PC's
// date and time, the verdict, every check with its reason and evidence line,
// every dashboard value by section with its colour, the calibration columns
// that have rows, and the last log lines. Every text from the terminal is
// escaped; secrets are masked as in the log.
namespace CheckReport {

struct CalibrationColumn
{
    QString title;
    QStringList header;
    QList<QStringList> rows;
};

struct Input
{
    const CheckBoard *board = nullptr;
    QList<Checks::Result> checks;
    QDateTime pcTime;
    QString source; // the saved log the report was made from; empty in the window
    QList<CalibrationColumn> calibration;
    // Further lines for a "Команды" section (the commands sent in the
    // session); no section when empty.
    QStringList commands;
};

enum class Format { Html, Pdf };

// The format a file name asks for: ".pdf" (any case) is PDF, else HTML.
Format formatOf(const QString &path);

// One self-contained HTML file: styles inline, no script, no external
// resource.
QString html(const Input &input);
// A4, through Qt's own PDF writer (QtGui; no widgets).
QByteArray pdf(const Input &input);

// The file's bytes from the report's HTML. Safe on a worker thread: the
// board is read only by html(), on its own thread, and a PDF is laid out in
// a document and a writer that this call makes and owns.
QByteArray fileBytes(const QString &html, Format format);

// Writes the report in the format of the path's suffix through the checked
// writer; false with the system's reason in *error.
bool write(const QString &path, const Input &input, QString *error);

// Named like the saved log: unit ID, IMEI, the date and time, with the safe
// name rules, and ".html" or ".pdf".
QString proposedFileName(const QString &unitId, const QString &imei, const QDateTime &now, Format format);

} // namespace CheckReport
