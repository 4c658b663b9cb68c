#pragma once

#include "core/CommandControls.h"

#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

// Every action of the window's action list. The window handles the ones
// without a line itself; the others send a command line to the terminal.
enum class Command {
    Stop,
    FindPorts,
    Close,
    GoHome,
    ClearLog,
    SaveLog,
    RunConsole,
    DeviceRestart,
    ModuleLogOn,
    ModuleLogOff,
    UpdateState,
    UpdateParam,
    GsmUpdate,
    GsmLogOn,
    GsmLogOff,
    DeviceUpdateWeb,
    DeviceUpdateLocal,
    SettingsUpdateWeb,
    CoordinatePack,
    ClearMemory,
    PinRead,
    PinWrite1,
    PinWrite2,
    AccessRead1,
    AccessRead2,
    AccessWrite1,
    AccessWrite2,
    AccessAuto1,
    AccessAuto2,
};

// The edits a built command line is made of, resolved once when the window
// is built. A missing edit builds no line.
struct CommandInputs
{
    QLineEdit *console = nullptr;
    QLineEdit *pins[2] = {};      // SIM 1, SIM 2
    QLineEdit *access[2][3] = {}; // per SIM: APN, login, password
    QLineEdit *unitId = nullptr;  // the connected terminal's ID, which read values are tied to
};

// A command as the terminal understands it. A command line is a carriage
// return, ">" + letter + " " + arguments, and a line feed; the tool never
// waits for an answer, the terminal's reply arrives as ordinary telemetry.
struct CommandRow
{
    Command command;
    const char *action;   // object name in the window's action list
    const char *caption;  // UTF-8
    const char *category; // "Device" actions follow the connection state
    int tag;              // a Device action runs only while its tag is 0
    const char *shortcut; // of the menu item that names the action, or nullptr
    const char *line;     // the fixed bytes sent, lead-in and line feed included, or nullptr
    QString (*build)(const CommandInputs &); // the line made of typed text, or nullptr
    std::vector<CommandControl> buttons;     // the buttons that run the action
};

inline constexpr const char *kDeviceCategory = "Device";

// All actions, in the order of the action list.
const std::vector<CommandRow> &commandTable();
const CommandRow &commandRow(Command command);

// The line the command sends now: its fixed line, or the one built from the
// inputs; empty for the window's own actions and for a missing input.
QString commandLine(const CommandRow &row, const CommandInputs &inputs);

// Resolves the inputs through the page's own index of the widgets it built
// (object name to widget).
CommandInputs resolveCommandInputs(const std::function<QWidget *(const QString &name)> &control);

// The console sends its text exactly as typed between CR and LF.
QString consoleLine(const QString &typed);

// Settings writes for SIM 1 or 2: "\r>S 6;<pin>\n" / "\r>S 14;<pin>\n" and
// "\r>S ISS1 <apn>;<login>;<password>\n".
QString pinWriteLine(int sim, const QString &pin);
QString accessWriteLine(int sim, const QString &apn, const QString &login, const QString &password);
