#pragma once

#include <QLatin1String>

#include <iterator>

// The controls through which the user runs commands: the buttons bound to an
// action of the command table, and the console's edit. The page that builds
// them and the command table that binds them both take the object name from
// here, so each name is written once.
enum class CommandControl {
    Stop,           // SpeedButton9, in the connection section's title bar
    Home,           // SpeedButton5, the footer's home page button
    ModuleLogOn,    // SpeedButton4, "Навигация" title bar
    ModuleLogOff,   // SpeedButton1
    UpdateParam,    // SpeedButton3, "Параметры устройства" title bar
    UpdateState,    // SpeedButton2, "Статус" title bar
    GsmLogOn,       // SpeedButton7, "GSM" title bar
    GsmLogOff,      // SpeedButton6
    GsmUpdate,      // SpeedButton8
    ConsoleEdit,    // SendBox, the console's command line
    ConsoleRun,     // Button1, "Выполнить" beside it
    PinWrite1,      // SP_Write
    PinRead,        // SP_Read
    PinWrite2,      // SP_Write2
    AccessWrite1,   // Button4
    AccessRead1,    // Button5
    AccessAuto1,    // Button2
    AccessWrite2,   // Button3
    AccessRead2,    // Button6
    AccessAuto2,    // Button7
};

namespace CommandControlNames {
// In the order of CommandControl.
inline constexpr const char *kNames[] = {
    "SpeedButton9", "SpeedButton5", "SpeedButton4", "SpeedButton1", "SpeedButton3", "SpeedButton2", "SpeedButton7",
    "SpeedButton6", "SpeedButton8", "SendBox",      "Button1",      "SP_Write",     "SP_Read",      "SP_Write2",
    "Button4",      "Button5",      "Button2",      "Button3",      "Button6",      "Button7",
};
} // namespace CommandControlNames

inline constexpr int kCommandControlCount = int(std::size(CommandControlNames::kNames));
static_assert(kCommandControlCount == int(CommandControl::AccessAuto2) + 1, "one name per command control");

// The control's object name.
inline QLatin1String commandControlName(CommandControl control)
{
    return QLatin1String(CommandControlNames::kNames[int(control)]);
}
