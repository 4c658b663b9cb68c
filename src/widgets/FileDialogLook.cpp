#include "widgets/FileDialogLook.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

namespace {

constexpr int kMinimumWidth = 760;
constexpr int kMinimumHeight = 460;

} // namespace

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
