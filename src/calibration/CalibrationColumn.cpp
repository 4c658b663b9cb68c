#include "calibration/CalibrationColumn.h"

#include "calibration/CalibrationCurveView.h"
#include "calibration/model/CalibrationTable.h"
#include "widgets/WidgetColours.h"

#include "core/StatusColors.h"
#include "widgets/TMyPanel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

constexpr int kInnerMargin = 2; // inside the 1-pixel frame line
constexpr int kSelectorWidth = 217;
constexpr int kExportSize = 30;
constexpr int kDeleteHeight = 23;
const char kTagProperty[] = "tag";

// Keeps only the digits 0 to 9 of whatever the edit would hold, so a typed
// letter vanishes and a pasted "12a3" arrives as "123".
class DigitsOnly : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int cursor = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                continue;
            digits.append(c);
            if (i < pos)
                ++cursor;
        }
        input = digits;
        pos = cursor;
        return Acceptable;
    }
};

// The row area, with room below its rows for the curve pane.
class RowArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    void setBottomMargin(int height) { setViewportMargins(0, 0, 0, height); }
};

void setBold(QWidget *widget)
{
    QFont f = widget->font();
    f.setBold(true);
    widget->setFont(f);
}

QFrame *rule(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}


// Putting a new delete button in the Tab order makes Qt look back along the
// focus chain, past every widget that takes no focus, for the one before it
// that does. New widgets join the chain at its end, behind the lines of all
// the rows made before, so that look would cost time in proportion to every
// row the column holds. A hidden widget that takes focus (Tab never stops at
// it: it is not shown), made just before a batch of rows and gone after it,
// ends the look right there.
class ChainMark
{
public:
    explicit ChainMark(QWidget *parent) : m_mark(new QWidget(parent))
    {
        m_mark->setFocusPolicy(Qt::TabFocus);
        m_mark->hide();
    }
    ~ChainMark() { delete m_mark; }
    ChainMark(const ChainMark &) = delete;
    ChainMark &operator=(const ChainMark &) = delete;

private:
    QWidget *m_mark;
};

TMyPanel *cell(QWidget *parent, const QString &text = QString())
{
    auto *panel = new TMyPanel(text, parent);
    panel->setTextFormat(Qt::PlainText);
    return panel;
}

} // namespace

// Tooltips quote the terminal's texts: never let one be taken for markup.
QString CalibrationColumn::plainTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void SourceSelector::showPopup()
{
    emit aboutToOpen();
    QComboBox::showPopup();
}

LevelEdit::LevelEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new DigitsOnly(this));
}

CalibrationColumn::CalibrationColumn(int sensor, QWidget *parent) : QFrame(parent), m_sensor(sensor)
{
    setObjectName(name("panDat"));
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    fillBackground(this, StatusColor::clWhite);

    auto *layout = new QVBoxLayout(this);
    // The form's column keeps 3 pixels on each side for its border, so the
    // narrowest column gives 330-pixel title, entry and row lines; the
    // widths of their cells are worked out from those.
    layout->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);
    layout->setSpacing(0);
    layout->addWidget(buildHeading());

    m_rowArea = new RowArea(this);
    m_rowArea->setObjectName(name("scbDat"));
    m_rowArea->setFrameShape(QFrame::NoFrame);
    m_rowArea->setWidgetResizable(true);
    m_rowArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowArea->verticalScrollBar()->setSingleStep(CalibrationColumn::kLineHeight);
    m_rowHost = new QWidget;
    fillBackground(m_rowHost, StatusColor::clWhite);
    m_rowLayout = new QVBoxLayout(m_rowHost);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(0);
    m_rowLayout->addStretch(1);
    m_rowArea->setWidget(m_rowHost);
    layout->addWidget(m_rowArea, 1);
    buildCurvePane();

    layout->addWidget(buildComment());

    // Beyond the Part's controls, the column's own menu: the platform
    // layouts, a table file loaded back, the portion volume, the rows a
    // reset or a new source took.
    m_writeLayoutsAction = new QAction(QStringLiteral("Сохранить в формате…"), this);
    m_writeLayoutsAction->setObjectName(name("actLayouts"));
    connect(m_writeLayoutsAction, &QAction::triggered, this, [this] { emit layoutsExportClicked(m_sensor); });
    m_openTableAction = new QAction(QStringLiteral("Открыть таблицу…"), this);
    m_openTableAction->setObjectName(name("actOpenTable"));
    connect(m_openTableAction, &QAction::triggered, this, [this] { emit openTableClicked(m_sensor); });
    m_portionAction = new QAction(QStringLiteral("Порция, л…"), this);
    m_portionAction->setObjectName(name("actPortion"));
    connect(m_portionAction, &QAction::triggered, this, &CalibrationColumn::askPortion);
    // Its key, Ctrl+Alt+Z, belongs to the page (it also serves the column
    // that lost rows last when no column has the focus): shown, not bound.
    m_restoreAction = new QAction(QStringLiteral("Вернуть строки\tCtrl+Alt+Z"), this);
    m_restoreAction->setObjectName(name("actRestore"));
    connect(m_restoreAction, &QAction::triggered, this, [this] { emit restoreClicked(m_sensor); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CalibrationColumn::showContextMenu);

    // The spread is told while the column follows a source.
    auto *spreadTimer = new QTimer(this);
    spreadTimer->setInterval(1000);
    connect(spreadTimer, &QTimer::timeout, this, &CalibrationColumn::refreshSpread);
    spreadTimer->start();
}

void CalibrationColumn::updateMenuActions()
{
    emit menuOpening(m_sensor);
    m_writeLayoutsAction->setEnabled(m_menuState.canWriteLayouts);
    m_writeLayoutsAction->setToolTip(m_menuState.writeLayoutsNote);
    m_openTableAction->setEnabled(m_table.shownCount() == 0);
    m_openTableAction->setToolTip(m_table.shownCount() == 0
                                      ? QStringLiteral("Загрузить таблицу из файла в этот столбец")
                                      : QStringLiteral("Столбец не пуст: таблица открывается в пустой столбец"));
    m_portionAction->setText(m_curve.portion() > 0
                                 ? QStringLiteral("Порция, л… (%1 л)").arg(CalibrationTable::litres(m_curve.portion()))
                                 : QStringLiteral("Порция, л…"));
    m_restoreAction->setEnabled(m_menuState.canRestore);
    m_restoreAction->setText((m_menuState.canRestore && !m_menuState.restoreNote.isEmpty()
                                  ? QStringLiteral("Вернуть строки (%1)").arg(m_menuState.restoreNote)
                                  : QStringLiteral("Вернуть строки"))
                             + QStringLiteral("\tCtrl+Alt+Z"));
}

void CalibrationColumn::showContextMenu(const QPoint &pos)
{
    updateMenuActions();
    QMenu menu(this);
    menu.addAction(m_writeLayoutsAction);
    menu.addAction(m_openTableAction);
    menu.addSeparator();
    menu.addAction(m_portionAction);
    menu.addSeparator();
    menu.addAction(m_restoreAction);
    menu.exec(mapToGlobal(pos));
}

void CalibrationColumn::askPortion()
{
    bool ok = false;
    const double litres = QInputDialog::getDouble(
        this, QStringLiteral("Порция, л"),
        QStringLiteral("Объём одной порции, которую доливают между строками (0 — не проверять):"),
        m_curve.portion(), 0, 100000, 2, &ok);
    if (ok)
        setPortion(litres);
}

void CalibrationColumn::setPortion(double litres)
{
    m_curve.setPortion(litres);
    refreshCurve();
}

void CalibrationColumn::setLoadedFrom(const QString &fileName)
{
    m_loadedFrom = fileName;
    const QString note =
        fileName.isEmpty() ? QString() : plainTip(QStringLiteral("Загружено из файла %1").arg(fileName));
    for (const RowCells &row : std::as_const(m_rows))
        row.number->setToolTip(note);
    refreshSpread();
}

QString CalibrationColumn::name(const char *role, int cell) const
{
    QString text = QLatin1String(role) + QString::number(m_sensor);
    if (cell > 0)
        text += QString::number(cell);
    return text;
}

QWidget *CalibrationColumn::buildHeading()
{
    auto *heading = new QWidget(this);
    heading->setObjectName(name("panHead"));
    heading->setFixedHeight(kHeadingHeight);
    fillBackground(heading, StatusColor::clMoneyGreen);
    auto *layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *top = new QWidget(heading);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 4, 4);
    topLayout->setSpacing(6);
    auto *caption = new QLabel(QStringLiteral("Датчик %1 :").arg(m_sensor), top);
    caption->setTextFormat(Qt::PlainText);
    setBold(caption);
    topLayout->addWidget(caption);

    m_selector = new SourceSelector(top);
    m_selector->setObjectName(name("cmbDat"));
    m_selector->setFixedWidth(kSelectorWidth);
    m_selector->addItem(CalibrationModel::noSource());
    m_selector->setCurrentIndex(0);
    connect(m_selector, &SourceSelector::aboutToOpen, this, [this] { emit selectorOpening(m_sensor); });
    // A pick by mouse, keys or wheel, and a selection made from outside the
    // page, both apply the choice. A pick that changes the item raises both
    // signals; the second finds the choice already applied and stops.
    connect(m_selector, &QComboBox::activated, this, [this] { emit selectorChosen(m_sensor); });
    connect(m_selector, &QComboBox::currentIndexChanged, this, [this] { emit selectorChosen(m_sensor); });
    topLayout->addWidget(m_selector);
    topLayout->addStretch(1);

    m_export = new QToolButton(top);
    m_export->setObjectName(name("cmdSE"));
    m_export->setAutoRaise(true);
    m_export->setFixedSize(kExportSize, kExportSize);
    m_export->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_export->setToolTip(QStringLiteral("Записать тарировочную таблицу в файл"));
    m_export->setFocusPolicy(Qt::NoFocus);
    m_export->hide();
    connect(m_export, &QToolButton::clicked, this, [this] { emit exportClicked(m_sensor); });
    topLayout->addWidget(m_export, 0, Qt::AlignTop);
    layout->addWidget(top, 1);

    auto *line = new QFrame(heading);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    layout->addWidget(buildTitleLine());
    auto *line2 = new QFrame(heading);
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line2);
    layout->addWidget(buildEntryLine());
    return heading;
}

QWidget *CalibrationColumn::buildTitleLine()
{
    static const char *const kCaptions[5] = {"№", "Время", "Значение", "Уровень", "Действие"};
    m_titleLine = new QWidget(this);
    m_titleLine->setObjectName(name("panTitle"));
    m_titleLine->setFixedHeight(kLineHeight);
    setBold(m_titleLine);
    for (int i = 0; i < 5; ++i) {
        m_titles[i] = new QLabel(QString::fromUtf8(kCaptions[i]), m_titleLine);
        m_titles[i]->setObjectName(name("t", i + 1));
        m_titles[i]->setTextFormat(Qt::PlainText);
        m_titles[i]->setAlignment(Qt::AlignCenter);
        if (i < 4)
            m_titleRules[i] = rule(m_titleLine);
    }
    return m_titleLine;
}

QWidget *CalibrationColumn::buildEntryLine()
{
    m_entryLine = new QWidget(this);
    m_entryLine->setObjectName(name("panStat"));
    m_entryLine->setFixedHeight(kLineHeight);
    m_entryLine->setEnabled(false);
    m_entryLine->installEventFilter(this);

    m_entryNumber = cell(m_entryLine);
    m_entryNumber->setObjectName(name("pd", 1));
    m_entryRules[0] = rule(m_entryLine);
    m_entryTime = cell(m_entryLine);
    m_entryTime->setObjectName(name("pd", 2));
    m_entryRules[1] = rule(m_entryLine);
    m_entryValue = cell(m_entryLine);
    m_entryValue->setObjectName(name("pd", 3));

    m_level = new LevelEdit(m_entryLine);
    m_level->setObjectName(name("pd", 4));
    // Tab reaches the level edit and the comment in column order (the page
    // sets the order); Enter saves.
    m_level->setFocusPolicy(Qt::StrongFocus);
    connect(m_level, &QLineEdit::textChanged, this, &CalibrationColumn::levelChanged);
    // Enter saves the row as the button does, while the button may be used.
    connect(m_level, &QLineEdit::returnPressed, this, [this] {
        if (!m_save->isHidden() && m_save->isEnabled())
            m_save->click();
    });

    m_save = new QPushButton(QStringLiteral("Сохранить"), m_entryLine);
    m_save->setObjectName(name("cmdS"));
    m_save->setFocusPolicy(Qt::StrongFocus);
    m_save->setAutoDefault(true);
    m_save->resize(kActionWidth, CalibrationCells::kSaveHeight);
    m_save->hide();
    connect(m_save, &QPushButton::clicked, this, &CalibrationColumn::saveClicked);
    return m_entryLine;
}

QWidget *CalibrationColumn::buildComment()
{
    m_commentBar = new QWidget(this);
    m_commentBar->setObjectName(name("panCom"));
    m_commentBar->setFixedHeight(kCommentHeight);
    fillBackground(m_commentBar, StatusColor::clMoneyGreen);
    m_commentBar->installEventFilter(this);

    m_commentLabel = new QLabel(QStringLiteral("Комментарий :"), m_commentBar);
    m_commentLabel->setTextFormat(Qt::PlainText);
    m_comment = new QLineEdit(m_commentBar);
    m_comment->setObjectName(name("txtCom"));
    m_comment->setFocusPolicy(Qt::StrongFocus);
    // Enter in the comment saves a typed level as Enter in the level does.
    connect(m_comment, &QLineEdit::returnPressed, this, [this] {
        if (!m_save->isHidden() && m_save->isEnabled())
            m_save->click();
    });
    return m_commentBar;
}

void CalibrationColumn::placeCurvePane()
{
    // The curve takes what the page gives the row area, less a few rows
    // kept in view; the bar under it always shows.
    static constexpr CalibrationCells::CurvePaneMetrics kPane{kCurveBarHeight, kLineHeight, kRowsKeptBesideCurve,
                                                              kCurveHeight};
    const int height = CalibrationCells::curvePaneHeight(kPane, !m_curveView->isHidden(), m_rowArea->height());
    if (m_curvePane->height() != height) {
        static_cast<RowArea *>(m_rowArea)->setBottomMargin(height);
        m_curvePane->setFixedHeight(height);
        m_curveView->setFixedHeight(height - kCurveBarHeight);
    }
    const QRect viewport = m_rowArea->viewport()->geometry();
    m_curvePane->setGeometry(viewport.left(), viewport.bottom() + 1, viewport.width(),
                             m_curvePane->height());
    m_curvePane->raise();
}

void CalibrationColumn::noteSourceReading(const QString &value, const QDateTime &at)
{
    m_settle.reading(value, at);
}

void CalibrationColumn::restartSettleWatch(const QString &value)
{
    m_settle.restart(value);
}

QString CalibrationColumn::entryTime() const
{
    return m_entryTime->text();
}

QString CalibrationColumn::entryValue() const
{
    return m_entryValue->text();
}

void CalibrationColumn::setEntry(const QString &time, const QString &value)
{
    m_entryTime->setText(time);
    m_entryValue->setText(value);
}

void CalibrationColumn::setEntryTime(const QString &time)
{
    m_entryTime->setText(time);
}

void CalibrationColumn::setEntryValue(const QString &value)
{
    m_entryValue->setText(value);
}

bool CalibrationColumn::isHolding() const
{
    return !m_save->isHidden();
}

void CalibrationColumn::levelChanged()
{
    m_save->setVisible(!m_level->text().isEmpty());
}

void CalibrationColumn::saveClicked()
{
    const QString time = m_entryTime->text();
    const QString value = m_entryValue->text();
    const QString level = m_level->text();
    const CalibrationCurve::SettleWatch::Verdict settled =
        m_clock ? m_settle.judge(m_clock()) : CalibrationCurve::SettleWatch::Verdict();
    addRow(time, value, level, settled.unsettled, settled.text);
    m_export->show();
    m_entryTime->clear();
    m_entryValue->clear();
    // Emptying the level hides Save, so the next reading shows again.
    m_level->clear();
}

void CalibrationColumn::addRow(const QString &time, const QString &value, const QString &level,
                               bool unsettled, const QString &unsettledText)
{
    const int index = m_table.add(time, value, level, unsettled, unsettledText);
    const int curveRow = m_curve.rowCount();
    // The new row and the earlier rows it repeats are all that change.
    QVector<int> changed = m_curve.append(CalibrationCurve::Row{value, level, unsettled, unsettledText});
    if (index > m_rows.size()) {
        // Rows of a table still being built come first: this one follows
        // them; the lines already built learn what changed.
        if (!changed.isEmpty())
            refreshCurve(changed);
        m_rowHost->setMinimumHeight(m_rowHost->minimumHeight() + kLineHeight);
        scheduleRowBuild();
        return;
    }
    {
        const ChainMark mark(m_rowHost);
        buildRow(index, curveRow + 1);
        chainDeleteButtons(index);
    }
    if (changed.isEmpty()) {
        m_exportXy->setEnabled(true);
        m_curveView->update();
        return;
    }
    changed.append(curveRow);
    refreshCurve(changed);
}

void CalibrationColumn::addRows(const QVector<CalibrationModel::TableRow> &rows)
{
    if (rows.isEmpty())
        return;
    // The table and its checks take every row at once; only the lines wait.
    QVector<CalibrationCurve::Row> curveRows;
    curveRows.reserve(rows.size());
    for (const CalibrationModel::TableRow &row : rows) {
        m_table.add(row.time, row.value, row.level, row.unsettled, row.unsettledText);
        curveRows.append(CalibrationCurve::Row{row.value, row.level, row.unsettled, row.unsettledText});
    }
    if (m_curve.rowCount() == 0) {
        m_curve.setRows(curveRows);
    } else {
        QVector<int> changed;
        for (const CalibrationCurve::Row &row : std::as_const(curveRows)) {
            for (int earlier : m_curve.append(row)) {
                if (!changed.contains(earlier))
                    changed.append(earlier);
            }
        }
        if (!changed.isEmpty())
            refreshCurve(changed);
    }
    // The row area takes the whole table's height at once: growing a slice
    // at a time, its layout would squeeze every row built so far into the
    // old height and move them all back once the area had grown, for every
    // slice.
    m_rowHost->setMinimumHeight(m_table.shownCount() * kLineHeight);
    // The first slice at once: a short table is whole when this returns.
    buildPendingRows();
}

void CalibrationColumn::scheduleRowBuild()
{
    if (m_rowBuildScheduled)
        return;
    m_rowBuildScheduled = true;
    QTimer::singleShot(0, this, &CalibrationColumn::buildPendingRows);
}

void CalibrationColumn::buildPendingRows()
{
    m_rowBuildScheduled = false;
    if (rowsPending() == 0)
        return;
    // A row's widgets cost a fraction of a millisecond: a slice builds what
    // fits in a few milliseconds and lets the window go on between slices.
    constexpr qint64 kSliceNs = 4 * 1000 * 1000;
    QElapsedTimer slice;
    slice.start();
    const ChainMark mark(m_rowHost);
    const int first = int(m_rows.size());
    // Rows waiting for their lines have no delete button yet: all shown.
    int number = m_table.numberOf(first);
    do {
        buildRow(int(m_rows.size()), number);
        ++number;
    } while (rowsPending() > 0 && slice.nsecsElapsed() < kSliceNs);
    chainDeleteButtons(first);
    m_exportXy->setEnabled(m_curve.rowCount() > 0);
    m_curveView->update();
    if (rowsPending() > 0)
        scheduleRowBuild();
    else
        m_rowHost->setMinimumHeight(0); // the rows' own heights hold it now
}

void CalibrationColumn::buildRow(int index, int number)
{
    const CalibrationModel::TableRow cells = m_table.rowAt(index);
    RowCells row;
    row.container = new QWidget(m_rowHost);
    row.container->setObjectName(QStringLiteral("row%1_%2").arg(m_sensor).arg(index));
    row.container->setProperty(kTagProperty, index);
    row.index = index;
    row.container->setFixedHeight(kLineHeight);

    row.action = cell(row.container);
    row.remove = new QPushButton(QStringLiteral("Удалить"), row.action);
    // A button that looks and acts as one: Tab reaches it, Space and Enter
    // press it.
    row.remove->setFocusPolicy(Qt::StrongFocus);
    row.remove->setAutoDefault(true);
    row.remove->setGeometry(1, 1, kDeleteWidth, kDeleteHeight);
    connect(row.remove, &QPushButton::clicked, this, [this, button = row.remove] { deleteRow(button); });

    row.number = cell(row.container, QString::number(number));
    row.time = cell(row.container, cells.time);
    row.value = cell(row.container, cells.value);
    row.level = cell(row.container, cells.level);
    m_rows.append(row);

    row.container->installEventFilter(this);
    // Below every row already there, above the stretch that keeps them up.
    m_rowLayout->insertWidget(m_rowLayout->count() - 1, row.container);
    row.container->show();
    resizeRow(row.container);

    if (!m_loadedFrom.isEmpty())
        row.number->setToolTip(plainTip(QStringLiteral("Загружено из файла %1").arg(m_loadedFrom)));
    // Shown rows in table order are the curve's rows.
    showRowWarning(m_rows.last(), number - 1);
}

void CalibrationColumn::chainDeleteButtons(int from)
{
    // Tab runs through the delete buttons after Save, before the comment.
    // Each new button goes right behind the last one already chained, the
    // last row first: that leaves them in row order, and costs far less
    // than chaining every button to the one made before it as it comes.
    QWidget *before = from > 0 ? static_cast<QWidget *>(m_rows.at(from - 1).remove) : m_save;
    for (int i = int(m_rows.size()) - 1; i >= from; --i)
        QWidget::setTabOrder(before, m_rows.at(i).remove);
}

void CalibrationColumn::deleteRow(QObject *deleteButton)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).remove != deleteButton)
            continue;
        const int index = m_rows.at(i).index;
        const int curveRow = m_table.numberOf(index) - 1;
        if (!m_table.hide(index))
            return;
        m_rows.at(i).container->hide();
        renumber();
        m_export->setVisible(m_table.shownCount() > 0);
        // Every row may now name other row numbers.
        m_curve.remove(curveRow);
        refreshCurve();
        return;
    }
}

void CalibrationColumn::renumber()
{
    // m_rows runs in table order, so one pass numbers the shown rows.
    int number = 0;
    for (const RowCells &row : std::as_const(m_rows)) {
        if (!m_table.isShown(row.index))
            continue;
        // Only the rows below the deleted one change their number.
        const QString text = QString::number(++number);
        if (row.number->text() != text)
            row.number->setText(text);
    }
}

void CalibrationColumn::clear()
{
    for (const RowCells &row : std::as_const(m_rows))
        delete row.container;
    m_rows.clear();
    m_table.clear();
    m_rowHost->setMinimumHeight(0);
    m_curve.clear();
    m_curveView->update();
    m_exportXy->setEnabled(false);
    m_loadedFrom.clear();
    m_entryNumber->clear();
    m_entryTime->clear();
    m_entryValue->clear();
    m_level->clear();
    m_comment->clear();
    m_export->hide();
    entryLineResized();
}

QPushButton *CalibrationColumn::lastDeleteButton() const
{
    return m_rows.isEmpty() ? nullptr : m_rows.last().remove;
}

QVector<QWidget *> CalibrationColumn::rowContainers() const
{
    QVector<QWidget *> containers;
    for (const RowCells &row : m_rows)
        containers.append(row.container);
    return containers;
}

void CalibrationColumn::resizeRow(QWidget *container)
{
    // The container's tag is its index in the table and in m_rows alike.
    bool tagged = false;
    const int index = container->property(kTagProperty).toInt(&tagged);
    if (!tagged || index < 0 || index >= m_rows.size() || m_rows.at(index).container != container)
        return;
    const RowCells *it = &m_rows.at(index);
    // The three middle cells share what the number and the delete button
    // leave; the action cell at the right end is a little wider.
    const int width = container->width();
    const CalibrationCells::RowCells cells =
        CalibrationCells::rowCells({kNumberWidth, kDeleteWidth, width}, kActionWidth, container->height());
    it->number->setGeometry(cells.number);
    it->time->setGeometry(cells.time);
    it->value->setGeometry(cells.value);
    it->level->setGeometry(cells.level);
    it->action->setGeometry(cells.action);
    placeWarningIcon(*it);
    updateTitle({kNumberWidth, kActionWidth, width});
}

void CalibrationColumn::updateTitle(const CalibrationCells::Grid &grid)
{
    const CalibrationCells::TitleCells titles = CalibrationCells::titleCells(grid, m_titleLine->width(), kLineHeight);
    for (int i = 0; i < 4; ++i) {
        m_titles[i]->setGeometry(titles.titles[size_t(i)]);
        m_titleRules[i]->setGeometry(titles.rules[size_t(i)]);
    }
    m_titles[4]->setGeometry(titles.titles[4]);

    const CalibrationCells::EntryCells entry = CalibrationCells::entryCells(grid, m_entryLine->width(), kLineHeight);
    m_entryNumber->setGeometry(entry.number);
    m_entryRules[0]->setGeometry(entry.rules[0]);
    m_entryTime->setGeometry(entry.time);
    m_entryRules[1]->setGeometry(entry.rules[1]);
    m_entryValue->setGeometry(entry.value);
    m_level->setGeometry(entry.level);
    m_save->setGeometry(entry.save);
}

void CalibrationColumn::entryLineResized()
{
    // While rows are shown they keep the titles in line with themselves.
    if (m_table.shownCount() > 0)
        return;
    updateTitle({kNumberWidth, kActionWidth, m_entryLine->width()});
}

void CalibrationColumn::commentBarResized()
{
    // The edit is the bar's width less 95, flush right; a platform font wider
    // than the one that width was chosen for narrows the edit rather than cut
    // the label.
    const CalibrationCells::CommentCells cells =
        CalibrationCells::commentCells(m_commentBar->width(), m_commentBar->height(),
                                       m_commentLabel->sizeHint().width(), m_comment->sizeHint().height());
    m_commentLabel->setGeometry(cells.label);
    m_comment->setGeometry(cells.edit);
}

bool CalibrationColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == m_rowArea || watched == m_rowArea->viewport())
            placeCurvePane();
        else if (watched == m_entryLine)
            entryLineResized();
        else if (watched == m_commentBar)
            commentBarResized();
        else if (auto *container = qobject_cast<QWidget *>(watched))
            resizeRow(container);
    }
    return QFrame::eventFilter(watched, event);
}
