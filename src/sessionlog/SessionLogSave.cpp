#include "sessionlog/SessionLogSave.h"

#include "core/StartFolders.h"
#include "sessionlog/model/LogText.h"
#include "sessionlog/SessionLogSaver.h"
#include "widgets/FileDialogLook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {

// The name and the reason are shown as they stand, never as rich text. Not
// modal to the application: the save ends while the technician works on.
void showSaveFailure(QWidget *window, const QString &path, const QString &reason)
{
    auto *box = new QMessageBox(QMessageBox::Critical,
                                QCoreApplication::translate("SessionLog", "Сохранить лог-файл в.."),
                                QCoreApplication::translate("SessionLog", "Не удалось сохранить лог-файл\n%1\n\n%2")
                                    .arg(QDir::toNativeSeparators(path), reason),
                                QMessageBox::Ok, window);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

bool startSessionLogSave(QWidget *window, SessionLogSaver &saver, const QString &path)
{
    if (!saver.start(path))
        return false;
    QPointer<QWidget> owner = window;
    QObject::connect(
        &saver, &SessionLogSaver::finished, window,
        [owner](const SessionLogSaver::Result &result) {
            if (owner && !result.written && !result.cancelled)
                showSaveFailure(owner, result.path, result.error);
        },
        Qt::SingleShotConnection);
    return true;
}

QString saveSessionLog(QWidget *window, QFileDialog *saveDialog1, SessionLogSaver &saver,
                       const QString &unitId, const QString &imei, const QDateTime &now)
{
    if (!saveDialog1)
        return QString();

    // The overwrite question stays on: replacing a file is the user's call.
    saveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    saveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    saveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog1->setFileMode(QFileDialog::AnyFile);
    // No filter: every file is offered, and the type list says so rather
    // than standing empty.
    saveDialog1->setNameFilters({QCoreApplication::translate("SessionLog", "Все файлы (*)")});
    saveDialog1->setDefaultSuffix(QString());
    // The platform's default folder stays, unless no file can go there or it
    // is a system folder (the program started from /usr/bin as root).
    openInStartFolder(saveDialog1);
    const QString start = saveDialog1->directory().absolutePath();
    if (StartFolders::writableOr(start) != start)
        saveDialog1->setDirectory(StartFolders::documentsFolder());
    saveDialog1->selectFile(LogText::proposedFileName(unitId, imei, now));

    if (saveDialog1->exec() != QDialog::Accepted)
        return QString();
    const QStringList chosen = saveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return QString();

    const QString path = chosen.constFirst();
    return startSessionLogSave(window, saver, path) ? path : QString();
}
