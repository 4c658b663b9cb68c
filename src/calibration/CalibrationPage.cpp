/*
 * Runs the calibration page. It builds the sensor columns side by side in a sideways-scrolling
 * area, routes each column's signals to the page's slots, and keeps per-sensor state in arrays
 * indexed by sensor − 1: the chosen source, the last cleared table and the last written table.
 * Readings come in through SendTarDat and UpdateTarDat, which add to the shared source list and
 * feed each column following that source. Before a column is cleared by a source change, a reset
 * or an export, its shown rows are stored as a lost table, and RestoreRows swaps that table with
 * whatever is shown. Every export goes through writeFile, which writes the file and then reads it
 * back to compare bytes and points before it reports success.
 */
#include "calibration/CalibrationPage.h"

#include "calibration/CalibrationColumn.h"
#include "calibration/model/CalibrationExport.h"
#include "core/CheckedFile.h"
#include "core/StartFolders.h"
#include "core/Controls.h"
#include "core/StatusColors.h"
#include "widgets/FileDialogLook.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QScrollArea>

namespace {

// Kinds of file whose dialogs start where the last one of the kind went in
// this run (the fixed-width table's dialog keeps its own fixed start).
const QString kXyFiles = QStringLiteral("calibration-xy");
const QString kLayoutFiles = QStringLiteral("calibration-layouts");


struct XyFilter
{
    // The format a name filter stands for; the filter string is also the dialog's filter text.
    CalibrationExport::XyFormat format;
    const char *filter;
};

const XyFilter kXyFilters[] = {
    {CalibrationExport::XyFormat::Csv, "CSV (*.csv)"},
    {CalibrationExport::XyFormat::Xml, "XML (*.xml)"},
};

// The format a chosen path asks for: its extension first, else the filter.
CalibrationExport::XyFormat xyFormatFor(const QString &path, const QString &nameFilter)
{
    // The extension wins over the filter, so "t.xml" picked under the CSV filter is written as
    // XML; when neither matches, CSV is used.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const XyFilter &f : kXyFilters) {
        if (suffix == CalibrationExport::xyExtension(f.format))
            return f.format;
    }
    for (const XyFilter &f : kXyFilters) {
        if (nameFilter == QLatin1String(f.filter))
            return f.format;
    }
    return CalibrationExport::XyFormat::Csv;
}

} // namespace

CalibrationPage::CalibrationPage(QScrollArea *calibrationArea, QFileDialog *exportDialog, QWidget *window)
    : QObject(window), m_area(calibrationArea), m_sd(exportDialog), m_window(window),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    // Every sensor starts on "no source".
    for (QString &selection : m_selected)
        selection = CalibrationModel::noSource();

    // Without a scroll area no columns are made, and the page only keeps its state.
    if (!calibrationArea)
        return;

    // The four columns stand side by side from the left; when the page is
    // narrower than they are, scb2 scrolls sideways.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scb2Content"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Sensors are numbered from 1 to kSensors and stored at k − 1.
    for (int k = 1; k <= kSensors; ++k) {
        auto *column = new CalibrationColumn(k, content);
        row->addWidget(column);
        m_columns[k - 1] = column;
        connect(column, &CalibrationColumn::selectorOpening, this, &CalibrationPage::cmbDatDropDown);
        connect(column, &CalibrationColumn::selectorChosen, this, &CalibrationPage::cmbDatChange);
        connect(column, &CalibrationColumn::exportClicked, this, &CalibrationPage::SaveTarFile);
        connect(column, &CalibrationColumn::xyExportClicked, this, &CalibrationPage::SaveXyFile);
        connect(column, &CalibrationColumn::layoutsExportClicked, this, &CalibrationPage::SaveLayoutFile);
        connect(column, &CalibrationColumn::openTableClicked, this, &CalibrationPage::OpenTableFile);
        connect(column, &CalibrationColumn::restoreClicked, this, &CalibrationPage::RestoreRows);
        connect(column, &CalibrationColumn::menuOpening, this, &CalibrationPage::menuOpening);
        // Each column holds its own copy of the page's clock, so setClock has to hand a new clock
        // to every column again.
        column->setClock(m_clock);
    }
    // Tab runs level, Save, the rows' delete buttons, comment, column by
    // column; F6 jumps to the next column, Shift+F6 back.
    for (int k = 1; k <= kSensors; ++k) {
        CalibrationColumn *c = m_columns[k - 1];
        // The selector leads each column's chain, and the previous column's comment links to the
        // next column's selector.
        QWidget::setTabOrder(c->selector(), c->levelEdit());
        QWidget::setTabOrder(c->levelEdit(), c->saveButton());
        QWidget::setTabOrder(c->saveButton(), c->commentEdit());
        // The last column's comment ends the chain.
        if (k < kSensors)
            QWidget::setTabOrder(c->commentEdit(), m_columns[k]->selector());
    }
    // Active only while the focus is inside the page.
    auto *next = new QShortcut(QKeySequence(Qt::Key_F6), calibrationArea, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(next, &QShortcut::activated, this, [this] { focusColumn(1); });
    auto *previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), calibrationArea, nullptr, nullptr,
                                   Qt::WidgetWithChildrenShortcut);
    connect(previous, &QShortcut::activated, this, [this] { focusColumn(-1); });
    // The way back works from anywhere on the page, also when no column
    // holds the focus: it then serves the column that lost rows last.
    auto *restore = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Z")), calibrationArea, nullptr, nullptr,
                                  Qt::WidgetWithChildrenShortcut);
    connect(restore, &QShortcut::activated, this, [this] {
        // 0 means there is nothing to bring back, and then the key does nothing.
        if (const int k = restoreTarget())
            RestoreRows(k);
    });
    // The stretch after the columns keeps them at the left when the page is wider than they are.
    row->addStretch(1);
    calibrationArea->setWidgetResizable(true);
    calibrationArea->setWidget(content);
    // The page sizes its columns itself, also while it is not the one shown:
    // a hidden page gets its resize when it is shown again.
    calibrationArea->installEventFilter(this);
    // The columns get their first width here, before any resize arrives.
    fitColumnsToPage();
}

int CalibrationPage::columnWidthFor(int pageWidth)
{
    // At or below kSensors minimum widths each column stays at its minimum and the area scrolls;
    // above that, the width is shared evenly and the remainder dropped: with four sensors a
    // 1003-pixel page gives 250 each.
    if (pageWidth <= kSensors * CalibrationColumn::kMinimumWidth)
        return CalibrationColumn::kMinimumWidth;
    return pageWidth / kSensors;
}

void CalibrationPage::fitColumnsToPage()
{
    if (!m_area)
        return;
    const int width = columnWidthFor(m_area->width());
    for (CalibrationColumn *column : m_columns) {
        if (column)
            column->setFixedWidth(width);
    }
}

bool CalibrationPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: while the scroll area is being destroyed it
    // still sends events here, and looking at it as a QScrollArea then (the
    // guarded pointer's cast) is undefined.
    if (event->type() == QEvent::Resize && watched == m_area.data())
        fitColumnsToPage();
    return QObject::eventFilter(watched, event);
}

CalibrationPage::~CalibrationPage() = default;

void CalibrationPage::setAppFolder(const QString &folder)
{
    m_appFolder = folder;
}

QString CalibrationPage::exportFolder() const
{
    const QFileInfo app(m_appFolder);
    // The application folder if it is a writable directory, else Documents if it exists, else the
    // home folder.
    if (!m_appFolder.isEmpty() && app.isDir() && app.isWritable())
        return m_appFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void CalibrationPage::setDashboardText(std::function<QString(const QString &)> textOf)
{
    m_textOf = std::move(textOf);
}

void CalibrationPage::setClock(std::function<QDateTime()> now)
{
    // An empty function is ignored, so m_clock is never left empty.
    if (!now)
        return;
    m_clock = std::move(now);
    for (CalibrationColumn *column : m_columns) {
        if (column)
            column->setClock(m_clock);
    }
}

CalibrationColumn *CalibrationPage::column(int sensor) const
{
    // Out of range gives null, and every caller here checks for it.
    if (sensor < 1 || sensor > kSensors)
        return nullptr;
    return m_columns[sensor - 1];
}

QString CalibrationPage::selected(int sensor) const
{
    if (sensor < 1 || sensor > kSensors)
        return QString();
    return m_selected[sensor - 1];
}

QString CalibrationPage::now() const
{
    return CalibrationModel::timeText(m_clock().time());
}

void CalibrationPage::SendTarDat(const QString &index, const QString &kind, const QString &value)
{
    const QString name = CalibrationModel::sourceName(index, kind);
    // Names from an unknown kind are dropped before they reach the source list.
    if (name.isEmpty())
        return;
    UpdateTarDat(name, value);
}

void CalibrationPage::UpdateTarDat(const QString &name, const QString &value)
{
    // The list grows even when no column follows the source, so the next selector opened offers
    // it.
    m_sources.add(name);
    for (CalibrationColumn *column : m_columns) {
        // The first item is always "no source": a column on it follows
        // nothing, and asking for its text costs more than the reading.
        if (!column || column->selector()->currentIndex() <= 0 || column->selector()->currentText() != name)
            continue;
        const QDateTime at = m_clock();
        // The reading is noted even when the column is holding a typed level.
        column->noteSourceReading(value, at);
        // A typed level freezes the reading it belongs to.
        if (column->isHolding())
            return;
        // Not holding: the entry line shows this reading with the time it arrived.
        column->setEntry(CalibrationModel::timeText(at.time()), value);
    }
}

QString CalibrationPage::LoadTarDatValue(const QString &name) const
{
    const QString control = CalibrationModel::dashboardControlFor(name);
    if (control.isEmpty() || !m_textOf)
        return QString();
    return m_textOf(control);
}

void CalibrationPage::InitTar()
{
    // With the Reset reason, ClearTarDat gathers the emptied columns into m_emptied for one
    // notice, instead of a notice per column.
    m_clearReason = ClearReason::Reset;
    m_emptied.clear();
    m_sources.clear();
    for (int k = 1; k <= kSensors; ++k) {
        CalibrationColumn *col = column(k);
        if (!col)
            continue;
        QComboBox *selector = col->selector();
        {
            // Blocked, so clearing and refilling the selector does not reach cmbDatChange.
            const QSignalBlocker quiet(selector);
            selector->clear();
            selector->addItem(CalibrationModel::noSource());
            selector->setCurrentIndex(0);
        }
        // With no source chosen, the entry line is disabled, as cmbDatChange does for index 0.
        col->entryLine()->setEnabled(false);
        // Emptied while the remembered source still names the table, so
        // "Вернуть строки" can bring it back under its source.
        ClearTarDat(k);
        // Recorded after ClearTarDat, so tableOf still named the old source while the table was
        // kept.
        m_selected[k - 1] = selector->currentText();
    }
    // Back to the default reason for later clears.
    m_clearReason = ClearReason::SourceChange;
    if (!m_emptied.isEmpty())
        emit notice(QStringLiteral("Сброс очистил таблицы: %1. Вернуть: «Вернуть строки» в меню столбца "
                                   "или Ctrl+Alt+Z")
                        .arg(m_emptied.join(QStringLiteral("; "))));
    m_emptied.clear();
}

void CalibrationPage::ClearTarDat(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    // Nothing is asked before a table goes: it is kept for "Вернуть строки".
    if (col->table().shownCount() > 0) {
        // One slot per sensor: a newer clear overwrites an older lost table.
        LostTable &lost = m_lost[sensor - 1];
        lost.present = true;
        // tableOf reads m_selected, which callers update only after this call, so the kept table
        // carries the old source.
        lost.table = tableOf(sensor);
        lost.loadedFrom = col->loadedFrom();
        lost.portion = col->portion();
        m_lastLostSensor = sensor;
        const QString what = QStringLiteral("датчик %1, %2, строк: %3")
                                 .arg(sensor)
                                 .arg(lost.table.source)
                                 .arg(lost.table.rows.size());
        // A reset names every column it emptied in one line; an export's
        // own line says where the table went.
        if (m_clearReason == ClearReason::Reset)
            m_emptied << what;
        else if (m_clearReason == ClearReason::SourceChange)
            emit notice(QStringLiteral("Таблица очищена сменой датчика (%1). Вернуть: «Вернуть строки» в меню "
                                       "столбца или Ctrl+Alt+Z")
                            .arg(what));
    }
    // The column is emptied whether or not there were rows to keep.
    col->clear();
}

CalibrationTable::Table CalibrationPage::tableOf(int sensor) const
{
    CalibrationTable::Table table;
    CalibrationColumn *col = column(sensor);
    if (!col)
        return table;
    // The unit ID is the dashboard's LL_DN text, or empty when no dashboard reader has been set.
    table.unitId = m_textOf ? m_textOf(controlName(Control::LL_DN)) : QString();
    // The source the column acted upon: while a new choice is applied the
    // selector already shows the next one.
    table.source = m_selected[sensor - 1];
    table.comment = col->commentEdit()->text();
    // Shown rows only, numbered afresh.
    table.rows = col->table().shownRows();
    return table;
}

bool CalibrationPage::canRestore(int sensor) const
{
    return sensor >= 1 && sensor <= kSensors && m_lost[sensor - 1].present;
}

int CalibrationPage::restoreTarget() const
{
    // A column holding the focus wins if it has a table to bring back.
    const QWidget *focus = QApplication::focusWidget();
    for (int k = 1; k <= kSensors; ++k) {
        CalibrationColumn *col = column(k);
        if (col && focus && col->isAncestorOf(focus) && canRestore(k))
            return k;
    }
    // Otherwise the column that lost rows last, or 0 when it has nothing; canRestore also rejects
    // an out-of-range sensor.
    return canRestore(m_lastLostSensor) ? m_lastLostSensor : 0;
}

void CalibrationPage::restoreTable(int sensor, const CalibrationTable::Table &table, const QString &loadedFrom,
                                   double portion)
{
    // The column is used without a check, so callers must pass a sensor that has one.
    CalibrationColumn *col = column(sensor);
    QComboBox *selector = col->selector();
    // Both "no source" and an empty source mean the table follows no source.
    const bool hasSource = table.source != CalibrationModel::noSource() && !table.source.isEmpty();
    if (hasSource)
        m_sources.add(table.source);
    {
        const QSignalBlocker quiet(selector);
        // Exact, case-sensitive match; a missing source is appended so the selector can show it.
        int index = selector->findText(table.source, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0 && hasSource) {
            selector->addItem(table.source);
            index = selector->count() - 1;
        }
        // With no source and no match, this falls back to index 0, "no source".
        selector->setCurrentIndex(qMax(0, index));
    }
    // Cleared without keeping a lost table, since the callers have already kept what was shown.
    col->clear();
    m_selected[sensor - 1] = selector->currentText();
    // Entry is possible only while a source is chosen.
    col->entryLine()->setEnabled(selector->currentIndex() > 0);
    // The portion first: the rows are then checked against it once.
    col->setPortion(portion);
    col->setLoadedFrom(loadedFrom);
    col->addRows(table.rows);
    col->commentEdit()->setText(table.comment);
    // The export button shows only when there are rows to export.
    col->exportButton()->setVisible(!table.rows.isEmpty());
    if (selector->currentIndex() > 0) {
        // A fresh entry: the dashboard's current text for the source, stamped with the page
        // clock's time.
        const QString value = LoadTarDatValue(table.source);
        col->setEntryValue(value);
        col->setEntryTime(now());
        col->restartSettleWatch(value);
    }
    // The other selectors are rebuilt so that none keeps offering the source this column now
    // holds.
    for (int other = 1; other <= kSensors; ++other) {
        if (other != sensor)
            cmbDatDropDown(other);
    }
}

bool CalibrationPage::RestoreRows(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return false;
    if (!canRestore(sensor)) {
        emit notice(QStringLiteral("Датчик %1: нет очищенной таблицы, которую можно вернуть").arg(sensor));
        return false;
    }
    // Copied, because the slot is overwritten below.
    const LostTable back = m_lost[sensor - 1];
    // The table shown now is not lost by bringing the old one back.
    LostTable current;
    if (col->table().shownCount() > 0) {
        current.present = true;
        current.table = tableOf(sensor);
        current.loadedFrom = col->loadedFrom();
        current.portion = col->portion();
    }
    restoreTable(sensor, back.table, back.loadedFrom, back.portion);
    // The slot now holds the table just replaced, or nothing; two restores in a row therefore
    // switch back and forth between the two tables.
    m_lost[sensor - 1] = current;
    if (current.present)
        m_lastLostSensor = sensor;
    emit notice(QStringLiteral("Датчик %1: возвращена таблица %2, строк: %3").arg(sensor).arg(back.table.source)
                    .arg(back.table.rows.size()));
    return true;
}

void CalibrationPage::menuOpening(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    CalibrationColumn::MenuState state;
    // Layouts need rows: either the shown ones, or the table written last, with a note naming it.
    if (col->table().shownCount() > 0) {
        state.canWriteLayouts = true;
    } else if (!m_lastWritten[sensor - 1].rows.isEmpty()) {
        state.canWriteLayouts = true;
        state.writeLayoutsNote = QStringLiteral("Таблица %1, только что записанная в файл")
                                     .arg(m_lastWritten[sensor - 1].source);
    }
    const LostTable &lost = m_lost[sensor - 1];
    state.canRestore = lost.present;
    if (lost.present)
        state.restoreNote = QStringLiteral("%1, строк: %2").arg(lost.table.source).arg(lost.table.rows.size());
    col->setMenuState(state);
}

void CalibrationPage::focusColumn(int step)
{
    int current = 0;
    const QWidget *focus = QApplication::focusWidget();
    for (int k = 1; k <= kSensors; ++k) {
        if (column(k) && focus && column(k)->isAncestorOf(focus))
            current = k;
    }
    // Wraps around; with no column focused, F6 goes to the first column and Shift+F6 to the last.
    // With four columns, from column 4 with step +1: (3 + 1 + 4) % 4 + 1 = 1; from column 1 with
    // step −1: (0 − 1 + 4) % 4 + 1 = 4.
    const int target = current == 0 ? (step > 0 ? 1 : kSensors) : (current - 1 + step + kSensors) % kSensors + 1;
    CalibrationColumn *col = column(target);
    if (!col)
        return;
    // The level edit when it can be typed into, else the selector.
    QWidget *into = col->levelEdit()->isEnabled() ? static_cast<QWidget *>(col->levelEdit())
                                                  : static_cast<QWidget *>(col->selector());
    into->setFocus(Qt::ShortcutFocusReason);
    if (m_area)
        m_area->ensureWidgetVisible(col, 0, 0);
}

void CalibrationPage::cmbDatDropDown(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    // The texts the other columns' selectors show, which offeredSources then leaves out.
    QStringList others;
    for (CalibrationColumn *other : m_columns) {
        if (other && other != col)
            others.append(other->selector()->currentText());
    }
    QComboBox *selector = col->selector();
    // Blocked, so rebuilding the list does not count as a choice.
    const QSignalBlocker quiet(selector);
    selector->clear();
    selector->addItems(CalibrationModel::offeredSources(m_sources.names(), others));
    // Returns to this column's remembered choice; findText gives −1 when that text is not in the
    // list.
    selector->setCurrentIndex(
        selector->findText(m_selected[sensor - 1], Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CalibrationPage::cmbDatChange(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    QComboBox *selector = col->selector();
    // Index 0 is "no source".
    const bool chosen = selector->currentIndex() > 0;
    col->entryLine()->setEnabled(chosen);
    const QString text = selector->currentText();
    // Choosing the same source again changes nothing beyond the entry line's state.
    if (text == m_selected[sensor - 1])
        return;
    // Cleared before m_selected changes, so the lost table is kept under the old source.
    ClearTarDat(sensor);
    m_selected[sensor - 1] = text;
    const QString value = LoadTarDatValue(text);
    col->setEntryValue(value);
    // A time is stamped only while a source is followed.
    col->setEntryTime(chosen ? now() : QString());
    col->restartSettleWatch(value);

    // A closed selector can still be stepped with the keys or the wheel:
    // its list must not keep offering the source just taken here.
    for (int other = 1; other <= kSensors; ++other) {
        if (other != sensor)
            cmbDatDropDown(other);
    }
}

void CalibrationPage::AddTarPanel(int sensor, const QString &time, const QString &value,
                                  const QString &level)
{
    // An out-of-range sensor is ignored.
    if (CalibrationColumn *col = column(sensor))
        col->addRow(time, value, level);
}

void CalibrationPage::SaveTarFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return;
    const QString comment = col->commentEdit()->text();
    const QString source = col->selector()->currentText();
    // Taken before saving, while the column still holds its rows and m_selected still names its
    // source.
    const CalibrationTable::Table written = tableOf(sensor);
    if (!SaveTXT(source, col->table().shownRows(), comment))
        return;
    // Written: the column starts afresh, as if "выбрать" had been chosen;
    // the table stays at hand for the platform layouts and the way back.
    m_lastWritten[sensor - 1] = written;
    {
        // Set silently, then cmbDatChange is run by hand under the Export reason, so the clear
        // keeps the table without a notice of its own.
        const QSignalBlocker quiet(col->selector());
        col->selector()->setCurrentIndex(0);
    }
    m_clearReason = ClearReason::Export;
    cmbDatChange(sensor);
    m_clearReason = ClearReason::SourceChange;
    // m_lastFileMessage was set by writeFile when the write succeeded.
    emit notice(m_lastFileMessage + QStringLiteral(". Столбец очищен; вернуть строки: «Вернуть строки» в меню "
                                                   "столбца или Ctrl+Alt+Z"));
}

bool CalibrationPage::SaveTXT(const QString &source, const QVector<CalibrationModel::TableRow> &rows,
                              const QString &comment)
{
    if (!m_sd)
        return false;
    const QString unitId = m_textOf ? m_textOf(controlName(Control::LL_DN)) : QString();
    // The bytes are built once, before the dialog opens, using the page clock's time.
    const QByteArray bytes =
        CalibrationExport::fileBytes(CalibrationExport::fileLines(unitId, source, rows, comment, m_clock()));
    // The table the read-back check in writeFile compares against.
    const CalibrationTable::Table expected{unitId, source, comment, rows};
    const QString proposed = CalibrationExport::proposedFileName(unitId, source, m_clock().date());

    // The path the technician confirms is used unchanged (no default
    // suffix), and an existing file is replaced only after asking.
    m_sd->setOption(QFileDialog::DontUseNativeDialog, true);
    m_sd->setOption(QFileDialog::DontConfirmOverwrite, false);
    m_sd->setAcceptMode(QFileDialog::AcceptSave);
    m_sd->setFileMode(QFileDialog::AnyFile);
    m_sd->setDefaultSuffix(QString());
    // Starts in exportFolder every time, not in the folder used last.
    m_sd->setDirectory(exportFolder());
    m_sd->selectFile(proposed);
    if (m_sd->exec() != QDialog::Accepted)
        return false;
    // The first selected path; value(0) gives an empty string when there is none.
    const QString path = m_sd->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    return writeFile(path, bytes, QStringLiteral("Тарировочная таблица записана в файл %1"),
                     CalibrationTable::Layout::Txt, expected);
}

// The page's own file dialogs are made at their first use: each costs the
// start-up of a file list, and most sessions never open them. Once made,
// each keeps its filter and folder for the rest of the run.
QFileDialog *CalibrationPage::xyDialog()
{
    if (m_xyDialog)
        return m_xyDialog;
    // A dialog of its own for the X/Y pairs: SD offers the fixed-width
    // table only.
    m_xyDialog = makeFileDialog(m_window, QStringLiteral("SDXY"), QFileDialog::AcceptSave);
    QStringList filters;
    for (const XyFilter &f : kXyFilters)
        filters << QLatin1String(f.filter);
    m_xyDialog->setNameFilters(filters);
    // Picking the other format renames the proposal to match.
    followTypeExtension(m_xyDialog, [](const QString &filter) {
        // The path is empty here, so only the filter decides the extension.
        return CalibrationExport::xyExtension(xyFormatFor(QString(), filter));
    });
    return m_xyDialog;
}

QFileDialog *CalibrationPage::layoutDialog()
{
    if (m_layoutDialog)
        return m_layoutDialog;
    // The platform layouts, every one a file type of its own.
    m_layoutDialog = makeFileDialog(m_window, QStringLiteral("SDFMT"), QFileDialog::AcceptSave);
    QStringList layoutFilters;
    for (const CalibrationTable::LayoutInfo &l : CalibrationTable::layouts())
        layoutFilters << QString::fromUtf8(l.filter);
    m_layoutDialog->setNameFilters(layoutFilters);
    followTypeExtension(m_layoutDialog, [](const QString &filter) {
        for (const CalibrationTable::LayoutInfo &l : CalibrationTable::layouts()) {
            if (filter == QString::fromUtf8(l.filter))
                return QString::fromLatin1(l.extension);
        }
        // A filter no layout knows gives no extension.
        return QString();
    });
    return m_layoutDialog;
}

QFileDialog *CalibrationPage::openDialog()
{
    if (m_openDialog)
        return m_openDialog;
    m_openDialog = makeFileDialog(m_window, QStringLiteral("ODTAB"), QFileDialog::AcceptOpen);
    m_openDialog->setFileMode(QFileDialog::ExistingFile);
    m_openDialog->setNameFilters({QStringLiteral("Тарировочные таблицы (*.txt *.csv *.xml *.xy *.json)"),
                                  QStringLiteral("Все файлы (*)")});
    return m_openDialog;
}

bool CalibrationPage::SaveXyFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return false;
    const QString unitId = m_textOf ? m_textOf(controlName(Control::LL_DN)) : QString();
    const QString source = col->selector()->currentText();
    const QString comment = col->commentEdit()->text();
    const QVector<CalibrationModel::TableRow> rows = col->table().shownRows();

    // The dialog's current filter sets the proposed format; on first use that is the first filter.
    const QString filter = xyDialog()->selectedNameFilter();
    const CalibrationExport::XyFormat proposedFormat = xyFormatFor(QString(), filter);
    // Starts in the folder of the last X/Y file written in this run.
    xyDialog()->setDirectory(StartFolders::lastUsed(kXyFiles));
    xyDialog()->setDefaultSuffix(CalibrationExport::xyExtension(proposedFormat));
    xyDialog()->selectFile(
        CalibrationExport::xyProposedFileName(unitId, source, m_clock().date(), proposedFormat));
    if (xyDialog()->exec() != QDialog::Accepted)
        return false;
    const QString path = xyDialog()->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    // The final format is decided again from the chosen path's extension, then from the filter.
    const CalibrationExport::XyFormat format = xyFormatFor(path, xyDialog()->selectedNameFilter());
    const QByteArray bytes = format == CalibrationExport::XyFormat::Xml
        ? CalibrationExport::xyXmlBytes(unitId, source, rows, comment)
        : CalibrationExport::xyCsvBytes(rows, QLocale());
    const bool written = writeFile(path, bytes, QStringLiteral("Пары X/Y записаны в файл %1"),
                                   format == CalibrationExport::XyFormat::Xml ? CalibrationTable::Layout::Xml
                                                                              : CalibrationTable::Layout::Csv,
                                   CalibrationTable::Table{unitId, source, comment, rows});
    // The folder is remembered only after a write that passed the read-back check.
    if (written)
        StartFolders::remember(kXyFiles, path);
    return written;
}

bool CalibrationPage::SaveLayoutFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return false;
    CalibrationTable::Table table = tableOf(sensor);
    // An empty column falls back to the table written last, so layouts can still be saved after
    // the fixed-width export has cleared the column.
    if (table.rows.isEmpty())
        table = m_lastWritten[sensor - 1];
    if (table.rows.isEmpty())
        return false;

    // The first layout by default, then the one matching the dialog's current filter; layouts()
    // must not be empty.
    const CalibrationTable::LayoutInfo *chosen = &CalibrationTable::layouts().first();
    for (const CalibrationTable::LayoutInfo &l : CalibrationTable::layouts()) {
        if (layoutDialog()->selectedNameFilter() == QString::fromUtf8(l.filter))
            chosen = &l;
    }
    QString proposed = CalibrationExport::proposedFileName(table.unitId, table.source, m_clock().date());
    // Drops "txt" and keeps the dot, so the layout's extension follows: "name.txt" becomes "name."
    // plus the extension.
    proposed.chop(3);
    layoutDialog()->setDirectory(StartFolders::lastUsed(kLayoutFiles));
    layoutDialog()->setDefaultSuffix(QString::fromLatin1(chosen->extension));
    layoutDialog()->selectFile(proposed + QString::fromLatin1(chosen->extension));
    if (layoutDialog()->exec() != QDialog::Accepted)
        return false;
    const QString path = layoutDialog()->selectedFiles().value(0);
    if (path.isEmpty())
        return false;
    // Read again after exec, since the user may have switched filters in the dialog.
    for (const CalibrationTable::LayoutInfo &l : CalibrationTable::layouts()) {
        if (layoutDialog()->selectedNameFilter() == QString::fromUtf8(l.filter))
            chosen = &l;
    }
    const CalibrationTable::Layout layout = chosen->layout;

    // What a platform refuses, and rows that cannot be points, are named
    // before anything is written.
    QVector<CalibrationTable::Finding> skipped;
    // Rows that cannot become points are collected in skipped.
    const QVector<CalibrationTable::Point> points = CalibrationTable::points(table.rows, &skipped);
    QStringList warnings;
    for (const CalibrationTable::Finding &f : CalibrationTable::readingOrder(points))
        warnings << f.text;
    // Skipped rows are named only for the other layouts; the fixed-width table writes every row as
    // text.
    if (layout != CalibrationTable::Layout::Txt) {
        for (const CalibrationTable::Finding &f : skipped)
            warnings << f.text + QStringLiteral(" — в файл не войдёт");
    }
    if (!warnings.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Сохранить в формате"),
                        QStringLiteral("Платформы не примут таблицу, в которой показание (X) повторяется или "
                                       "убывает, а строки без чисел не станут точками:\n\n%1\n\nЗаписать всё равно?")
                            .arg(warnings.join(QLatin1Char('\n'))),
                        QMessageBox::Yes | QMessageBox::No, m_window);
        // Plain text, so row texts are never read as markup.
        box.setTextFormat(Qt::PlainText);
        // No is the default, so Enter alone never writes.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    const QByteArray bytes =
        CalibrationTable::write(table, layout, CalibrationTable::WriteContext{m_clock(), QLocale()});
    // The inner arg fills in the layout name and puts a literal "%1" back in its place, so
    // writeFile's own arg can insert the path.
    const bool written = writeFile(path, bytes,
                                   QStringLiteral("Таблица записана в формате %1 в файл %2 и проверена чтением")
                                       .arg(QString::fromLatin1(chosen->name).toUpper(), QStringLiteral("%1")),
                                   layout, table);
    if (written)
        StartFolders::remember(kLayoutFiles, path);
    return written;
}

bool CalibrationPage::OpenTableFile(int sensor)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return false;
    // Starts in the folder where a layout was last written or opened.
    openDialog()->setDirectory(StartFolders::lastUsed(kLayoutFiles));
    if (openDialog()->exec() != QDialog::Accepted)
        return false;
    const QString path = openDialog()->selectedFiles().value(0);
    if (path.isEmpty() || !loadTable(sensor, path))
        return false;
    StartFolders::remember(kLayoutFiles, path);
    return true;
}

bool CalibrationPage::loadTable(int sensor, const QString &path)
{
    CalibrationColumn *col = column(sensor);
    if (!col)
        return false;
    // A table opens only into an empty column, so no shown rows are overwritten.
    if (col->table().shownCount() > 0) {
        showError(QStringLiteral("Открыть таблицу"),
                  QStringLiteral("Столбец «Датчик %1» не пуст: таблица открывается в пустой столбец.").arg(sensor));
        return false;
    }
    QFile file(path);
    // The 16 MiB limit is checked after opening; isOpen then tells a file that is too large from
    // one that failed to open.
    constexpr qint64 kLargest = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest) {
        showError(QStringLiteral("Открыть таблицу"),
                  QStringLiteral("Не удалось прочитать файл\n%1\n\n%2")
                      .arg(QDir::toNativeSeparators(path),
                           file.isOpen() ? QStringLiteral("файл больше 16 МиБ") : file.errorString()));
        return false;
    }
    // No layout is passed here, unlike the read-back in writeFile.
    const CalibrationTable::ReadResult result = CalibrationTable::read(file.readAll());
    if (!result.ok) {
        showError(QStringLiteral("Открыть таблицу"),
                  QStringLiteral("Файл\n%1\nне тарировочная таблица: %2.")
                      .arg(QDir::toNativeSeparators(path), result.error));
        return false;
    }
    CalibrationTable::Table table = result.table;
    const QString fileName = QFileInfo(path).fileName();
    // A file without a source takes the column's current choice, or no source.
    if (table.source.isEmpty())
        table.source = m_selected[sensor - 1] != CalibrationModel::noSource() ? m_selected[sensor - 1] : QString();
    // The column keeps its own portion; the file's name is shown as the table's origin.
    restoreTable(sensor, table, fileName, col->portion());
    QString message = QStringLiteral("Датчик %1: загружена таблица из файла %2 (%3, строк: %4)")
                          .arg(sensor)
                          .arg(QDir::toNativeSeparators(path), QString::fromLatin1(CalibrationTable::info(result.layout).name).toUpper())
                          .arg(table.rows.size());
    // The first problem is named, followed by a count of the rest.
    if (!result.problems.isEmpty())
        message += QStringLiteral("; не прочитано: ") + result.problems.first().text
            + (result.problems.size() > 1 ? QStringLiteral(" и ещё %1").arg(result.problems.size() - 1) : QString());
    emit notice(message);
    return true;
}

void CalibrationPage::showError(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool CalibrationPage::writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo,
                                CalibrationTable::Layout layout, const CalibrationTable::Table &expected)
{
    QString reason;
    if (CheckedFile::writeAll(path, bytes, &reason)) {
        // Proven by reading the file back: the very bytes meant, and the
        // same points. The fixed-width table writes texts unescaped and cuts
        // long ones, so its points are compared where every text fits.
        QFile back(path);
        // A failed reopen gives empty bytes, which then fail the byte comparison.
        const QByteArray onDisk = back.open(QIODevice::ReadOnly) ? back.readAll() : QByteArray();
        // Read back in the layout just written.
        const CalibrationTable::ReadResult read = CalibrationTable::read(onDisk, layout);
        const QVector<CalibrationTable::Point> want = CalibrationTable::points(expected.rows);
        bool comparable = true;
        if (layout == CalibrationTable::Layout::Txt) {
            for (const CalibrationModel::TableRow &row : expected.rows) {
                // In the fixed-width table, any value or level with '|', 11 or more characters, or
                // leading or trailing blanks turns off the point comparison; the byte comparison
                // still applies.
                for (const QString &text : {row.value, row.level})
                    comparable = comparable && !text.contains(QLatin1Char('|'))
                        && text.size() < CalibrationExport::kCellWidth && text == text.trimmed();
            }
        }
        bool same = onDisk == bytes;
        // When the read fails, the file passes only if no points were expected.
        if (same && comparable)
            same = read.ok ? CalibrationTable::points(read.table.rows) == want : want.isEmpty();
        if (!same) {
            showError(QStringLiteral("Проверка записанного файла"),
                      QStringLiteral("Файл\n%1\nзаписан, но при чтении обратно не совпадает с таблицей (%2). "
                                     "Не передавайте его на платформу; столбец сохранён, запишите ещё раз.")
                          .arg(QDir::toNativeSeparators(path),
                               onDisk != bytes ? QStringLiteral("байты на диске другие")
                               : read.ok ? QStringLiteral("%1 точек вместо %2")
                                             .arg(CalibrationTable::points(read.table.rows).size())
                                             .arg(want.size())
                                       : read.error));
            return false;
        }
        // The template's %1 becomes the path; SaveTarFile reuses this message in its notice.
        m_lastFileMessage = writtenTo.arg(QDir::toNativeSeparators(path));
        emit fileWritten(m_lastFileMessage);
        return true;
    }

    // The column keeps its rows so the export can be repeated.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Записать тарировочную таблицу в файл"),
                    QStringLiteral("Не удалось записать тарировочную таблицу\n%1\n\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, m_window);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}
