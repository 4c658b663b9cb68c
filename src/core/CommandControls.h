#pragma once

#include <QLatin1String>

// The controls through which the user runs commands: the buttons bound to an
// action of the command table, and the console's edit. The page that builds
// them and the command table that binds them both take the object name from
// here, so each name is written once.
#define PROBEX_COMMAND_CONTROLS(X)                                                                                     \
    X(Stop, "SpeedButton9")         /* the connection section's title bar */                                           \
    X(Home, "SpeedButton5")         /* the footer's home page button */                                                \
    X(ModuleLogOn, "SpeedButton4")  /* "Навигация" title bar */                                                        \
    X(ModuleLogOff, "SpeedButton1") /* "Навигация" title bar */                                                        \
    X(UpdateParam, "SpeedButton3")  /* "Параметры устройства" title bar */                                             \
    X(UpdateState, "SpeedButton2")  /* "Статус" title bar */                                                           \
    X(GsmLogOn, "SpeedButton7")     /* "GSM" title bar */                                                              \
    X(GsmLogOff, "SpeedButton6")    /* "GSM" title bar */                                                              \
    X(GsmUpdate, "SpeedButton8")    /* "GSM" title bar */                                                              \
    X(ConsoleEdit, "SendBox")       /* the console's command line */                                                   \
    X(ConsoleRun, "Button1")        /* "Выполнить" beside it */                                                        \
    X(PinWrite1, "SP_Write")                                                                                           \
    X(PinRead, "SP_Read")                                                                                              \
    X(PinWrite2, "SP_Write2")                                                                                          \
    X(AccessWrite1, "Button4")                                                                                         \
    X(AccessRead1, "Button5")                                                                                          \
    X(AccessAuto1, "Button2")                                                                                          \
    X(AccessWrite2, "Button3")                                                                                         \
    X(AccessRead2, "Button6")                                                                                          \
    X(AccessAuto2, "Button7")

enum class CommandControl {
#define PROBEX_CONTROL_ID(id, name) id,
    PROBEX_COMMAND_CONTROLS(PROBEX_CONTROL_ID)
#undef PROBEX_CONTROL_ID
};

namespace CommandControlNames {
inline constexpr const char *kNames[] = {
#define PROBEX_CONTROL_NAME(id, name) name,
    PROBEX_COMMAND_CONTROLS(PROBEX_CONTROL_NAME)
#undef PROBEX_CONTROL_NAME
};
} // namespace CommandControlNames

inline constexpr int kCommandControlCount = int(sizeof CommandControlNames::kNames / sizeof *CommandControlNames::kNames);

// The control's object name.
inline QLatin1String commandControlName(CommandControl control)
{
    return QLatin1String(CommandControlNames::kNames[int(control)]);
}
