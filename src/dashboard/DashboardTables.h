#pragma once

#include "core/CommandControls.h"
#include "core/Controls.h"

#include <QIcon>
#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

// The logger page as data: its ten sections with their title bars and rows,
// and the sensor groups of the sensor area. Dashboard builds the page from
// these tables with one loop per table.
namespace DashboardTables {

enum class RowKind {
    Label,         // caption, value label `control`
    ReadOnlyEdit,  // caption, read-only plain edit `control` (light gray, no border)
    TextEdit,      // caption, masked edit `control` holding free text
    SecretEdit,    // caption, masked edit `control` that shows its text masked
    Separator,     // sunken line along the bottom, under the value column
    FullSeparator, // sunken line along the bottom, across the whole row
    Gap,           // empty space
    BarLabel,      // caption, bar `control`, value label `extra` at the right end
    LabelBar,      // caption, value label `control`, bar `extra` after it
    Input,         // marker square `marker`, caption label `extra`, value label `control`
    PinPair,       // caption, PIN edit `control`, caption2, PIN edit `extra`
    Buttons,       // a row of push buttons
};

struct ButtonSpec
{
    CommandControl button;
    QString caption;
};

// The connection section's two labels that the window writes; not decoders'
// controls, so they are named here.
enum class PortLabel { None, Number, Status };

struct RowSpec
{
    RowKind kind = RowKind::Label;
    QString caption;
    QString control;
    int height = 20;
    QString extra;
    // The identities of `control` and `extra` where they are decoders'
    // controls: the page writes their handles as it builds them.
    std::optional<Control> controlId;
    std::optional<Control> extraId;
    PortLabel portLabel = PortLabel::None;
    int captionWidth = 0; // 0: the section's caption width
    int barMaximum = 0;
    int barWidth = 0;
    QRgb marker = 0;
    QString caption2;
    int tag = 0; // the value label's "tag"
    std::vector<ButtonSpec> buttons;
};

// What fills a section below its title bar.
enum class Content {
    Rows,       // the section's rows
    SensorArea, // LabelNo and the sensor area scbCDat
    DataArea,   // LL_PIN, the session log memo and the console
};

struct TitleButtonSpec
{
    CommandControl button;
    QString hint;
    QIcon (*icon)();
};

struct SectionSpec
{
    QString name;
    QString title;
    QString foldButton;
    int captionWidth = 0;
    Content content = Content::Rows;
    bool fillsColumn = false; // takes what its column leaves below the sections above
    std::vector<TitleButtonSpec> titleButtons;
    std::vector<RowSpec> rows;
};

// All ten sections, PanelA1 (the connection section) first.
const std::vector<SectionSpec> &sections();

// The connection section's title row and its fixed parts.
// The ten sections' object names, written here once: the section table and
// the column arrangement both name sections through these.
namespace SectionName {
inline const QString A1 = QStringLiteral("PanelA1"); // connection
inline const QString A2 = QStringLiteral("PanelA2"); // device parameters
inline const QString A3 = QStringLiteral("PanelA3"); // status
inline const QString A4 = QStringLiteral("PanelA4"); // digital inputs / outputs
inline const QString B1 = QStringLiteral("PanelB1"); // navigation
inline const QString B2 = QStringLiteral("PanelB2"); // GSM
inline const QString B3 = QStringLiteral("PanelB3"); // memory
inline const QString C1 = QStringLiteral("PanelC1"); // discrete inputs / outputs
inline const QString C2 = QStringLiteral("PanelC2"); // settings
inline const QString C3 = QStringLiteral("PanelC3"); // data: byte total, memo, console
} // namespace SectionName

// The connection section's labels, written by the window.
inline const QString kPortNumberLabel = QStringLiteral("L_PNUM");
inline const QString kPortStatusLabel = QStringLiteral("L_PSTAT");
// The session log's memo in the data section.
inline const QString kMemo = QStringLiteral("Memo");

inline const QString kConnectionTitleRow = QStringLiteral("PanelCOM");
inline const QString kConnectionTitle = QStringLiteral("Panel289");

enum class GroupKind { Plain, FuelLevel };

struct SensorRowSpec
{
    QString caption;      // fixed caption text; empty when a caption label holds it
    QString captionLabel; // named caption label written by the decoders (LLOWT0, LLS0)
    QString control;      // value label; for fuel-level rows the level label
    QString rowName;      // object name of the row panel, where one is fixed
    std::optional<Control> captionId; // the identity of captionLabel, if any
    Control controlId = Control::LL_PIN; // the identity of control
};

struct SensorGroupSpec
{
    QString header;
    QString title;
    GroupKind kind = GroupKind::Plain;
    std::vector<SensorRowSpec> rows;
};

// The six sensor groups, top to bottom.
const std::vector<SensorGroupSpec> &sensorGroups();

// The fuel-level group's column-title row and its titles.
inline const QString kFuelColumnHeader = QStringLiteral("Panel42");


} // namespace DashboardTables
