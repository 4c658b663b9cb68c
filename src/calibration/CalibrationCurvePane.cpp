/*
 * Builds and updates the column's curve pane, which sits over the bottom of the row area.
 * buildCurvePane makes the curve view, the toggle, the spread label and the X/Y export button
 * once, wires them to the column, and watches the row area so the pane can be re-placed; showCurve
 * then switches the view and the toggle's arrow. refreshCurve walks the rows, numbering only the
 * shown ones as curve rows, and has showRowWarning add, update or hide each row's warning icon and
 * tooltip from m_curve. refreshSpread rebuilds the spread label and the tooltips from the settle
 * watch and from the name of the file the table came from.
 */
#include "calibration/CalibrationColumn.h"

#include "calibration/CalibrationCurveView.h"
#include "core/StatusColors.h"
#include "widgets/TMyPanel.h"
#include "widgets/WidgetColours.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// The column's curve pane: the curve of the shown rows with the bar under it
// (the toggle, the live reading's spread, the X/Y export), and the warnings
// the curve finds, shown on the rows themselves.

namespace {

constexpr int kWarningIconSize = 14;

} // namespace

QString CalibrationColumn::spreadText() const
{
    // Empty while the entry line is disabled or no clock has been set, because the spread is
    // measured against the current time.
    if (!m_entryLine->isEnabled() || !m_clock)
        return QString();
    return m_settle.spreadText(m_clock());
}

void CalibrationColumn::refreshSpread()
{
    const QString spread = spreadText();
    // The short form uses the same condition as spreadText(), so the label and the tooltips always
    // agree on whether there is a spread at all.
    const QString brief = m_entryLine->isEnabled() && m_clock ? m_settle.spreadShortText(m_clock()) : QString();
    QString text = brief;
    // A table loaded from a file is marked in the label: with a brief text B the label reads "из
    // файла · B", and with no brief text only "из файла".
    if (!m_loadedFrom.isEmpty())
        text = QStringLiteral("из файла") + (brief.isEmpty() ? QString() : QStringLiteral(" · ") + brief);
    // Set only when the text differs, which spares a relayout and repaint when nothing changed.
    if (m_spreadLabel->text() != text)
        m_spreadLabel->setText(text);
    QString tip = spread;
    if (!m_loadedFrom.isEmpty())
        tip = QStringLiteral("Загружено из файла %1").arg(m_loadedFrom) + (spread.isEmpty() ? QString() : QLatin1Char('\n') + spread);
    tip = plainTip(tip);
    if (m_spreadLabel->toolTip() != tip)
        m_spreadLabel->setToolTip(tip);
    // The entry line's tooltip carries only the spread, without the file note.
    if (m_entryLine->toolTip() != spread)
        m_entryLine->setToolTip(spread);
}

void CalibrationColumn::buildCurvePane()
{
    // The pane stands in the row area's bottom margin: the rows keep their
    // place and width, only fewer of them show at once, and the heading,
    // the row area and the comment bar stay where they are.
    m_curvePane = new QWidget(m_rowArea);
    m_curvePane->setObjectName(name("panCurve"));
    fillBackground(m_curvePane, StatusColor::clWhite);
    auto *layout = new QVBoxLayout(m_curvePane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The view reads m_curve through a pointer on every paint, so m_curve must outlive the view;
    // it starts hidden, so at first only the bar shows.
    m_curveView = new CalibrationCurveView(&m_curve, m_curvePane);
    m_curveView->setObjectName(name("curve"));
    m_curveView->hide();
    layout->addWidget(m_curveView);

    auto *bar = new QWidget(m_curvePane);
    bar->setFixedHeight(kCurveBarHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 1, 2, 1);
    barLayout->setSpacing(4);
    m_curveToggle = new QToolButton(bar);
    m_curveToggle->setObjectName(name("cmdCurve"));
    m_curveToggle->setText(QStringLiteral("График"));
    m_curveToggle->setToolTip(QStringLiteral("Показать или скрыть график: показание (X) против уровня (Y)"));
    m_curveToggle->setCheckable(true);
    m_curveToggle->setAutoRaise(true);
    // Up while the curve is hidden, down while it is shown; showCurve sets it again on every
    // toggle.
    m_curveToggle->setArrowType(Qt::UpArrow);
    m_curveToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_curveToggle->setFocusPolicy(Qt::NoFocus);
    connect(m_curveToggle, &QToolButton::toggled, this, &CalibrationColumn::showCurve);
    barLayout->addWidget(m_curveToggle);
    m_spreadLabel = new QLabel(bar);
    m_spreadLabel->setObjectName(name("spread"));
    // Plain text, so a file name or a spread text is never read as markup.
    m_spreadLabel->setTextFormat(Qt::PlainText);
    m_spreadLabel->setMinimumWidth(0);
    // The ignored horizontal policy and zero minimum width let the label clip instead of widening
    // the bar, and stretch 1 gives it all the room between the two buttons.
    m_spreadLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont small = m_spreadLabel->font();
    // One point under the column font, never below 6 points: 9 gives 8, 6.5 gives 6.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    m_spreadLabel->setFont(small);
    barLayout->addWidget(m_spreadLabel, 1);
    m_exportXy = new QToolButton(bar);
    m_exportXy->setObjectName(name("cmdSX"));
    m_exportXy->setText(QStringLiteral("X/Y"));
    m_exportXy->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_exportXy->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exportXy->setToolTip(QStringLiteral("Записать пары X/Y (показание; уровень) в файл CSV или XML"));
    m_exportXy->setAutoRaise(true);
    m_exportXy->setFocusPolicy(Qt::NoFocus);
    // Stays disabled until refreshCurve finds at least one curve row.
    m_exportXy->setEnabled(false);
    // Carries this column's sensor number, so the page knows which column's rows to export.
    connect(m_exportXy, &QToolButton::clicked, this, [this] { emit xyExportClicked(m_sensor); });
    barLayout->addWidget(m_exportXy);
    layout->addWidget(bar);

    // The column's eventFilter then receives the events of both the row area and its viewport.
    m_rowArea->installEventFilter(this);
    m_rowArea->viewport()->installEventFilter(this);
    // Applies the hidden state: the up arrow, and the pane's first placement.
    showCurve(false);
}

void CalibrationColumn::showCurve(bool shown)
{
    m_curveView->setVisible(shown);
    m_curveToggle->setArrowType(shown ? Qt::DownArrow : Qt::UpArrow);
    placeCurvePane();
}

void CalibrationColumn::refreshCurve(const QVector<int> &curveRows)
{
    // Shown rows in table order are the curve's rows 0, 1, 2 ...
    int shownIndex = 0;
    for (RowCells &row : m_rows) {
        if (!m_table.isShown(row.index))
            continue;
        const int curveRow = shownIndex++;
        // An empty list means every shown row; otherwise only the listed curve rows are updated.
        // shownIndex still counts every shown row, so the numbering stays aligned: with shown rows
        // a, b, c and curveRows {1}, only b is updated.
        if (!curveRows.isEmpty() && !curveRows.contains(curveRow))
            continue;
        showRowWarning(row, curveRow);
    }
    // The X/Y export needs at least one curve row to write.
    m_exportXy->setEnabled(m_curve.rowCount() > 0);
    // Only schedules a repaint; the view reads the points from the model when it paints.
    m_curveView->update();
}

void CalibrationColumn::showRowWarning(RowCells &row, int curveRow)
{
    if (!m_curve.hasWarnings(curveRow)) {
        // Most rows: nothing to say, nothing to build.
        if (row.warning && !row.warning->isHidden()) {
            // The icon is built only when a row first warns, so a row without one has nothing to
            // hide; the tooltip is cleared together with the icon.
            row.warning->hide();
            row.container->setToolTip(QString());
        }
        return;
    }
    const QString text = plainTip(m_curve.warningText(curveRow));
    // Compared first, so an unchanged warning text does not reset the tooltip.
    if (row.container->toolTip() != text)
        row.container->setToolTip(text);
    if (!row.warning) {
        // A child of the level cell, so it moves with that cell; a new child has no position yet,
        // so it is placed at once.
        row.warning = new QLabel(row.level);
        row.warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                   .pixmap(kWarningIconSize, kWarningIconSize));
        row.warning->setFixedSize(kWarningIconSize, kWarningIconSize);
        placeWarningIcon(row);
    }
    row.warning->show();
}

// Keeps the icon 3 pixels from the cell's right edge and centres it vertically: in an 80×20 level
// cell the 14-pixel icon goes to (63, 3). Call it again after the cell is resized; a row without
// an icon is left alone.
void CalibrationColumn::placeWarningIcon(const RowCells &row)
{
    // At the right end of the level cell, clear of its centred text.
    if (row.warning)
        row.warning->move(row.level->width() - kWarningIconSize - 3,
                          (row.level->height() - kWarningIconSize) / 2);
}

QString CalibrationColumn::rowWarning(int shownRow) const
{
    // shownRow is a curve row, meaning a position among the shown rows as refreshCurve counts
    // them, not an index into m_rows.
    return m_curve.warningText(shownRow);
}
