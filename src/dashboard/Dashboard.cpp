/*
 * Builds the logger page: a frameless scroll area holding Panel0, which carries four coloured
 * column widgets and a hidden, zero-sized parking widget. Every section from sections() is first
 * built inside the parking widget, with its title bar, fold button and rows, before placeSections
 * arranges them into columns. While building, each value label, caption, edit and bar is
 * registered under its Control in m_handles, and command buttons through adoptCommandControl, so
 * m_handles maps each Control to its widget. Sensor rows and their group headers start hidden.
 */
#include "dashboard/Dashboard.h"

#include "core/StatusColors.h"
#include "dashboard/DashboardMetrics.h"
#include "dashboard/DashboardLayout.h"
#include "dashboard/DashboardTables.h"
#include "resources/Icons.h"
#include "widgets/ElidedLabel.h"
#include "widgets/MaskedEdit.h"
#include "widgets/QuietScrollBar.h"
#include "widgets/SteadyRowLayout.h"
#include "widgets/WidgetColours.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>

using namespace DashboardTables;

using namespace DashboardMetrics;

namespace {

// Flat buttons on a panel take its ground too.
void fillPanel(QWidget *widget, QRgb rgb)
{
    fillBackground(widget, rgb);
    // Children inherit this palette unless they set their own, so one call on a column gives every
    // widget in it that paints from the Button role the column's colour.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, QColor::fromRgba(rgb));
    widget->setPalette(palette);
}

QHBoxLayout *rowLayout(QWidget *row, int spacing = kCaptionGap)
{
    auto *layout = new SteadyRowLayout(row);
    // Zero margins keep a row's widgets flush within its fixed height; the spacing defaults to the
    // gap between a caption and its value.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget *fixedRow(int height)
{
    // Made without a parent: the layout it is added to reparents it, and the fixed height keeps
    // that layout from making it taller.
    auto *row = new QWidget;
    row->setFixedHeight(height);
    return row;
}

ElidedLabel *makeCaption(const QString &text, int width)
{
    auto *caption = new ElidedLabel(text);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A width of 0 leaves the caption its natural width; a positive one fixes it, so the captions
    // of a section end at one x and their values line up.
    if (width > 0)
        caption->setFixedWidth(width);
    setForeground(caption, QPalette::WindowText, StatusColor::clGray);
    return caption;
}

// Values and log lines are numbers and Latin or Cyrillic words without
// ligatures, changing many times a second: laid out and drawn glyph by glyph
// they look the same, at a fraction of the cost of shaping each new text
// (twice: to lay it out and to draw it). Only this one property is set; the
// rest of the font follows the window's.
QFont unshapedFont()
{
    QFont font;
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

ElidedLabel *makeValueLabel(const QString &name, int tag, Qt::Alignment alignment = Qt::AlignLeft)
{
    // Starts with the kUnset text until the first value is written.
    auto *label = new ElidedLabel(kUnset);
    label->setObjectName(name);
    label->setFont(unshapedFont());
    label->setProperty("tag", tag);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Values of any length must not resize the row or its neighbours.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Opaque, in the ground it inherits from its section: a new value
    // repaints the label alone, not every widget beneath it.
    label->setAutoFillBackground(true);
    return label;
}

QFrame *makeLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Fixed at 2 pixels, so a stretching layout never makes the line taller.
    line->setFixedHeight(2);
    return line;
}

void makeEditLook(QLineEdit *edit, std::vector<QLineEdit *> &sectionEdits)
{
    // The edit is collected into m_sectionEdits, which buildSection hands to the section it is
    // building, so this must run only while a section is being built.
    sectionEdits.push_back(edit);
    edit->setFrame(false);
    edit->setFixedHeight(kEditHeight);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(StatusColor::clLightGray));
    edit->setPalette(palette);
}

QToolButton *makeTitleButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setFixedSize(kTitleButtonSize, kTitleButtonSize);
    // No focus: clicking a title button leaves keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // The same money green as the title label, so the whole bar reads as one strip.
    fillPanel(button, StatusColor::clMoneyGreen);
    return button;
}

QProgressBar *makeBar(const QString &name, int maximum, int width)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, maximum);
    bar->setValue(0);
    // No text on the bar: the value label beside it in BarLabel and LabelBar rows shows the
    // number.
    bar->setTextVisible(false);
    bar->setFixedSize(width, kBarHeight);
    return bar;
}

QPushButton *makeButton(const ButtonSpec &entry)
{
    auto *button = new QPushButton(entry.caption);
    button->setObjectName(commandControlName(entry.button));
    button->setFixedSize(kButtonWidth, kButtonHeight);
    return button;
}

} // namespace
Dashboard::Dashboard(QWidget *loggerPage) : QObject(loggerPage), m_page(loggerPage)
{
    // The page scrolls vertically when a column holds more than the window's
    // height shows, so no section is ever out of reach.
    m_pageScroll = new QScrollArea(loggerPage);
    m_pageScroll->setObjectName(QStringLiteral("scbLogger"));
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    // Only vertical scrolling; with widgetResizable the panel follows the viewport's width.
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageScroll->setWidgetResizable(true);
    m_panel0 = new QWidget;
    m_panel0->setObjectName(QStringLiteral("Panel0"));
    fillPanel(m_panel0, StatusColor::clWhite);
    m_pageScroll->setWidget(m_panel0);
    // The page's own layout, when it has one, takes the scroll area; otherwise a margin-free
    // vertical layout is made so the scroll area fills the page.
    if (auto *pageLayout = loggerPage->layout()) {
        pageLayout->addWidget(m_pageScroll);
    } else {
        auto *layout = new QVBoxLayout(loggerPage);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pageScroll);
    }

    // Sections are built inside this hidden, zero-sized child of Panel0 before placeSections
    // arranges them, so none shows while it is being built.
    m_parking = new QWidget(m_panel0);
    m_parking->setObjectName(QStringLiteral("Panel"));
    m_parking->setGeometry(0, 0, 0, 0);
    m_parking->hide();

    // One colour per column, white and light grey in turn; the loop indexes it by column, so
    // m_columns must not have more than these four entries.
    static const QRgb kColumnColors[] = {StatusColor::clWhite, StatusColor::clLightGray, StatusColor::clWhite,
                                         StatusColor::clLightGray};
    for (int c = 0; c < int(m_columns.size()); ++c) {
        m_columns[c] = new QWidget(m_panel0);
        m_columns[c]->setObjectName(QStringLiteral("Panel%1").arg(c + 1));
        fillPanel(m_columns[c], kColumnColors[c]);
    }

    // Built in sections() order; buildSection appends each to m_sections, which UpdateBMP below
    // walks.
    for (const SectionSpec &entry : sections())
        buildSection(entry, m_parking);

    // The image list of the fold pictures, image 0 folded, image 1 open, as
    // outside checks find it; the page keeps the two pictures it gave it.
    m_foldedPicture = Icons::foldedSection();
    m_openPicture = Icons::openSection();
    m_imgList = new QObject(this);
    m_imgList->setObjectName(QStringLiteral("imgList"));
    m_imgList->setProperty("images", QVariantList{m_foldedPicture, m_openPicture});
    // Runs after every section exists, giving each fold button the picture for its folded state;
    // buildTitleBar left them with an empty icon.
    UpdateBMP();

    // Until the first arrangement the sections stand as designed: four
    // columns. The remembered count stays -1, so Panel0Resize rearranges.
    placeSections(DashboardLayout::kMaxColumns);
    // Each column starts kColumnUnit wide at x = c × kColumnUnit and 600 high: column 2 begins at
    // twice the unit, column 3 at three times.
    for (int c = 0; c < int(m_columns.size()); ++c)
        m_columns[c]->setGeometry(c * DashboardLayout::kColumnUnit, 0, DashboardLayout::kColumnUnit, 600);

    // The Dashboard filters the events of Panel0 and of the scroll viewport, set once the page is
    // complete.
    m_panel0->installEventFilter(this);
    m_pageScroll->viewport()->installEventFilter(this);
}

void Dashboard::adoptValueLabel(Control control, QLabel *label, QWidget *sensorRow)
{
    // Every adopt function writes the handle at the control's index, replacing what an earlier
    // adoption of the same control left in widget and in the kind-specific pointer it sets.
    ControlHandle &h = m_handles[size_t(controlIndex(control))];
    h.widget = label;
    h.label = label;
    h.sensorRow = sensorRow;
    // The row is recorded both in the handle and in m_sensorRowOf, which maps the label back to
    // its row; labels outside the sensor area pass none.
    if (sensorRow)
        m_sensorRowOf.insert(label, sensorRow);
    // resetsToDash follows the control's name: true only for names that begin with kValuePrefix.
    h.resetsToDash = controlName(control).startsWith(kValuePrefix);
}

void Dashboard::adoptCaption(Control control, QLabel *caption, bool inputCaption)
{
    ControlHandle &h = m_handles[size_t(controlIndex(control))];
    h.widget = caption;
    h.label = caption;
    // inputCaption is true only for input-row captions, which buildRow also collects in
    // m_inputCaptions.
    h.inputCaption = inputCaption;
}

void Dashboard::adoptEdit(Control control, QLineEdit *edit)
{
    ControlHandle &h = m_handles[size_t(controlIndex(control))];
    h.widget = edit;
    h.plainEdit = edit;
    // A plain edit takes resetsToDash from its name as value labels do; the MaskedEdit overload
    // below sets no such flag.
    h.resetsToDash = controlName(control).startsWith(kValuePrefix);
}

void Dashboard::adoptEdit(Control control, MaskedEdit *edit)
{
    ControlHandle &h = m_handles[size_t(controlIndex(control))];
    h.widget = edit;
    h.maskedEdit = edit;
}

void Dashboard::adoptBar(Control control, QProgressBar *bar)
{
    ControlHandle &h = m_handles[size_t(controlIndex(control))];
    h.widget = bar;
    h.bar = bar;
}

// ---- building --------------------------------------------------------------

void Dashboard::buildSection(const SectionSpec &entry, QWidget *column)
{
    Section section;
    // Filled here as a value and copied into m_sections at the end; the widget pointers it holds
    // stay valid in the copy.
    section.fillsColumn = entry.fillsColumn;
    section.panel = new QWidget(column);
    section.panel->setObjectName(entry.name);
    section.layout = new QVBoxLayout(section.panel);
    section.layout->setContentsMargins(kSectionBorder, kSectionBorder, kSectionBorder, kSectionBorder);
    section.layout->setSpacing(0);
    // The title bar comes first: building it sets section.foldButton, which the connect below
    // needs.
    section.layout->addWidget(buildTitleBar(entry, section));

    switch (entry.content) {
    case Content::Rows: {
        section.content = new QWidget;
        auto *rows = new QVBoxLayout(section.content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const RowSpec &row : entry.rows)
            rows->addWidget(buildRow(row, row.captionWidth > 0 ? row.captionWidth : entry.captionWidth));
        break;
    }
    case Content::SensorArea:
        section.content = buildSensorArea();
        break;
    case Content::DataArea:
        section.content = buildDataArea();
        break;
    }
    // Only a section that fills its column gets stretch 1 and takes the height the column leaves;
    // the others keep the sum of their fixed rows.
    section.layout->addWidget(section.content, entry.fillsColumn ? 1 : 0);
    // The borderless edits the rows made, for their ground in each column.
    section.edits = std::move(m_sectionEdits);
    // A moved-from vector is in a valid but unspecified state; clearing it makes the next section
    // start with no edits.
    m_sectionEdits.clear();

    // The lambda keys on the panel pointer, not on an index or reference into m_sections, which
    // grows after this; the panel stays the same for the section's life.
    connect(section.foldButton, &QToolButton::clicked, this, [this, panel = section.panel] { toggleSection(panel); });
    m_sections.push_back(section);
}

QWidget *Dashboard::buildTitleBar(const SectionSpec &entry, Section &section)
{
    auto *bar = fixedRow(kTitleBarHeight);
    auto *layout = rowLayout(bar, 0);
    // Spacing 0: every gap in the bar is an explicit kTitleGap spacing or widget.
    layout->setContentsMargins(kTitleBarBorder, kTitleBarBorder, kTitleBarBorder, kTitleBarBorder);

    // Starts with the hide hint and no icon; UpdateBMP gives it its picture.
    section.foldButton = makeTitleButton(entry.foldButton, kHintHide, QIcon());
    layout->addWidget(section.foldButton);
    layout->addSpacing(kTitleGap);

    // On a narrow column a long title shortens rather than losing both ends.
    auto *title = new ElidedLabel(entry.title);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(0);
    fillPanel(title, StatusColor::clMoneyGreen);
    layout->addWidget(title, 1);

    // The connection section is told by its object name; its bar, layout and title are kept for
    // what is added and written at run time, and its title's events go through the Dashboard's
    // filter.
    const bool connection = entry.name == QLatin1String("PanelA1");
    if (connection) {
        // Port buttons are inserted before this gap at run time.
        bar->setObjectName(kConnectionTitleRow);
        title->setObjectName(kConnectionTitle);
        title->setToolTip(entry.title);
        title->installEventFilter(this);
        m_panelCom = bar;
        m_portButtonLayout = layout;
        m_connectionTitle = title;
    }
    for (const TitleButtonSpec &button : entry.titleButtons) {
        // Each title button comes after a gap widget of its own; in the connection section the one
        // before Stop is kept as m_stopGap.
        auto *gap = new QWidget;
        gap->setFixedWidth(kTitleGap);
        layout->addWidget(gap);
        if (connection && button.button == CommandControl::Stop)
            m_stopGap = gap;
        // adoptCommandControl hands the widget back, so the button is registered and placed in one
        // step.
        layout->addWidget(adoptCommandControl(
            button.button, makeTitleButton(commandControlName(button.button), button.hint, button.icon())));
    }
    return bar;
}

QWidget *Dashboard::buildRow(const RowSpec &entry, int captionWidth)
{
    QWidget *row = fixedRow(entry.height);
    switch (entry.kind) {
    case RowKind::Gap:
        // A gap row is its fixed height and nothing else.
        return row;
    case RowKind::Separator:
    case RowKind::FullSeparator: {
        auto *layout = new QVBoxLayout(row);
        // A Separator begins where values begin, after the caption and its gap: at 100 +
        // kCaptionGap for a caption width of 100. A FullSeparator spans the whole row.
        const int indent = entry.kind == RowKind::Separator ? captionWidth + kCaptionGap : 0;
        layout->setContentsMargins(indent, 0, 0, 0);
        // The stretch above the line pushes it to the bottom of the row.
        layout->addStretch(1);
        layout->addWidget(makeLine());
        return row;
    }
    case RowKind::Buttons: {
        auto *layout = rowLayout(row, kButtonGap);
        // Buttons sit 4 pixels down, aligned to the top, with the stretch after them taking the
        // rest of the row.
        layout->setContentsMargins(0, 4, 0, 0);
        for (const ButtonSpec &button : entry.buttons)
            layout->addWidget(adoptCommandControl(button.button, makeButton(button)), 0, Qt::AlignTop);
        layout->addStretch(1);
        return row;
    }
    case RowKind::PinPair: {
        auto *layout = rowLayout(row);
        auto pinEdit = [this](Control control) {
            auto *edit = new MaskedEdit;
            edit->setObjectName(controlName(control));
            adoptEdit(control, edit);
            // Four digits, hidden as a password.
            edit->setDigitMask(4);
            edit->setEchoMode(QLineEdit::Password);
            edit->setFixedWidth(kPinEditWidth);
            makeEditLook(edit, m_sectionEdits);
            return edit;
        };
        layout->addWidget(makeCaption(entry.caption, captionWidth));
        layout->addWidget(pinEdit(*entry.controlId));
        // The stretch pushes the second caption and edit to the row's right end, and the fixed
        // width below puts that end where a TextEdit row's edit ends: caption width, kCaptionGap,
        // then kSettingsEditWidth.
        layout->addStretch(1);
        layout->addWidget(makeCaption(entry.caption2, 0));
        layout->addWidget(pinEdit(*entry.extraId));
        // The pair spans the width of the edits below it.
        row->setFixedWidth(captionWidth + kCaptionGap + kSettingsEditWidth);
        return row;
    }
    // Every other kind gets a caption and, after it, a control chosen by the second switch.
    default:
        break;
    }

    // Both helpers make the widget under the control's name and register it in one step.
    auto valueLabel = [this](Control control, int tag, Qt::Alignment alignment = Qt::AlignLeft) {
        ElidedLabel *label = makeValueLabel(controlName(control), tag, alignment);
        adoptValueLabel(control, label);
        return label;
    };
    auto bar = [this](Control control, const RowSpec &shape) {
        QProgressBar *progress = makeBar(controlName(control), shape.barMaximum, shape.barWidth);
        adoptBar(control, progress);
        return progress;
    };
    auto *layout = rowLayout(row);
    if (entry.kind == RowKind::Input) {
        auto *cell = new QWidget;
        cell->setFixedWidth(kInputMarkerCell);
        auto *marker = new QFrame(cell);
        marker->setFrameShape(QFrame::Box);
        marker->setLineWidth(1);
        // The marker box is centred in its cell: a 20-wide cell, a 10-pixel marker and a 20-high
        // row would put it at (5, 5).
        marker->setGeometry((kInputMarkerCell - kMarkerSize) / 2, (entry.height - kMarkerSize) / 2, kMarkerSize,
                            kMarkerSize);
        fillPanel(marker, entry.marker);
        layout->addWidget(cell);
        // Spacing 0 so the marker cell sits against the caption; the caption-to-value gap is added
        // by hand below.
        layout->setSpacing(0);
        auto *caption = makeCaption(entry.caption, captionWidth);
        caption->setObjectName(entry.extra);
        caption->setProperty("tag", 0);
        // Registered under the row's extraId as an input caption; m_inputCaptionWidth keeps the
        // caption width of the last input row built.
        adoptCaption(*entry.extraId, caption, true);
        m_inputCaptions.push_back(caption);
        m_inputCaptionWidth = captionWidth;
        layout->addWidget(caption);
        layout->addSpacing(kCaptionGap);
    } else {
        layout->addWidget(makeCaption(entry.caption, captionWidth));
    }

    // These kinds dereference controlId, and extraId for bars, without a check, so the row's spec
    // must provide them.
    switch (entry.kind) {
    case RowKind::ReadOnlyEdit: {
        auto *edit = new QLineEdit(kUnset);
        edit->setObjectName(entry.control);
        adoptEdit(*entry.controlId, edit);
        edit->setReadOnly(true);
        makeEditLook(edit, m_sectionEdits);
        layout->addWidget(edit, 1);
        break;
    }
    case RowKind::TextEdit:
    case RowKind::SecretEdit: {
        auto *edit = new MaskedEdit;
        edit->setObjectName(entry.control);
        adoptEdit(*entry.controlId, edit);
        if (entry.kind == RowKind::SecretEdit)
            edit->setEchoMode(QLineEdit::Password);
        // Fixed width plus a trailing stretch keeps the edit from growing with the row.
        edit->setFixedWidth(kSettingsEditWidth);
        makeEditLook(edit, m_sectionEdits);
        layout->addWidget(edit);
        layout->addStretch(1);
        break;
    }
    case RowKind::BarLabel:
        // BarLabel puts the bar first and a right-aligned value after it, LabelBar the other way
        // round; both bars take the row's barMaximum and barWidth.
        layout->addWidget(bar(*entry.controlId, entry));
        layout->addWidget(valueLabel(*entry.extraId, entry.tag, Qt::AlignRight), 1);
        break;
    case RowKind::LabelBar:
        layout->addWidget(valueLabel(*entry.controlId, entry.tag), 1);
        layout->addWidget(bar(*entry.extraId, entry));
        break;
    default:
        if (entry.controlId) {
            layout->addWidget(valueLabel(*entry.controlId, entry.tag), 1);
        } else {
            // The connection section's labels, which the window writes.
            ElidedLabel *label = makeValueLabel(entry.control, entry.tag);
            (entry.portLabel == PortLabel::Status ? m_portStatusLabel : m_portNumberLabel) = label;
            layout->addWidget(label, 1);
        }
        break;
    }
    return row;
}

QWidget *Dashboard::buildSensorArea()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_labelNo = new QLabel(QStringLiteral("Датчики не обнаружены"));
    m_labelNo->setObjectName(QStringLiteral("LabelNo"));
    m_labelNo->setTextFormat(Qt::PlainText);
    m_labelNo->setAlignment(Qt::AlignCenter);
    // The placeholder sits above the scroll area at a fixed height.
    m_labelNo->setFixedHeight(kPlaceholderHeight);
    setForeground(m_labelNo, QPalette::WindowText, StatusColor::clGray);
    layout->addWidget(m_labelNo);

    m_sensorArea = new QScrollArea;
    m_sensorArea->setObjectName(QStringLiteral("scbCDat"));
    m_sensorArea->setFrameShape(QFrame::NoFrame);
    m_sensorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sensorArea->setWidgetResizable(true);
    // The viewport and the rows widget paint no ground, so the section's colour shows through in
    // whichever column holds it.
    m_sensorArea->viewport()->setAutoFillBackground(false);
    m_sensorArea->installEventFilter(this);

    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const SensorGroupSpec &group : sensorGroups())
        buildSensorGroup(group, rowsLayout);
    // The trailing stretch keeps the shown rows packed at the top.
    rowsLayout->addStretch(1);
    m_sensorArea->setWidget(rows);
    layout->addWidget(m_sensorArea, 1);
    return content;
}

void Dashboard::buildSensorGroup(const SensorGroupSpec &group, QBoxLayout *area)
{
    QWidget *header = fixedRow(kSensorRowHeight);
    header->setObjectName(group.header);
    // The header is the title between two lines stretching equally; it starts hidden like the
    // group's rows.
    auto *headerLayout = rowLayout(header, 6);
    headerLayout->setContentsMargins(kGroupTitleIndent, 0, kGroupTitleIndent, 0);
    headerLayout->addWidget(makeLine(), 1, Qt::AlignVCenter);
    auto *title = new QLabel(group.title);
    title->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(title);
    headerLayout->addWidget(makeLine(), 1, Qt::AlignVCenter);
    header->hide();
    area->addWidget(header);
    m_sensorHeaders.push_back(header);

    // The headers of this group, which each of its rows records in m_sensorRows; a fuel-level
    // group adds its column-title row.
    std::vector<QWidget *> headers{header};
    if (group.kind == GroupKind::FuelLevel) {
        QWidget *columns = buildFuelRow(nullptr, kFuelColumnHeader, {},
                                        {QStringLiteral("№"), QStringLiteral("уровень"), QStringLiteral("частота"),
                                         QStringLiteral("температура")},
                                        true);
        columns->hide();
        area->addWidget(columns);
        m_sensorHeaders.push_back(columns);
        headers.push_back(columns);
    }

    for (const SensorRowSpec &entry : group.rows) {
        QWidget *row = nullptr;
        if (group.kind == GroupKind::FuelLevel) {
            // n is the row's place among the fuel rows, from its control relative to LL_LS0Y; it
            // picks the matching frequency and temperature controls.
            const int n = ControlRows::rowOf(Control::LL_LS0Y, entry.controlId);
            row = buildFuelRow(nullptr, entry.rowName,
                               {entry.captionLabel, entry.control, controlName(ControlRows::fuelFrequency(n)),
                                controlName(ControlRows::fuelTemperature(n))},
                               {RowCaption::freeSlot(), kUnset, kUnset, kUnset}, false);
            // back() is the row buildFuelRow just appended; its cells are caption, level,
            // frequency and temperature, in that order.
            const std::array<QLabel *, 4> &cells = m_fuelRows.back().cells;
            adoptCaption(*entry.captionId, cells[0], false);
            adoptValueLabel(ControlRows::fuelLevel(n), cells[1], row);
            adoptValueLabel(ControlRows::fuelFrequency(n), cells[2], row);
            adoptValueLabel(ControlRows::fuelTemperature(n), cells[3], row);
        } else {
            row = fixedRow(kSensorRowHeight);
            row->setObjectName(entry.rowName);
            // The value takes the rest of the row: the area's scroll bar
            // keeps its own room, and on a 250-pixel column every pixel counts.
            auto *layout = rowLayout(row);
            // A caption with a captionId starts as RowCaption::freeSlot() and is registered for
            // rewriting; one without keeps its fixed text.
            auto *caption = makeCaption(entry.captionId ? RowCaption::freeSlot() : entry.caption, kSensorCaptionWidth);
            caption->setObjectName(entry.captionLabel);
            if (entry.captionId)
                adoptCaption(*entry.captionId, caption, false);
            layout->addWidget(caption);
            ElidedLabel *value = makeValueLabel(entry.control, kSensorTag);
            adoptValueLabel(entry.controlId, value, row);
            layout->addWidget(value, 1);
        }
        // Folded until the first value, like after a reset.
        row->hide();
        area->addWidget(row);
        m_sensorRows.emplace_back(row, headers);
    }
}

QWidget *Dashboard::buildFuelRow(QWidget *parent, const QString &name, const std::array<QString, 4> &cellNames,
                                 const std::array<QString, 4> &texts, bool header)
{
    FuelRow fuel;
    // Made under the given parent, or none for nullptr as both callers here pass; the area's
    // layout then takes it.
    fuel.row = new QWidget(parent);
    fuel.row->setObjectName(name);
    fuel.row->setFixedHeight(kSensorRowHeight);
    // The cells are children of the row with no layout among them; the row's events go through the
    // Dashboard's filter, installed below.
    for (int i = 0; i < 4; ++i) {
        ElidedLabel *cell = nullptr;
        // Cell 0 is always a caption; in a header row every cell is, the first right-aligned and
        // the rest centred. Otherwise cells 1 to 3 are centred value labels showing texts[i].
        if (i == 0 || header) {
            cell = makeCaption(texts[i], 0);
            cell->setObjectName(cellNames[i]);
            if (header)
                cell->setAlignment(i == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        } else {
            cell = makeValueLabel(cellNames[i], kSensorTag, Qt::AlignHCenter);
            cell->setText(texts[i]);
        }
        cell->setParent(fuel.row);
        fuel.cells[i] = cell;
    }
    if (header) {
        fuel.line = makeLine();
        fuel.line->setParent(fuel.row);
    }
    fuel.row->installEventFilter(this);
    // m_fuelRows gets a copy; callers read it back through back() before building another row.
    m_fuelRows.push_back(fuel);
    return fuel.row;
}

QWidget *Dashboard::buildDataArea()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(4);

    QWidget *received = fixedRow(20);
    auto *receivedLayout = rowLayout(received);
    receivedLayout->addStretch(1);
    receivedLayout->addWidget(makeCaption(QStringLiteral("Получено:"), 0));
    auto *counter = makeValueLabel(controlName(Control::LL_PIN), 0);
    adoptValueLabel(Control::LL_PIN, counter);
    // Fixed width: a counter gaining a digit does not move the caption before it.
    counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    counter->setFixedWidth(kReceivedCounterWidth);
    receivedLayout->addWidget(counter);
    layout->addWidget(received);
    layout->addWidget(makeLine());

    auto *memo = new QPlainTextEdit;
    m_memo = memo;
    memo->setObjectName(kMemo);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBar(new QuietScrollBar(Qt::Vertical));
    memo->setFont(unshapedFont());
    // The bar stays shown, so with widget-width wrapping the text never rewraps when lines start
    // to overflow.
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The memo shows its section's background, whichever column holds it:
    // the viewport fills itself with the Window colour it inherits. Being
    // opaque, it scrolls by moving its pixels and draws only the new lines,
    // where a see-through one would repaint itself and its parents each time.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor::fromRgba(StatusColor::clBlack));
    memo->setPalette(palette);
    memo->viewport()->setBackgroundRole(QPalette::Window);
    memo->viewport()->setAutoFillBackground(true);
    layout->addWidget(memo, 1);

    QWidget *console = fixedRow(kConsoleHeight);
    auto *consoleLayout = rowLayout(console, 4);
    consoleLayout->setContentsMargins(0, 4, 0, 2);
    // The console edit starts with ">" and, like the run button, is registered through
    // adoptCommandControl.
    auto *sendBox = adoptCommandControl(CommandControl::ConsoleEdit, new QLineEdit(QStringLiteral(">")));
    sendBox->setObjectName(commandControlName(CommandControl::ConsoleEdit));
    sendBox->setFixedHeight(kButtonHeight);
    consoleLayout->addWidget(sendBox, 1);
    auto *run = adoptCommandControl(CommandControl::ConsoleRun,
                                    makeButton({CommandControl::ConsoleRun, QStringLiteral("Выполнить")}));
    consoleLayout->addWidget(run);
    layout->addWidget(console);
    return content;
}

void Dashboard::UpdateBMP()
{
    // Call after any change to a section's folded state; each icon is made again from the kept
    // picture.
    for (const Section &s : m_sections)
        s.foldButton->setIcon(QIcon(s.folded ? m_foldedPicture : m_openPicture));
}

void Dashboard::EnableDoubleBuffering(QWidget *container)
{
    // Null does nothing. The walk goes depth first over QWidget children only, each child's
    // descendants before the child itself; the container keeps its own attribute.
    if (!container)
        return;
    const QObjectList children = container->children();
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        EnableDoubleBuffering(widget);
        widget->setAttribute(Qt::WA_PaintOnScreen, false);
    }
}
