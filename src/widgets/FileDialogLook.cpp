#include "widgets/FileDialogLook.h"

#include <QDir>
#include <QEvent>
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
constexpr const char *kStartFolderProperty = "startFolder";

// Where a dialog opens when its caller names no folder: the working folder
// at first, then the folder the last dialog was closed in.
QString &lastFolder()
{
    static QString folder;
    return folder;
}

QString rootFolder()
{
    return QDir(QDir::rootPath()).absolutePath();
}

// Moves a dialog to its start folder as it opens, if nobody has yet.
class StartFolderOnShow : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                openInStartFolder(dialog);
        }
        return false;
    }
};

} // namespace

QFileDialog *makeFileDialog(QWidget *parent, const QString &objectName, QFileDialog::AcceptMode mode)
{
    // A dialog lists its folder as soon as it is built, and looks up the
    // type of every file there on the window's thread: in a full home folder
    // that is a good part of the program's start, for dialogs nobody opened
    // yet. So it is built in the file system's root (a few folders) and
    // moved to its start folder when it opens.
    const QString start = lastFolder().isEmpty() ? QDir::currentPath() : lastFolder();
    auto *dialog = new QFileDialog(parent, QString(), rootFolder());
    dialog->setProperty(kStartFolderProperty, start);
    dialog->installEventFilter(new StartFolderOnShow(dialog));
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog] { lastFolder() = dialog->directory().absolutePath(); });
    dialog->setObjectName(objectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptSave)
        dialog->setFileMode(QFileDialog::AnyFile);
    return dialog;
}

void openInStartFolder(QFileDialog *dialog)
{
    const QVariant start = dialog->property(kStartFolderProperty);
    if (!start.isValid())
        return;
    dialog->setProperty(kStartFolderProperty, QVariant());
    // A folder the caller has set stands.
    if (dialog->directory().absolutePath() == rootFolder())
        dialog->setDirectory(start.toString());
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
