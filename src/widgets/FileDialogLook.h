#pragma once

class QFileDialog;

// The program's own save dialogs (never the platform's, so tests can answer
// them) open wide enough for their file list: every column title whole
// ("Дата изменения" too), at the size the dialog has or larger.
void showWholeColumnTitles(QFileDialog *dialog);
