/*
 * Offers recorded values in a popup list that the search field filters as it is typed. setChoices
 * sorts the given choices once, by group order and then by caption, and keeps them. rebuild
 * redraws the tree from that stored list whenever the search text changes, opening a new bold
 * header row each time the group order changes between neighbours. A value row is taken by
 * activation, by choose, or by Enter in the search field, which takes the first enabled value row.
 * take hides the popup and emits chosen with the row's stored name and caption. Rows already on
 * the plot stay listed but disabled, so none of these paths can take them.
 */
#include "trends/TrendSeriesPicker.h"

#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Item data roles that hold the series name and caption on each value row, so take and choose read
// these back instead of the shown text; header and placeholder rows carry no name.
constexpr int kNameRole = Qt::UserRole;
constexpr int kCaptionRole = Qt::UserRole + 1;

} // namespace

// Qt::Popup makes the frame a top-level popup that closes itself when the user clicks outside it.
TrendSeriesPicker::TrendSeriesPicker(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("TrendAddPicker"));
    setFrameShape(QFrame::StyledPanel);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("TrendAddSearch"));
    m_search->setPlaceholderText(QStringLiteral("Поиск значения"));
    m_search->setClearButtonEnabled(true);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("TrendAddList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(1);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    resize(320, 420);

    // Every change of the search text rebuilds the whole list from m_choices; nothing is kept from
    // the previous filter.
    connect(m_search, &QLineEdit::textChanged, this, &TrendSeriesPicker::rebuild);
    // itemActivated comes from a double click or Enter on the list; take ignores header rows,
    // placeholder rows and disabled rows.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { take(item); });
    // Down from the search field goes to the list; Enter takes the first match.
    m_search->installEventFilter(this);
}

void TrendSeriesPicker::setChoices(std::vector<TrendChoice> choices)
{
    // Comparison is case-insensitive and numeric under the Russian locale, so a caption ending in
    // 2 sorts before one ending in 10 instead of after it.
    QCollator collator(QLocale(QLocale::Russian));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Group order decides first, so each group's members end up next to each other, which rebuild
    // relies on to open one header per group; the stable sort keeps the caller's order for
    // captions the collator calls equal.
    std::stable_sort(choices.begin(), choices.end(), [&](const TrendChoice &a, const TrendChoice &b) {
        if (a.group.order != b.group.order)
            return a.group.order < b.group.order;
        return collator.compare(a.caption, b.caption) < 0;
    });
    m_choices = std::move(choices);
    rebuild();
}

void TrendSeriesPicker::rebuild()
{
    m_list->clear();
    const QString wanted = m_search->text().trimmed();
    QTreeWidgetItem *group = nullptr;
    // With no group yet, the first choice that passes the filters always opens a header.
    int groupOrder = -1;
    QFont bold = m_list->font();
    bold.setBold(true);
    for (const TrendChoice &choice : m_choices) {
        // A negative order keeps the value out of the list whatever the search says.
        if (choice.group.order < 0)
            continue;
        // A match on the group title keeps every member of that group, so typing a section's title
        // lists the whole section.
        if (!wanted.isEmpty() && !choice.caption.contains(wanted, Qt::CaseInsensitive)
            && !choice.group.title.contains(wanted, Qt::CaseInsensitive))
            continue;
        // Choices arrive sorted by order, so a change of order between neighbours starts a new
        // header.
        if (!group || choice.group.order != groupOrder) {
            group = new QTreeWidgetItem(m_list, {choice.group.title});
            // The header is enabled but not selectable; firstOffered skips it by its lack of a
            // parent, and take refuses it because it has no name.
            group->setFlags(Qt::ItemIsEnabled);
            group->setFont(0, bold);
            group->setExpanded(true);
            groupOrder = choice.group.order;
        }
        auto *item = new QTreeWidgetItem(group, {choice.caption});
        item->setData(0, kNameRole, choice.name);
        item->setData(0, kCaptionRole, choice.caption);
        // A value already on the plot gets a tooltip and, below, no flags at all, which disables
        // it for activation, choose and Enter alike.
        item->setToolTip(0, choice.shown ? QStringLiteral("Уже на графике") : QString());
        if (choice.shown)
            item->setFlags(Qt::NoItemFlags);
    }
    m_list->expandAll();
    // When nothing passed the filters, one disabled row explains why: no recorded values at all,
    // or none matching the search. It has no children, so listedNames adds nothing for it.
    if (m_list->topLevelItemCount() == 0) {
        auto *none = new QTreeWidgetItem(m_list, {m_choices.empty() ? QStringLiteral("Значений пока нет")
                                                                     : QStringLiteral("Ничего не найдено")});
        none->setFlags(Qt::NoItemFlags);
    }
}

// Includes disabled rows of values already on the plot, since only the name role of each group's
// children is read.
QStringList TrendSeriesPicker::listedNames() const
{
    QStringList names;
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            names.append(group->child(i)->data(0, kNameRole).toString());
    }
    return names;
}

void TrendSeriesPicker::setSearch(const QString &text)
{
    m_search->setText(text);
}

// Takes only an enabled row with exactly that name; returns false for a value that is shown
// already, filtered out or unknown.
bool TrendSeriesPicker::choose(const QString &name)
{
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            QTreeWidgetItem *item = group->child(i);
            if (item->data(0, kNameRole).toString() == name && item->flags().testFlag(Qt::ItemIsEnabled)) {
                take(item);
                return true;
            }
        }
    }
    return false;
}

// If the search held text, clearing it rebuilds the list through textChanged, so the popup opens
// on every choice.
void TrendSeriesPicker::popup(const QPoint &at)
{
    m_search->clear();
    move(at);
    show();
    m_search->setFocus();
}

void TrendSeriesPicker::take(QTreeWidgetItem *item)
{
    // Guards every way in: a null item from firstOffered, a disabled row, and a header or
    // placeholder that has no name.
    if (!item || !item->flags().testFlag(Qt::ItemIsEnabled) || item->data(0, kNameRole).toString().isEmpty())
        return;
    const QString name = item->data(0, kNameRole).toString();
    const QString caption = item->data(0, kCaptionRole).toString();
    // Hidden before the signal, so a receiver of chosen finds the popup already closed.
    hide();
    emit chosen(name, caption);
}

bool TrendSeriesPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The first enabled row that has a parent, in tree order; header rows are enabled too,
        // hence the parent test.
        auto firstOffered = [this]() -> QTreeWidgetItem * {
            for (QTreeWidgetItemIterator it(m_list); *it; ++it) {
                if ((*it)->parent() && (*it)->flags().testFlag(Qt::ItemIsEnabled))
                    return *it;
            }
            return nullptr;
        };
        if (key == Qt::Key_Down) {
            if (QTreeWidgetItem *first = firstOffered()) {
                m_list->setCurrentItem(first);
                m_list->setFocus();
            }
            // Down is swallowed even when nothing can be offered.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter with no enabled match does nothing but is still swallowed.
            take(firstOffered());
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
