#include "sessionlog/SessionLogSave.h"

#include "sessionlog/model/LogText.h"
#include "sessionlog/SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void saveSessionLog(QWidget *window, QFileDialog *saveDialog1, SessionLog &log,
                    const QString &unitId, const QString &imei, const QDateTime &now)
{
    if (!saveDialog1)
        return;

    // The overwrite question stays on: replacing a file is the user's call.
    saveDialog1->setOption(QFileDialog::DontUseNativeDialog, true);
    saveDialog1->setOption(QFileDialog::DontConfirmOverwrite, false);
    saveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    saveDialog1->setFileMode(QFileDialog::AnyFile);
    saveDialog1->setNameFilters({});
    saveDialog1->setDefaultSuffix(QString());
    saveDialog1->selectFile(LogText::proposedFileName(unitId, imei, now));

    if (saveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList chosen = saveDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;

    const QString path = chosen.constFirst();
    QString reason;
    if (log.saveTo(path, &reason))
        return;
    // The name and the reason are shown as they stand, never as rich text.
    QMessageBox box(QMessageBox::Critical,
                    QCoreApplication::translate("SessionLog", "Сохранить лог-файл в.."),
                    QCoreApplication::translate("SessionLog", "Не удалось сохранить лог-файл\n%1\n\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
