#pragma once

#include "calibration/model/CalibrationModel.h"
#include "calibration/model/CalibrationTable.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>

class CalibrationColumn;
class QFileDialog;
class QScrollArea;
class QWidget;

// The calibration page: four sensor columns side by side in the scroll area
// scb2, the sources the terminal has reported, and the export of a column's
// table through the window's dialog SD. Sensor numbers are 1 to 4; any other
// number does nothing.
class CalibrationPage : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSensors = 4;

    // Width of each column on a page `pageWidth` wide: a quarter of the page,
    // never narrower than CalibrationColumn::kMinimumWidth (the page then
    // scrolls sideways).
    static int columnWidthFor(int pageWidth);

    // Builds the columns panDat1..panDat4 inside scb2 (as its widget).
    CalibrationPage(QScrollArea *calibrationArea, QFileDialog *exportDialog, QWidget *window);
    ~CalibrationPage() override;

    // AppFolder: where SD opens, unless it cannot be written (an installed
    // program): then the user's documents folder.
    void setAppFolder(const QString &folder);
    QString exportFolder() const;
    // Reads the dashboard's value controls by name (LL_I0, LL_LS0Y, LL_DN ...).
    void setDashboardText(std::function<QString(const QString &controlName)> textOf);
    // The local clock for reading times, line 2 of a file and its proposed
    // name; the system clock unless replaced.
    void setClock(std::function<QDateTime()> now);

    // The feed: a reading of input or fuel level sensor `index` of kind
    // "A", "F", "Y" or "Z"; other kinds are ignored.
    void SendTarDat(const QString &index, const QString &kind, const QString &value);
    // Registers the source and hands the reading to the column showing it,
    // unless that column is holding for a typed level.
    void UpdateTarDat(const QString &name, const QString &value);
    // The dashboard's current text for a source, empty for an unknown name.
    QString LoadTarDatValue(const QString &name) const;

    // Full reset: no sources, every column unselected and empty.
    void InitTar();
    // Empties one column: rows, entry line, level, comment, export button.
    void ClearTarDat(int sensor);

    // The selector opens: offer "выбрать" and the sources no other column shows.
    void cmbDatDropDown(int sensor);
    // The selector's choice is applied; a different source discards the table.
    void cmbDatChange(int sensor);

    // Appends a saved row to a column's table (the column does the work).
    void AddTarPanel(int sensor, const QString &time, const QString &value, const QString &level);

    // Export: SaveTXT shows SD and writes the file; true when a file was
    // written. A failed write is reported in a message box and gives false.
    void SaveTarFile(int sensor);
    bool SaveTXT(const QString &source, const QVector<CalibrationModel::TableRow> &rows,
                 const QString &comment);

    // The shown rows as X/Y pairs, CSV or XML as the technician picks in the
    // dialog. The column keeps its rows, so the fixed-width table can still
    // be written after it. True when a file was written.
    bool SaveXyFile(int sensor);

    // "Сохранить в формате…": the column's table (or, on an emptied column,
    // the table its fixed-width export just wrote) in a layout picked in
    // the dialog SDFMT. A table whose readings repeat or fall, or with rows
    // that are no points, is written only after a warning naming the rows.
    bool SaveLayoutFile(int sensor);
    // "Открыть таблицу…": a table file of any layout into an empty column.
    bool OpenTableFile(int sensor);
    bool loadTable(int sensor, const QString &path);
    // "Вернуть строки": the last table this column lost to a source change,
    // a reset or an export comes back with its source, rows and comment;
    // the table it replaces becomes the one to bring back.
    bool RestoreRows(int sensor);
    bool canRestore(int sensor) const;
    // The column holding the focus, else the one that lost a table last.
    int restoreTarget() const;

    // The column's table as it would be written.
    CalibrationTable::Table tableOf(int sensor) const;

    const QStringList &sourceList() const { return m_sources.names(); }
    QString selected(int sensor) const;
    CalibrationColumn *column(int sensor) const;

signals:
    // A table went into a file: a sentence for the window's footer.
    void fileWritten(const QString &message);
    // Something the technician should know (rows emptied, rows back).
    void notice(const QString &message);

protected:
    // scb2 resized: the columns follow the page's width.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitColumnsToPage();
    QString now() const;
    // Writes the file or says why it could not; `writtenTo` is the footer's
    // sentence with %1 for the path.
    // The file is read back at once and must give the table's points (and,
    // for the fixed-width table, its rows' texts).
    bool writeFile(const QString &path, const QByteArray &bytes, const QString &writtenTo,
                   CalibrationTable::Layout layout, const CalibrationTable::Table &expected);
    void showError(const QString &title, const QString &text);
    void menuOpening(int sensor);
    void focusColumn(int step);
    void restoreTable(int sensor, const CalibrationTable::Table &table, const QString &loadedFrom,
                      double portion);

    struct LostTable
    {
        bool present = false;
        CalibrationTable::Table table;
        QString loadedFrom;
        double portion = 0;
    };
    // Why a column is being emptied: what its footer line says.
    enum class ClearReason { SourceChange, Reset, Export };
    std::array<LostTable, kSensors> m_lost;
    std::array<CalibrationTable::Table, kSensors> m_lastWritten;
    int m_lastLostSensor = 0;
    ClearReason m_clearReason = ClearReason::SourceChange;
    QString m_lastFileMessage;
    QStringList m_emptied; // columns emptied by one reset, for one footer line
    QFileDialog *xyDialog();
    QFileDialog *layoutDialog();
    QFileDialog *openDialog();
    QPointer<QFileDialog> m_layoutDialog;
    QPointer<QFileDialog> m_openDialog;

    QPointer<QScrollArea> m_area;
    QPointer<QFileDialog> m_sd;
    QPointer<QFileDialog> m_xyDialog;
    QPointer<QWidget> m_window;
    QString m_appFolder;
    std::function<QString(const QString &)> m_textOf;
    std::function<QDateTime()> m_clock;

    CalibrationModel::SourceList m_sources;
    std::array<QPointer<CalibrationColumn>, kSensors> m_columns;
    std::array<QString, kSensors> m_selected;
};
