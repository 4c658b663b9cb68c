#pragma once

#include <QFileDialog>

#include <functional>

class QString;
class QWidget;

// The program's own file dialog, named for tests and scripts: never the
// platform's, so a test can answer it; saving takes any file name.
// It opens where the caller's setDirectory says, or else where Qt's own
// dialogs open: the working folder, then the folder the last one was closed in.
QFileDialog *makeFileDialog(QWidget *parent, const QString &objectName, QFileDialog::AcceptMode mode);

// Moves a dialog made by makeFileDialog to the folder it opens in, now
// rather than when it is shown, for a caller that reads its folder first.
void openInStartFolder(QFileDialog *dialog);

// Picking a file type makes its extension the default suffix and gives the
// proposed name that extension. `extensionOf` maps a name filter to its
// extension, empty for a filter that changes nothing.
void followTypeExtension(QFileDialog *dialog, std::function<QString(const QString &filter)> extensionOf);

// The program's own save dialogs (never the platform's, so tests can answer
// them) open wide enough for their file list: every column title whole
// ("Дата изменения" too), at the size the dialog has or larger.
void showWholeColumnTitles(QFileDialog *dialog);
