#pragma once

// Answering the window's modal file dialogs from a test.

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// Types the path into the dialog's name field and presses its accept button,
// so the dialog's own checks (the overwrite question) run. selectFile()
// would leave the field alone while it has the focus.
inline void answerWith(QFileDialog *dialog, const QString &path)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    static_cast<QDialog *>(dialog)->accept(); // virtual: QFileDialog::accept
}
