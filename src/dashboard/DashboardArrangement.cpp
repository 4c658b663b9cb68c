/*
 * Arranges the logger page's sections into Panel0's columns and keeps their folded state. The
 * section tables come from DashboardLayout, and the pixel sizes come from DashboardMetrics.
 * Panel0Resize picks a column count from the width. It moves sections through the parking strip
 * only when that count changes, then places each section in each column top to bottom. Folding a
 * section or resizing the viewport re-runs the same column layout. Every height change ends in
 * updateMinimumHeight, so the scroll area always sees the tallest column. The event filter sends
 * each watched widget's resize to its handler.
 */
#include "dashboard/Dashboard.h"

#include "core/StatusColors.h"
#include "dashboard/DashboardMetrics.h"
#include "dashboard/DashboardLayout.h"
#include "dashboard/DashboardTables.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MaskedEdit.h"
#include "widgets/WidgetColours.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

using namespace DashboardMetrics;
using namespace DashboardTables;

namespace {

// The borderless edits are light gray on a white column; on a light gray
// column they would vanish into it, so there they take a white ground.
void contrastEditGrounds(const std::vector<QLineEdit *> &edits, QRgb columnGround)
{
    // Picks the ground that contrasts with the column: white on a light-gray column, and light
    // gray on any other column.
    const QRgb ground = columnGround == StatusColor::clLightGray ? StatusColor::clWhite : StatusColor::clLightGray;
    for (QLineEdit *edit : edits) {
        // Framed edits keep their own ground. Edits already on the chosen ground are left alone,
        // so placing a section twice in the same kind of column changes nothing.
        if (edit->hasFrame() || edit->palette().color(QPalette::Base).rgba() == ground)
            continue;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, QColor::fromRgba(ground));
        edit->setPalette(palette);
    }
}

} // namespace

// ---- layout ----------------------------------------------------------------

void Dashboard::Panel0Resize()
{
    const int clientWidth = m_panel0->contentsRect().width();
    // For example, 800 pixels gives 800 / 250 = 3 columns of 266 pixels. 400 pixels gives 1, which
    // is raised to the minimum of 2, so two columns of 200 pixels.
    const int count = DashboardLayout::columnCount(clientWidth);
    const int width = DashboardLayout::columnWidth(clientWidth, count);
    // m_columnCount starts at -1, so the first resize always places the sections. Later resizes
    // only resize the columns.
    if (count != m_columnCount)
        placeSections(count);

    // The parking strip has zero height, so the sections parked in it are not seen.
    m_parking->setGeometry(0, 0, clientWidth, 0);
    int x = 0;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        // Columns past the count get zero width. Their lists are empty after placement, so they
        // stay blank.
        const int columnWidth = c < count ? width : 0;
        m_columns[c]->setGeometry(x, 0, columnWidth, m_panel0->height());
        x += columnWidth;
        layoutColumn(c);
    }
    // m_columnCount is set only after placeSections has used the old value for the comparison
    // above.
    m_columnCount = count;
    updateMinimumHeight();
}

void Dashboard::updateMinimumHeight()
{
    // The tallest column decides; a section that fills its column counts
    // with room for a few rows of its content.
    int needed = 0;
    // Each column sums 34 pixels per folded section. An open filling section counts its 160-pixel
    // minimum and any other open section counts its size hint. The largest sum becomes Panel0's
    // minimum height.
    for (const auto &list : m_columnSections) {
        int height = 0;
        for (QWidget *panel : list) {
            // Every panel in the column lists is one of m_sections, so the result is not null
            // here.
            const Section *s = sectionFor(panel);
            if (s->folded)
                height += kFoldedSectionHeight;
            else
                height += s->fillsColumn ? kFillingSectionMinimum : panel->sizeHint().height();
        }
        needed = std::max(needed, height);
    }
    m_panel0->setMinimumHeight(needed);
}

void Dashboard::placeSections(int count)
{
    // All eight movable sections go to the parking strip first. A section that no placement lists
    // stays hidden there.
    for (const QString &name : DashboardLayout::movableSections()) {
        if (QWidget *panel = section(name))
            panel->setParent(m_parking);
    }
    for (auto &list : m_columnSections)
        list.clear();
    m_columnSections[0] = {section(QStringLiteral("PanelA1")), section(QStringLiteral("PanelA2"))};
    // PanelA1 and PanelA2 must exist. They are reparented only when they are elsewhere, and show()
    // is called because reparenting in Qt hides a widget.
    for (QWidget *fixed : m_columnSections[0]) {
        if (fixed->parentWidget() != m_columns[0])
            fixed->setParent(m_columns[0]);
        fixed->show();
    }

    const DashboardLayout::Placement &placement = DashboardLayout::placement(count);
    for (int c = 0; c < int(placement.size()); ++c) {
        for (const QString &name : placement[c]) {
            QWidget *panel = section(name);
            if (!panel)
                continue;
            panel->setParent(m_columns[c]);
            // Edit grounds follow the colour of the column the section has just moved into.
            contrastEditGrounds(sectionFor(panel)->edits, m_columns[c]->palette().color(QPalette::Window).rgba());
            panel->show();
            m_columnSections[c].push_back(panel);
        }
    }
}

void Dashboard::layoutColumn(int column)
{
    QWidget *host = m_columns[column];
    const int width = host->width();
    // When another column makes the page taller than the window, a filling
    // section ends at the window's lower edge rather than the page's, so the
    // newest log line and the console stay in sight without scrolling.
    const int visible = m_pageScroll->viewport()->height();
    // A viewport height of 0, as before the window is shown, falls back to the column's own
    // height.
    const int bottom = visible > 0 ? std::min(host->height(), visible) : host->height();
    int y = 0;
    for (QWidget *panel : m_columnSections[column]) {
        const Section *s = sectionFor(panel);
        int height = kFoldedSectionHeight;
        if (!s->folded && s->fillsColumn) {
            // For example, with a 900-pixel column, a 600-pixel window and y = 300: room is 600,
            // and bottom − y = 300 is above 160, so the height is 300 and the section ends at the
            // window's edge. At y = 500 it keeps 160. It is never less than 34.
            const int room = std::max(host->height() - y, kFoldedSectionHeight);
            height = std::min(room, std::max(bottom - y, kFillingSectionMinimum));
        } else if (!s->folded) {
            height = panel->sizeHint().height();
        }
        panel->setGeometry(0, y, width, height);
        y += height;
    }
}

void Dashboard::layoutColumnOf(QWidget *panel)
{
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const auto &list = m_columnSections[c];
        // A parked section appears in no column list, so folding it lays out nothing.
        if (std::find(list.begin(), list.end(), panel) != list.end())
            layoutColumn(c);
    }
}

// ---- sections --------------------------------------------------------------

Dashboard::Section *Dashboard::sectionFor(QWidget *panel)
{
    // A linear search over the ten sections. It returns null for a widget that is not a section's
    // panel.
    for (Section &s : m_sections) {
        if (s.panel == panel)
            return &s;
    }
    return nullptr;
}

const Dashboard::Section *Dashboard::sectionFor(QWidget *panel) const
{
    // Shares the single search with the non-const overload. The cast only drops const from this.
    return const_cast<Dashboard *>(this)->sectionFor(panel);
}

QWidget *Dashboard::section(const QString &name) const
{
    for (const Section &s : m_sections) {
        // Returns the first section whose object name matches, or null for an unknown name.
        if (s.panel->objectName() == name)
            return s.panel;
    }
    return nullptr;
}

bool Dashboard::isSectionFolded(QWidget *panel) const
{
    const Section *s = sectionFor(panel);
    return s && s->folded;
}

void Dashboard::setSectionFolded(QWidget *panel, bool folded)
{
    Section *s = sectionFor(panel);
    // Widgets that are not sections are ignored.
    if (!s)
        return;
    s->folded = folded;
    // The folded bottom margin is 34 − 4 − 28 = 2 pixels, which completes the 34-pixel height.
    s->content->setVisible(!folded);
    // Title bar plus the top border and half the bottom one: 34 pixels.
    s->layout->setContentsMargins(kSectionBorder, kSectionBorder, kSectionBorder,
                                  folded ? kFoldedSectionHeight - kSectionBorder - kTitleBarHeight : kSectionBorder);
    s->foldButton->setToolTip(folded ? kHintShow : kHintHide);
    s->foldButton->setIcon(QIcon(folded ? m_foldedPicture : m_openPicture));
    // A folded or unfolded section changes its column's heights, so the column and the minimum
    // page height are recomputed.
    layoutColumnOf(panel);
    updateMinimumHeight();
}

void Dashboard::toggleSection(QWidget *panel)
{
    setSectionFolded(panel, !isSectionFolded(panel));
}

// ---- connection title and fuel-level rows ----------------------------------

void Dashboard::insertPortButton(QWidget *portPanel)
{
    if (!portPanel)
        return;
    // Each button goes in just before the stop gap, so it lands right of those inserted earlier. A
    // null panel is ignored.
    m_portButtonLayout->insertWidget(m_portButtonLayout->indexOf(m_stopGap), portPanel);
}

void Dashboard::Panel289Resize()
{
    // The full title is kept in the label's tool tip. The shown text is chosen again from the
    // label's width on each resize.
    m_connectionTitle->setText(
        DashboardLayout::connectionTitle(m_connectionTitle->width(), m_connectionTitle->toolTip()));
}

void Dashboard::fuelLevelRowResize(QWidget *row)
{
    // Only rows registered in m_fuelRows are laid out; any other widget returns here.
    auto it = std::find_if(m_fuelRows.begin(), m_fuelRows.end(), [row](const FuelRow &f) { return f.row == row; });
    if (it == m_fuelRows.end())
        return;
    const DashboardLayout::FuelRowColumns c = DashboardLayout::fuelRowColumns(row->width());
    // The column-title row, the one with a rule, keeps its text to 16 pixels and draws the 2-pixel
    // rule at y = 17. A value row's cells fill its whole height.
    const int textHeight = it->line ? kFuelTitleHeight : row->height();
    it->cells[0]->setGeometry(c.captionX, 0, c.captionWidth, textHeight);
    it->cells[1]->setGeometry(c.levelX, 0, c.levelWidth, textHeight);
    it->cells[2]->setGeometry(c.frequencyX, 0, c.frequencyWidth, textHeight);
    it->cells[3]->setGeometry(c.temperatureX, 0, c.temperatureWidth, textHeight);
    if (it->line) {
        it->line->setGeometry(0, kFuelTitleHeight + 1, c.temperatureX + c.temperatureWidth, 2);
        // The temperature heading is chosen again from the cell's new width.
        it->cells[3]->setText(DashboardLayout::temperatureTitle(c.temperatureWidth));
    }
}

bool Dashboard::eventFilter(QObject *watched, QEvent *event)
{
    // Only resize events are handled. Every event, resize included, is passed on to the base
    // filter and is not consumed.
    if (event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    if (watched == m_panel0) {
        Panel0Resize();
    } else if (watched == m_pageScroll->viewport()) {
        // The page keeps its height while the window shrinks below it.
        for (int c = 0; c < int(m_columns.size()); ++c)
            layoutColumn(c);
    } else if (watched == m_connectionTitle) {
        Panel289Resize();
    } else if (watched == m_sensorArea) {
        scbCDatResize();
    } else if (auto *widget = qobject_cast<QWidget *>(watched)) {
        // Any other watched widget is tried as a fuel-level row; widgets that are not such rows
        // are ignored there.
        fuelLevelRowResize(widget);
    }
    return QObject::eventFilter(watched, event);
}
