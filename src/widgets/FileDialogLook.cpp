#include "widgets/FileDialogLook.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

namespace {

constexpr int kMinimumWidth = 760;
constexpr int kMinimumHeight = 460;

} // namespace

QFileDialog *makeFileDialog(QWidget *parent, const QString &objectName, QFileDialog::AcceptMode mode)
{
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(objectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave)
        dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

void followTypeExtension(QFileDialog *dialog, std::function<QString(const QString &filter)> extensionOf)
{
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog, extensionOf = std::move(extensionOf)](const QString &filter) {
                         const QString extension = extensionOf(filter);
                         if (extension.isEmpty())
                             return;
                         dialog->setDefaultSuffix(extension);
                         auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                         if (!nameEdit || nameEdit->text().isEmpty())
                             return;
                         nameEdit->setText(QFileInfo(nameEdit->text()).completeBaseName() + QLatin1Char('.')
                                           + extension);
                     });
}

void showWholeColumnTitles(QFileDialog *dialog)
{
    if (!dialog)
        return;
    dialog->resize(qMax(dialog->width(), kMinimumWidth), qMax(dialog->height(), kMinimumHeight));
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!tree || !tree->model())
        return;
    QHeaderView *header = tree->header();
    const QFontMetrics metrics(header->font());
    // The title, the sort arrow beside it and the section's own margins.
    const int extra = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
        + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 8;
    for (int section = 0; section < header->count(); ++section) {
        const QString title = tree->model()->headerData(section, Qt::Horizontal).toString();
        const int wanted = metrics.horizontalAdvance(title) + extra;
        if (header->sectionSize(section) < wanted)
            header->resizeSection(section, wanted);
    }
}
