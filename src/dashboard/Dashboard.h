#pragma once

#include "core/CommandControls.h"
#include "core/Controls.h"

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QRgb>
#include <QString>

#include <array>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class MaskedEdit;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QWidget;

namespace DashboardTables {
struct SectionSpec;
struct RowSpec;
struct SensorGroupSpec;
} // namespace DashboardTables

// The logger page: Panel0 with the parking strip, four columns and ten
// foldable sections, built from DashboardTables. It shows values (SetV),
// resets them (ResetValues, resetDashboard), unfolds sensor rows on their
// first value, and arranges the columns to the page's width.
//
// Controls carry the object names the terminal's documentation uses (LL_GS0,
// SB_ML, Memo, ...). The decoders' controls (core/Controls.h) are resolved
// once, when the page is built, to typed handles: a value written by
// identity costs no name lookup and no property read. Command buttons
// (SpeedButton1..4, 6..9, SP_Write, Button1, ...) are only created here;
// the main window connects them.
class Dashboard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kFoldedSectionHeight = 34;
    static constexpr int kSensorRowHeight = 20;
    static constexpr int kFontPixelSize = 10;
    // The widest an input row's caption grows to hold what the terminal
    // names the input ("Дискретный Выход [МD] 0:").
    static constexpr int kInputCaptionMaxWidth = 150;

    // The window's one font, for every control of it: a family and pixel
    // size in which each caption of the page fits the width it was designed
    // for, so that no caption is shrunk or cut on its own. Where the first
    // family is not installed the next one serves, then the system's sans.
    static QFont windowFont();

    // Builds Panel0 and all its content inside loggerPage (added to the
    // page's layout, or to a new one filling the page).
    explicit Dashboard(QWidget *loggerPage);

    QWidget *panel0() const { return m_panel0; }

    // SetV: a label takes colour (WindowText) and text, a plain edit colour
    // (Text) and text, a masked edit the text only, so that its change
    // signal re-runs the settings check. Other kinds stay as they are. The
    // first value of a folded sensor row unfolds the row with its header.
    void SetV(QWidget *control, const QString &text, QRgb color);

    // SetV for a decoders' control, through its handle.
    void setValue(Control control, const QString &text, QRgb color);
    void setBar(Control bar, int position); // kept within the bar's range
    // A label's text (a row caption's too); empty for other kinds.
    QString caption(Control label) const;
    // What a label or an edit shows; empty for a bar.
    QString text(Control control) const;
    void setCaption(Control label, const QString &text);
    QWidget *control(Control control) const { return m_handles[size_t(controlIndex(control))].widget; }

    // The controls the window wires or writes itself, as the page built
    // them: the command buttons and the console's edit, the session log's
    // memo, and the connection section's port number and status labels.
    QWidget *commandControl(CommandControl control) const { return m_commandControls[size_t(control)]; }
    QPlainTextEdit *memo() const { return m_memo; }
    QLabel *portNumberLabel() const { return m_portNumberLabel; }
    QLabel *portStatusLabel() const { return m_portStatusLabel; }

    // Greys every "LL_" label and plain edit below container to "-" and
    // folds the sensor rows of tag-1 labels.
    void ResetValues(QWidget *container);
    // The dashboard's share of the full reset (StatClearExecute steps 1–5):
    // values grey, bars 0, input captions "0:".."7:", sensor captions ":",
    // every sensor row and header folded, "Датчики не обнаружены" shown.
    // Emptying the session log and the calibration view is the window's.
    void resetDashboard();

    // Raises the headers of shown sensor rows; shows LabelNo exactly when
    // no sensor row is shown.
    void scbCDatResize();

    // Arranges the columns for Panel0's width (sections move only when the
    // column count changes).
    void Panel0Resize();
    int columnCount() const { return m_columnCount; }

    // Gives each fold button the picture of the image list imgList (a child
    // object holding them as its "images") that fits its section (all open
    // at start-up).
    void UpdateBMP();
    QPixmap foldedPicture() const { return m_foldedPicture; }
    QPixmap openPicture() const { return m_openPicture; }

    // Qt paints every widget through its backing store, which is already
    // double buffered; this makes sure no control below container paints
    // straight to the screen.
    void EnableDoubleBuffering(QWidget *container);

    // Sections by object name (PanelA1 .. PanelC3). A folded section shows
    // only its 34-pixel title bar.
    QWidget *section(const QString &name) const;
    bool isSectionFolded(QWidget *section) const;
    void setSectionFolded(QWidget *section, bool folded);
    void toggleSection(QWidget *section); // the fold buttons' click

    // Port buttons live in PanelCOM between the title Panel289 and the stop
    // button SpeedButton9. insertPortButton adds one right of those added
    // before (PanelCOM takes ownership); deleting the widget removes it.
    QWidget *panelCom() const { return m_panelCom; }
    void insertPortButton(QWidget *portPanel);

    // Resize handlers, run from the widgets' resize events.
    void Panel289Resize();
    void fuelLevelRowResize(QWidget *row); // Panel338..Panel348 and Panel42

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Section
    {
        QWidget *panel = nullptr;
        QWidget *content = nullptr;
        QBoxLayout *layout = nullptr;
        QToolButton *foldButton = nullptr;
        bool fillsColumn = false;
        bool folded = false;
        std::vector<QLineEdit *> edits; // the borderless ones, grounded per column
    };
    struct FuelRow
    {
        QWidget *row = nullptr;
        std::array<QLabel *, 4> cells{}; // caption, level, frequency, temperature
        QWidget *line = nullptr;         // the column-title row's rule
    };

    void buildSection(const DashboardTables::SectionSpec &entry, QWidget *column);
    QWidget *buildTitleBar(const DashboardTables::SectionSpec &entry, Section &section);
    QWidget *buildRow(const DashboardTables::RowSpec &row, int captionWidth);
    QWidget *buildSensorArea();
    QWidget *buildDataArea();
    void buildSensorGroup(const DashboardTables::SensorGroupSpec &group, QBoxLayout *area);
    QWidget *buildFuelRow(QWidget *parent, const QString &name, const std::array<QString, 4> &cellNames,
                          const std::array<QString, 4> &texts, bool header);
    void placeSections(int columnCount);
    void layoutColumn(int column);
    void layoutColumnOf(QWidget *section);
    void updateMinimumHeight();
    Section *sectionFor(QWidget *panel);
    const Section *sectionFor(QWidget *panel) const;
    // The builder writes a decoders' control's handle as it creates the
    // widget; sensorRow is the row a sensor value unfolds.
    void adoptValueLabel(Control control, QLabel *label, QWidget *sensorRow = nullptr);
    void adoptCaption(Control control, QLabel *caption, bool inputCaption);
    void adoptEdit(Control control, QLineEdit *edit);
    void adoptEdit(Control control, MaskedEdit *edit);
    void adoptBar(Control control, QProgressBar *bar);
    // A command button or the console's edit, kept for the window's wiring.
    template <class Widget> Widget *adoptCommandControl(CommandControl control, Widget *widget)
    {
        m_commandControls[size_t(control)] = widget;
        return widget;
    }
    void unfoldSensorRow(QWidget *row);
    void fitInputCaptions();

    // A decoders' control as the page built it: the widget in its kind, and
    // for a sensor value the row its first value unfolds.
    struct ControlHandle
    {
        QWidget *widget = nullptr;
        QLabel *label = nullptr;
        MaskedEdit *maskedEdit = nullptr;
        QLineEdit *plainEdit = nullptr;
        QProgressBar *bar = nullptr;
        QWidget *sensorRow = nullptr;
        bool inputCaption = false; // LL0..LL7 share one fitted width
        bool resetsToDash = false; // an "LL_" label or plain edit: "-" on a reset
    };
    const ControlHandle &handle(Control control) const { return m_handles[size_t(controlIndex(control))]; }

    QWidget *m_page = nullptr;
    QScrollArea *m_pageScroll = nullptr;
    QWidget *m_panel0 = nullptr;
    QWidget *m_parking = nullptr;
    std::array<QWidget *, 4> m_columns{};
    std::array<std::vector<QWidget *>, 4> m_columnSections;
    std::vector<Section> m_sections;
    std::vector<QLineEdit *> m_sectionEdits; // the section being built
    std::array<ControlHandle, kControlCount> m_handles{};
    std::array<QWidget *, kCommandControlCount> m_commandControls{};
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_portNumberLabel = nullptr;
    QLabel *m_portStatusLabel = nullptr;
    // The sensor values' rows, for SetV on a widget (the handles know theirs).
    QHash<const QWidget *, QWidget *> m_sensorRowOf;

    QWidget *m_panelCom = nullptr;
    QHBoxLayout *m_portButtonLayout = nullptr;
    QWidget *m_stopGap = nullptr;
    QLabel *m_connectionTitle = nullptr;

    QLabel *m_labelNo = nullptr;
    QScrollArea *m_sensorArea = nullptr;
    // Sensor rows in the area's order, each with the header rows it raises.
    std::vector<std::pair<QWidget *, std::vector<QWidget *>>> m_sensorRows;
    std::vector<QWidget *> m_sensorHeaders;
    std::vector<FuelRow> m_fuelRows;
    std::vector<ElidedLabel *> m_inputCaptions; // LL0..LL7
    int m_inputCaptionWidth = 0;

    int m_columnCount = -1;
    QObject *m_imgList = nullptr;
    QPixmap m_foldedPicture;
    QPixmap m_openPicture;
};
