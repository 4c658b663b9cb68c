#pragma once

#include "calibration/model/CalibrationCells.h"
#include "calibration/model/CalibrationCurve.h"
#include "calibration/model/CalibrationModel.h"

#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QLineEdit>
#include <QVector>

#include <functional>

class CalibrationCurveView;
class QAction;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TMyPanel;

// A source selector that says when it is about to open, so that the list it
// offers is rebuilt first (the OnDropDown of the selectors cmbDat1..4).
class SourceSelector : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToOpen();
};

// The level edit: a whole number without sign or separator. Anything but the
// digits 0 to 9 is dropped, typed or pasted alike.
class LevelEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit LevelEdit(QWidget *parent = nullptr);
};

// One sensor column "Датчик k :" (panDatk): heading with the selector and the
// export button, title and entry lines, the rows, the comment bar. Every
// control is named after its role and the sensor number. The column owns its
// row table; choosing sources is the page's.
class CalibrationColumn : public QFrame
{
    Q_OBJECT
public:
    // The narrowest a column gets; the page widens all four alike when it
    // has more room.
    static constexpr int kMinimumWidth = 336;
    static constexpr int kNumberWidth = CalibrationCells::kNumberWidth;
    static constexpr int kActionWidth = CalibrationCells::kActionWidth;
    static constexpr int kDeleteWidth = CalibrationCells::kDeleteWidth;
    static constexpr int kLineHeight = CalibrationCells::kLineHeight;
    static constexpr int kHeadingHeight = 100;
    static constexpr int kCommentHeight = 41;
    static constexpr int kCurveBarHeight = 24;
    // The curve takes about half of the row area, never less than this.
    static constexpr int kCurveHeight = 150;
    static constexpr int kRowsKeptBesideCurve = 3;

    CalibrationColumn(int sensor, QWidget *parent);

    int sensor() const { return m_sensor; }
    SourceSelector *selector() const { return m_selector; }
    QLineEdit *levelEdit() const { return m_level; }
    QLineEdit *commentEdit() const { return m_comment; }
    QWidget *entryLine() const { return m_entryLine; }
    QToolButton *exportButton() const { return m_export; }
    QPushButton *saveButton() const { return m_save; }
    const CalibrationModel::RowTable &table() const { return m_table; }
    // The curve of the shown rows and what is wrong with them.
    const CalibrationCurve::Model &curve() const { return m_curve; }
    CalibrationCurveView *curveView() const { return m_curveView; }
    QToolButton *curveButton() const { return m_curveToggle; }
    QToolButton *xyExportButton() const { return m_exportXy; }
    // The tooltip of a shown row (its index among the shown rows): what is
    // wrong with it, empty when nothing is.
    QString rowWarning(int shownRow) const;

    // The live reading of the column is held by its entry cells.
    QString entryTime() const;
    QString entryValue() const;
    void setEntry(const QString &time, const QString &value);
    void setEntryTime(const QString &time);
    void setEntryValue(const QString &value);

    // Holding: the level edit has text, so the live reading stands still.
    bool isHolding() const;

    // Whether the source has settled: every reading of the column's source
    // and a new source's first text; judged when a row is saved.
    void noteSourceReading(const QString &value, const QDateTime &at);
    void restartSettleWatch(const QString &value);
    // The page's clock, for judging a save and showing the spread.
    void setClock(std::function<QDateTime()> now) { m_clock = std::move(now); }
    // The live reading's spread over the last 30 s, as the entry line's
    // tooltip and the curve pane show it.
    QString spreadText() const;

    // The volume poured between rows ("Порция, л…"), 0 for none.
    void setPortion(double litres);
    double portion() const { return m_curve.portion(); }

    // The rows came from a file: named in the curve pane and the rows'
    // tooltips until the column is emptied.
    void setLoadedFrom(const QString &fileName);
    QString loadedFrom() const { return m_loadedFrom; }

    // What the page offers in the column's context menu.
    struct MenuState
    {
        bool canWriteLayouts = false;
        QString writeLayoutsNote; // which table the layouts would be written from
        bool canRestore = false;
        QString restoreNote;
    };
    void setMenuState(const MenuState &state) { m_menuState = state; }
    QAction *restoreAction() const { return m_restoreAction; }
    QAction *openTableAction() const { return m_openTableAction; }
    QAction *writeLayoutsAction() const { return m_writeLayoutsAction; }
    QAction *portionAction() const { return m_portionAction; }
    // The context menu as it would open now (for the keyboard and tests).
    void updateMenuActions();

    // AddTarPanel: appends a shown row numbered after the shown ones.
    void addRow(const QString &time, const QString &value, const QString &level,
                bool unsettled = false, const QString &unsettledText = QString());
    // Appends many rows at once (a table read from a file or brought back).
    // The table and its checks take them at once; their lines are built in
    // slices of a few milliseconds with the event loop running between, so
    // a table of any length never holds the window up. A short table is
    // whole on return.
    void addRows(const QVector<CalibrationModel::TableRow> &rows);
    // Rows of the table whose lines are still to be built.
    int rowsPending() const { return m_table.size() - int(m_rows.size()); }
    // ClickDel: hides the row holding this delete button and renumbers.
    void deleteRow(QObject *deleteButton);
    // The emptying part of ClearTarDat: rows, entry line, comment, export
    // button.
    void clear();

    // Delete buttons in row order, for the keyboard's Tab order.
    QPushButton *lastDeleteButton() const;

    // The row containers in table order, hidden ones included (the built
    // ones while rowsPending()).
    QVector<QWidget *> rowContainers() const;

    // ResizePanel of a row container of this column.
    void resizeRow(QWidget *container);
    // UpdateTarTitle: the title and entry lines on the rows' grid.
    void updateTitle(const CalibrationCells::Grid &grid);

signals:
    void selectorOpening(int sensor);
    void selectorChosen(int sensor);
    void exportClicked(int sensor);
    void xyExportClicked(int sensor);
    void layoutsExportClicked(int sensor);
    void openTableClicked(int sensor);
    void restoreClicked(int sensor);
    // The column's menu is about to open: the page sets its state.
    void menuOpening(int sensor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Tooltips quote the terminal's texts: never let one be taken for markup.
    static QString plainTip(const QString &text);
    struct RowCells
    {
        QWidget *container = nullptr;
        TMyPanel *number = nullptr;
        TMyPanel *time = nullptr;
        TMyPanel *value = nullptr;
        TMyPanel *level = nullptr;
        TMyPanel *action = nullptr;
        QPushButton *remove = nullptr;
        QLabel *warning = nullptr; // made when the row first needs it
        int index = 0;             // in the table, as the container's tag
    };

    QString name(const char *role, int cell = 0) const;
    QWidget *buildHeading();
    QWidget *buildTitleLine();
    QWidget *buildEntryLine();
    QWidget *buildComment();
    void buildCurvePane();
    void placeCurvePane();
    void showCurve(bool shown);
    // Tooltips and icons of these curve rows, of every row when empty.
    void refreshCurve(const QVector<int> &curveRows = {});
    void showRowWarning(RowCells &row, int curveRow);
    void placeWarningIcon(const RowCells &row);
    void buildRow(int index, int number);
    void buildPendingRows();
    void scheduleRowBuild();
    // The Tab order of the delete buttons from this row on.
    void chainDeleteButtons(int from);
    void renumber();
    void entryLineResized();
    void commentBarResized();
    void levelChanged();
    void saveClicked();
    void showContextMenu(const QPoint &pos);
    void askPortion();
    void refreshSpread();

    int m_sensor;
    CalibrationModel::RowTable m_table;
    // The rows whose lines are built, in table order: m_rows[i] shows the
    // table's row i.
    QVector<RowCells> m_rows;
    bool m_rowBuildScheduled = false;

    SourceSelector *m_selector = nullptr;
    QToolButton *m_export = nullptr;
    QWidget *m_titleLine = nullptr;
    QLabel *m_titles[5] = {};
    QFrame *m_titleRules[4] = {};
    QWidget *m_entryLine = nullptr;
    TMyPanel *m_entryNumber = nullptr;
    TMyPanel *m_entryTime = nullptr;
    TMyPanel *m_entryValue = nullptr;
    QFrame *m_entryRules[2] = {};
    LevelEdit *m_level = nullptr;
    QPushButton *m_save = nullptr;
    QScrollArea *m_rowArea = nullptr;
    QWidget *m_rowHost = nullptr;
    QVBoxLayout *m_rowLayout = nullptr;
    QWidget *m_commentBar = nullptr;
    QLabel *m_commentLabel = nullptr;
    QLineEdit *m_comment = nullptr;

    CalibrationCurve::Model m_curve;
    CalibrationCurve::SettleWatch m_settle;
    QWidget *m_curvePane = nullptr;
    CalibrationCurveView *m_curveView = nullptr;
    QToolButton *m_curveToggle = nullptr;
    QToolButton *m_exportXy = nullptr;
    QLabel *m_spreadLabel = nullptr;
    QString m_loadedFrom;
    std::function<QDateTime()> m_clock;

    MenuState m_menuState;
    QAction *m_writeLayoutsAction = nullptr;
    QAction *m_openTableAction = nullptr;
    QAction *m_portionAction = nullptr;
    QAction *m_restoreAction = nullptr;
};
