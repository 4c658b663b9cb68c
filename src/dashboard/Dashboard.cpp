#include "dashboard/Dashboard.h"

#include "dashboard/DashboardLayout.h"
#include "dashboard/DashboardTables.h"
#include "dashboard/ElidedLabel.h"
#include "dashboard/MaskedEdit.h"
#include "dashboard/WidgetColours.h"
#include "resources/Icons.h"
#include "telemetry/StatusColors.h"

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

namespace {

constexpr int kSectionBorder = 4;
constexpr int kTitleBarHeight = 28;
constexpr int kTitleBarBorder = 2;
constexpr int kTitleButtonSize = 24;
constexpr int kTitleGap = 4;
constexpr int kCaptionGap = 8;
constexpr int kSensorCaptionWidth = 150;
constexpr int kGroupTitleIndent = 4;
constexpr int kSettingsEditWidth = 159;
constexpr int kPinEditWidth = 48;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 22;
constexpr int kButtonGap = 3;
constexpr int kConsoleHeight = 28;
constexpr int kMarkerSize = 10;
constexpr int kInputMarkerCell = 20;
constexpr int kFuelTitleHeight = 16;
constexpr int kEditHeight = 18;
constexpr int kBarHeight = 12;
constexpr int kReceivedCounterWidth = 110;
constexpr int kPlaceholderHeight = 40;
constexpr int kSensorTag = 1;
// A section that fills its column keeps room for a few rows of its content.
constexpr int kFillingSectionMinimum = 160;

const QString kUnset = QStringLiteral("---");
const QString kReset = QStringLiteral("-");
const QString kValuePrefix = QStringLiteral("LL_");
const QString kHintHide = QStringLiteral("Скрыть");
const QString kHintShow = QStringLiteral("Показать");

// Flat buttons on a panel take its ground too.
void fillPanel(QWidget *widget, QRgb rgb)
{
    fillBackground(widget, rgb);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, QColor::fromRgba(rgb));
    widget->setPalette(palette);
}

QHBoxLayout *rowLayout(QWidget *row, int spacing = kCaptionGap)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QWidget *fixedRow(int height)
{
    auto *row = new QWidget;
    row->setFixedHeight(height);
    return row;
}

ElidedLabel *makeCaption(const QString &text, int width)
{
    auto *caption = new ElidedLabel(text);
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (width > 0)
        caption->setFixedWidth(width);
    setForeground(caption, QPalette::WindowText, StatusColor::clGray);
    return caption;
}

ElidedLabel *makeValueLabel(const QString &name, int tag, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *label = new ElidedLabel(kUnset);
    label->setObjectName(name);
    label->setProperty("tag", tag);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Values of any length must not resize the row or its neighbours.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QFrame *makeLine()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(2);
    return line;
}

void makeEditLook(QLineEdit *edit)
{
    edit->setFrame(false);
    edit->setFixedHeight(kEditHeight);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor::fromRgba(StatusColor::clLightGray));
    edit->setPalette(palette);
}

// The borderless edits are light gray on a white column; on a light gray
// column they would vanish into it, so there they take a white ground.
void contrastEditGrounds(QWidget *section, QRgb columnGround)
{
    const QRgb ground = columnGround == StatusColor::clLightGray ? StatusColor::clWhite : StatusColor::clLightGray;
    for (QLineEdit *edit : section->findChildren<QLineEdit *>()) {
        if (edit->hasFrame() || edit->palette().color(QPalette::Base).rgba() == ground)
            continue;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, QColor::fromRgba(ground));
        edit->setPalette(palette);
    }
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
    button->setFocusPolicy(Qt::NoFocus);
    fillPanel(button, StatusColor::clMoneyGreen);
    return button;
}

QProgressBar *makeBar(const QString &name, int maximum, int width)
{
    auto *bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, kBarHeight);
    return bar;
}

QPushButton *makeButton(const ButtonSpec &entry)
{
    auto *button = new QPushButton(entry.caption);
    button->setObjectName(entry.name);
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
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pageScroll->setWidgetResizable(true);
    m_panel0 = new QWidget;
    m_panel0->setObjectName(QStringLiteral("Panel0"));
    fillPanel(m_panel0, StatusColor::clWhite);
    m_pageScroll->setWidget(m_panel0);
    if (auto *pageLayout = loggerPage->layout()) {
        pageLayout->addWidget(m_pageScroll);
    } else {
        auto *layout = new QVBoxLayout(loggerPage);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_pageScroll);
    }

    m_parking = new QWidget(m_panel0);
    m_parking->setObjectName(QStringLiteral("Panel"));
    m_parking->setGeometry(0, 0, 0, 0);
    m_parking->hide();

    static const QRgb kColumnColors[] = {StatusColor::clWhite, StatusColor::clLightGray, StatusColor::clWhite,
                                         StatusColor::clLightGray};
    for (int c = 0; c < int(m_columns.size()); ++c) {
        m_columns[c] = new QWidget(m_panel0);
        m_columns[c]->setObjectName(QStringLiteral("Panel%1").arg(c + 1));
        fillPanel(m_columns[c], kColumnColors[c]);
    }

    for (const SectionSpec &entry : sections())
        buildSection(entry, m_parking);

    // The image list of the fold pictures: image 0 folded, image 1 open.
    m_imgList = new QObject(this);
    m_imgList->setObjectName(QStringLiteral("imgList"));
    m_imgList->setProperty("images", QVariantList{Icons::foldedSection(), Icons::openSection()});
    UpdateBMP();
    indexControls();

    // Until the first arrangement the sections stand as designed: four
    // columns. The remembered count stays -1, so Panel0Resize rearranges.
    placeSections(DashboardLayout::kMaxColumns);
    for (int c = 0; c < int(m_columns.size()); ++c)
        m_columns[c]->setGeometry(c * DashboardLayout::kColumnUnit, 0, DashboardLayout::kColumnUnit, 600);

    m_panel0->installEventFilter(this);
    m_pageScroll->viewport()->installEventFilter(this);
}

QWidget *Dashboard::control(const QString &name) const
{
    return m_controls.value(name);
}

void Dashboard::indexControls()
{
    m_controls.insert(m_panel0->objectName(), m_panel0);
    const auto children = m_panel0->findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->objectName().isEmpty() && !m_controls.contains(w->objectName()))
            m_controls.insert(w->objectName(), w);
    }
}

// ---- building --------------------------------------------------------------

void Dashboard::buildSection(const SectionSpec &entry, QWidget *column)
{
    Section section;
    section.fillsColumn = entry.fillsColumn;
    section.panel = new QWidget(column);
    section.panel->setObjectName(entry.name);
    section.layout = new QVBoxLayout(section.panel);
    section.layout->setContentsMargins(kSectionBorder, kSectionBorder, kSectionBorder, kSectionBorder);
    section.layout->setSpacing(0);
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
    section.layout->addWidget(section.content, entry.fillsColumn ? 1 : 0);

    connect(section.foldButton, &QToolButton::clicked, this, [this, panel = section.panel] { toggleSection(panel); });
    m_sections.push_back(section);
}

QWidget *Dashboard::buildTitleBar(const SectionSpec &entry, Section &section)
{
    auto *bar = fixedRow(kTitleBarHeight);
    auto *layout = rowLayout(bar, 0);
    layout->setContentsMargins(kTitleBarBorder, kTitleBarBorder, kTitleBarBorder, kTitleBarBorder);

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
        auto *gap = new QWidget;
        gap->setFixedWidth(kTitleGap);
        layout->addWidget(gap);
        if (connection && button.name == kStopButton)
            m_stopGap = gap;
        layout->addWidget(makeTitleButton(button.name, button.hint, button.icon()));
    }
    return bar;
}

QWidget *Dashboard::buildRow(const RowSpec &entry, int captionWidth)
{
    QWidget *row = fixedRow(entry.height);
    switch (entry.kind) {
    case RowKind::Gap:
        return row;
    case RowKind::Separator:
    case RowKind::FullSeparator: {
        auto *layout = new QVBoxLayout(row);
        const int indent = entry.kind == RowKind::Separator ? captionWidth + kCaptionGap : 0;
        layout->setContentsMargins(indent, 0, 0, 0);
        layout->addStretch(1);
        layout->addWidget(makeLine());
        return row;
    }
    case RowKind::Buttons: {
        auto *layout = rowLayout(row, kButtonGap);
        layout->setContentsMargins(0, 4, 0, 0);
        for (const ButtonSpec &button : entry.buttons)
            layout->addWidget(makeButton(button), 0, Qt::AlignTop);
        layout->addStretch(1);
        return row;
    }
    case RowKind::PinPair: {
        auto *layout = rowLayout(row);
        auto pinEdit = [](const QString &name) {
            auto *edit = new MaskedEdit;
            edit->setObjectName(name);
            edit->setDigitMask(4);
            edit->setEchoMode(QLineEdit::Password);
            edit->setFixedWidth(kPinEditWidth);
            makeEditLook(edit);
            return edit;
        };
        layout->addWidget(makeCaption(entry.caption, captionWidth));
        layout->addWidget(pinEdit(entry.control));
        layout->addStretch(1);
        layout->addWidget(makeCaption(entry.caption2, 0));
        layout->addWidget(pinEdit(entry.extra));
        // The pair spans the width of the edits below it.
        row->setFixedWidth(captionWidth + kCaptionGap + kSettingsEditWidth);
        return row;
    }
    default:
        break;
    }

    auto *layout = rowLayout(row);
    if (entry.kind == RowKind::Input) {
        auto *cell = new QWidget;
        cell->setFixedWidth(kInputMarkerCell);
        auto *marker = new QFrame(cell);
        marker->setFrameShape(QFrame::Box);
        marker->setLineWidth(1);
        marker->setGeometry((kInputMarkerCell - kMarkerSize) / 2, (entry.height - kMarkerSize) / 2, kMarkerSize,
                            kMarkerSize);
        fillPanel(marker, entry.marker);
        layout->addWidget(cell);
        layout->setSpacing(0);
        auto *caption = makeCaption(entry.caption, captionWidth);
        caption->setObjectName(entry.extra);
        caption->setProperty("tag", 0);
        m_inputCaptions.push_back(caption);
        m_inputCaptionWidth = captionWidth;
        layout->addWidget(caption);
        layout->addSpacing(kCaptionGap);
    } else {
        layout->addWidget(makeCaption(entry.caption, captionWidth));
    }

    switch (entry.kind) {
    case RowKind::ReadOnlyEdit: {
        auto *edit = new QLineEdit(kUnset);
        edit->setObjectName(entry.control);
        edit->setReadOnly(true);
        makeEditLook(edit);
        layout->addWidget(edit, 1);
        break;
    }
    case RowKind::TextEdit:
    case RowKind::SecretEdit: {
        auto *edit = new MaskedEdit;
        edit->setObjectName(entry.control);
        if (entry.kind == RowKind::SecretEdit)
            edit->setEchoMode(QLineEdit::Password);
        edit->setFixedWidth(kSettingsEditWidth);
        makeEditLook(edit);
        layout->addWidget(edit);
        layout->addStretch(1);
        break;
    }
    case RowKind::BarLabel:
        layout->addWidget(makeBar(entry.control, entry.barMaximum, entry.barWidth));
        layout->addWidget(makeValueLabel(entry.extra, entry.tag, Qt::AlignRight), 1);
        break;
    case RowKind::LabelBar:
        layout->addWidget(makeValueLabel(entry.control, entry.tag), 1);
        layout->addWidget(makeBar(entry.extra, entry.barMaximum, entry.barWidth));
        break;
    default:
        layout->addWidget(makeValueLabel(entry.control, entry.tag), 1);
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
    m_labelNo->setFixedHeight(kPlaceholderHeight);
    setForeground(m_labelNo, QPalette::WindowText, StatusColor::clGray);
    layout->addWidget(m_labelNo);

    m_sensorArea = new QScrollArea;
    m_sensorArea->setObjectName(QStringLiteral("scbCDat"));
    m_sensorArea->setFrameShape(QFrame::NoFrame);
    m_sensorArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sensorArea->setWidgetResizable(true);
    m_sensorArea->viewport()->setAutoFillBackground(false);
    m_sensorArea->installEventFilter(this);

    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const SensorGroupSpec &group : sensorGroups())
        buildSensorGroup(group, rowsLayout);
    rowsLayout->addStretch(1);
    m_sensorArea->setWidget(rows);
    layout->addWidget(m_sensorArea, 1);
    return content;
}

void Dashboard::buildSensorGroup(const SensorGroupSpec &group, QBoxLayout *area)
{
    QWidget *header = fixedRow(kSensorRowHeight);
    header->setObjectName(group.header);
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
            row = buildFuelRow(nullptr, entry.rowName,
                               {entry.captionLabel, entry.control, fuelFrequencyLabel(entry.control),
                                fuelTemperatureLabel(entry.control)},
                               {QStringLiteral(":"), kUnset, kUnset, kUnset}, false);
        } else {
            row = fixedRow(kSensorRowHeight);
            row->setObjectName(entry.rowName);
            // The value takes the rest of the row: the area's scroll bar
            // keeps its own room, and on a 250-pixel column every pixel counts.
            auto *layout = rowLayout(row);
            auto *caption = makeCaption(entry.captionLabel.isEmpty() ? entry.caption : QStringLiteral(":"),
                                        kSensorCaptionWidth);
            caption->setObjectName(entry.captionLabel);
            layout->addWidget(caption);
            layout->addWidget(makeValueLabel(entry.control, kSensorTag), 1);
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
    fuel.row = new QWidget(parent);
    fuel.row->setObjectName(name);
    fuel.row->setFixedHeight(kSensorRowHeight);
    for (int i = 0; i < 4; ++i) {
        ElidedLabel *cell = nullptr;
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
    auto *counter = makeValueLabel(QStringLiteral("LL_PIN"), 0);
    counter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    counter->setFixedWidth(kReceivedCounterWidth);
    receivedLayout->addWidget(counter);
    layout->addWidget(received);
    layout->addWidget(makeLine());

    auto *memo = new QPlainTextEdit;
    memo->setObjectName(QStringLiteral("Memo"));
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The memo shows its section's background, whichever column holds it.
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, QColor::fromRgba(StatusColor::clBlack));
    memo->setPalette(palette);
    memo->viewport()->setAutoFillBackground(false);
    layout->addWidget(memo, 1);

    QWidget *console = fixedRow(kConsoleHeight);
    auto *consoleLayout = rowLayout(console, 4);
    consoleLayout->setContentsMargins(0, 4, 0, 2);
    auto *sendBox = new QLineEdit(QStringLiteral(">"));
    sendBox->setObjectName(QStringLiteral("SendBox"));
    sendBox->setFixedHeight(kButtonHeight);
    consoleLayout->addWidget(sendBox, 1);
    auto *run = makeButton({QStringLiteral("Button1"), QStringLiteral("Выполнить")});
    consoleLayout->addWidget(run);
    layout->addWidget(console);
    return content;
}

// ---- values ----------------------------------------------------------------

void Dashboard::SetV(QWidget *control, const QString &text, QRgb color)
{
    if (!control)
        return;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        setForeground(label, QPalette::WindowText, color);
        label->setText(text);
        QWidget *row = label->parentWidget();
        // Only the first value after a reset unfolds; shown rows skip the pass.
        if (label->property("tag").toInt() == kSensorTag && row && (row->isHidden() || row->height() < 2)) {
            row->show();
            if (m_labelNo)
                m_labelNo->hide();
            scbCDatResize();
        }
        return;
    }
    // An edit scrolls to its cursor, which setText leaves at the end; a text
    // longer than the edit shows from its start (an ID's tail alone misleads).
    if (auto *masked = qobject_cast<MaskedEdit *>(control)) {
        masked->setText(text);
        masked->setCursorPosition(0);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        setForeground(edit, QPalette::Text, color);
        edit->setText(text);
        edit->setCursorPosition(0);
    }
}

void Dashboard::setValue(const QString &control, const QString &text, QRgb color)
{
    SetV(m_controls.value(control), text, color);
}

void Dashboard::setBar(const QString &bar, int position)
{
    auto *progress = qobject_cast<QProgressBar *>(m_controls.value(bar));
    if (!progress)
        return;
    // A reading beyond the bar's range shows as full (or empty) rather than
    // being dropped with the bar left at the old reading.
    progress->setValue(qBound(progress->minimum(), position, progress->maximum()));
}

QString Dashboard::caption(const QString &label) const
{
    auto *l = qobject_cast<QLabel *>(m_controls.value(label));
    return l ? l->text() : QString();
}

void Dashboard::setCaption(const QString &label, const QString &text)
{
    auto *l = qobject_cast<QLabel *>(m_controls.value(label));
    if (!l || l->text() == text)
        return;
    l->setText(text);
    if (std::find(m_inputCaptions.begin(), m_inputCaptions.end(), l) != m_inputCaptions.end())
        fitInputCaptions();
}

void Dashboard::fitInputCaptions()
{
    // The input rows share one caption width, so their values stay in one
    // column: the designed width, or what the longest name the terminal
    // gave needs.
    int width = m_inputCaptionWidth;
    for (QLabel *caption : m_inputCaptions)
        width = std::max(width, caption->fontMetrics().horizontalAdvance(caption->text()));
    width = std::min(width, kInputCaptionMaxWidth);
    for (QLabel *caption : m_inputCaptions) {
        if (caption->width() != width || caption->minimumWidth() != width)
            caption->setFixedWidth(width);
    }
}

QFont Dashboard::windowFont()
{
    QFont font;
    // Noto Sans (fonts-noto-core) at 10 pixels fits every caption; Liberation
    // Sans, metric-compatible with Arimo, fits them too.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixelSize);
    font.setBold(false);
    return font;
}

void Dashboard::ResetValues(QWidget *container)
{
    if (!container)
        return;
    const QObjectList children = container->children();
    for (QObject *child : children) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (widget->objectName().startsWith(kValuePrefix)) {
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                setForeground(label, QPalette::WindowText, StatusColor::clGray);
                label->setText(kReset);
                if (label->property("tag").toInt() == kSensorTag && label->parentWidget())
                    label->parentWidget()->hide();
            } else if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !qobject_cast<MaskedEdit *>(edit)) {
                setForeground(edit, QPalette::Text, StatusColor::clGray);
                edit->setText(kReset);
            }
        }
        ResetValues(widget);
    }
}

void Dashboard::resetDashboard()
{
    ResetValues(m_panel0);
    setBar(QStringLiteral("SB_ML"), 0);
    setBar(QStringLiteral("SB_PB"), 0);
    for (int n = 0; n < 8; ++n)
        setCaption(QStringLiteral("LL%1").arg(n), QString::number(n) + QLatin1Char(':'));
    // ":" marks a slot free for the next sensor that reports.
    for (int n = 0; n < 6; ++n)
        setCaption(QStringLiteral("LLOWT%1").arg(n), QStringLiteral(":"));
    for (int n = 0; n < 6; ++n)
        setCaption(QStringLiteral("LLS%1").arg(n), QStringLiteral(":"));
    for (QWidget *header : m_sensorHeaders)
        header->hide();
    m_labelNo->show();
}

void Dashboard::scbCDatResize()
{
    bool nothingShown = true;
    for (const auto &[row, headers] : m_sensorRows) {
        if (row->isHidden() || row->height() < kSensorRowHeight)
            continue;
        nothingShown = false;
        for (QWidget *header : headers) {
            if (header->isHidden())
                header->show();
        }
    }
    m_labelNo->setVisible(nothingShown);
}

// ---- layout ----------------------------------------------------------------

void Dashboard::setCalibrationPage(QWidget *tabTar)
{
    m_calibrationPage = tabTar;
}

void Dashboard::Panel0Resize()
{
    if (m_calibrationPage) {
        const int width = DashboardLayout::calibrationColumnWidth(m_calibrationPage->width());
        for (int n = 1; n <= 4; ++n) {
            if (auto *column = m_calibrationPage->findChild<QWidget *>(QStringLiteral("panDat%1").arg(n)))
                column->setFixedWidth(width);
        }
    }

    const int clientWidth = m_panel0->contentsRect().width();
    const int count = DashboardLayout::columnCount(clientWidth);
    const int width = DashboardLayout::columnWidth(clientWidth, count);
    if (count != m_columnCount)
        placeSections(count);

    m_parking->setGeometry(0, 0, clientWidth, 0);
    int x = 0;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const int columnWidth = c < count ? width : 0;
        m_columns[c]->setGeometry(x, 0, columnWidth, m_panel0->height());
        x += columnWidth;
        layoutColumn(c);
    }
    m_columnCount = count;
    updateMinimumHeight();
}

void Dashboard::updateMinimumHeight()
{
    // The tallest column decides; a section that fills its column counts
    // with room for a few rows of its content.
    int needed = 0;
    for (const auto &list : m_columnSections) {
        int height = 0;
        for (QWidget *panel : list) {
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
    for (const QString &name : DashboardLayout::movableSections()) {
        if (QWidget *panel = section(name))
            panel->setParent(m_parking);
    }
    for (auto &list : m_columnSections)
        list.clear();
    m_columnSections[0] = {section(QStringLiteral("PanelA1")), section(QStringLiteral("PanelA2"))};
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
            contrastEditGrounds(panel, m_columns[c]->palette().color(QPalette::Window).rgba());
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
    const int bottom = visible > 0 ? std::min(host->height(), visible) : host->height();
    int y = 0;
    for (QWidget *panel : m_columnSections[column]) {
        const Section *s = sectionFor(panel);
        int height = kFoldedSectionHeight;
        if (!s->folded && s->fillsColumn) {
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
        if (std::find(list.begin(), list.end(), panel) != list.end())
            layoutColumn(c);
    }
}

// ---- sections --------------------------------------------------------------

Dashboard::Section *Dashboard::sectionFor(QWidget *panel)
{
    for (Section &s : m_sections) {
        if (s.panel == panel)
            return &s;
    }
    return nullptr;
}

const Dashboard::Section *Dashboard::sectionFor(QWidget *panel) const
{
    return const_cast<Dashboard *>(this)->sectionFor(panel);
}

QWidget *Dashboard::section(const QString &name) const
{
    for (const Section &s : m_sections) {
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
    if (!s)
        return;
    s->folded = folded;
    s->content->setVisible(!folded);
    // Title bar plus the top border and half the bottom one: 34 pixels.
    s->layout->setContentsMargins(kSectionBorder, kSectionBorder, kSectionBorder,
                                  folded ? kFoldedSectionHeight - kSectionBorder - kTitleBarHeight : kSectionBorder);
    s->foldButton->setToolTip(folded ? kHintShow : kHintHide);
    s->foldButton->setIcon(QIcon(folded ? m_foldedPicture : m_openPicture));
    layoutColumnOf(panel);
    updateMinimumHeight();
}

void Dashboard::toggleSection(QWidget *panel)
{
    setSectionFolded(panel, !isSectionFolded(panel));
}

void Dashboard::UpdateBMP()
{
    const QVariantList images = m_imgList->property("images").toList();
    m_foldedPicture = images.value(0).value<QPixmap>();
    m_openPicture = images.value(1).value<QPixmap>();
    for (const Section &s : m_sections)
        s.foldButton->setIcon(QIcon(s.folded ? m_foldedPicture : m_openPicture));
}

void Dashboard::EnableDoubleBuffering(QWidget *container)
{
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

// ---- connection title and fuel-level rows ----------------------------------

void Dashboard::insertPortButton(QWidget *portPanel)
{
    if (!portPanel)
        return;
    m_portButtonLayout->insertWidget(m_portButtonLayout->indexOf(m_stopGap), portPanel);
}

void Dashboard::Panel289Resize()
{
    m_connectionTitle->setText(
        DashboardLayout::connectionTitle(m_connectionTitle->width(), m_connectionTitle->toolTip()));
}

void Dashboard::fuelLevelRowResize(QWidget *row)
{
    auto it = std::find_if(m_fuelRows.begin(), m_fuelRows.end(), [row](const FuelRow &f) { return f.row == row; });
    if (it == m_fuelRows.end())
        return;
    const DashboardLayout::FuelRowColumns c = DashboardLayout::fuelRowColumns(row->width());
    const int textHeight = it->line ? kFuelTitleHeight : row->height();
    it->cells[0]->setGeometry(c.captionX, 0, c.captionWidth, textHeight);
    it->cells[1]->setGeometry(c.levelX, 0, c.levelWidth, textHeight);
    it->cells[2]->setGeometry(c.frequencyX, 0, c.frequencyWidth, textHeight);
    it->cells[3]->setGeometry(c.temperatureX, 0, c.temperatureWidth, textHeight);
    if (it->line) {
        it->line->setGeometry(0, kFuelTitleHeight + 1, c.temperatureX + c.temperatureWidth, 2);
        it->cells[3]->setText(DashboardLayout::temperatureTitle(c.temperatureWidth));
    }
}

bool Dashboard::eventFilter(QObject *watched, QEvent *event)
{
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
        fuelLevelRowResize(widget);
    }
    return QObject::eventFilter(watched, event);
}
