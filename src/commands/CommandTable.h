#pragma once

#include "core/CommandControls.h"
#include "core/Controls.h"

#include <QString>

#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

// Every action of the window's action list, in its order: one row each,
// from which both the Command enum and the command table are made, so the
// two cannot drift apart. The window handles the rows without a line itself;
// the others send a command line to the terminal. The columns are those of
// CommandRow: identity, action name, caption, category, initial block count,
// menu shortcut, fixed line, line builder, then the buttons that run it (in
// parentheses).
// The writes start blocked: their edits are not checked yet. The restart
// caption begins with a Latin capital P.
#define PROBEX_COMMANDS(X)                                                                                             \
    X(Stop, "StopAction", "Стоп", kNoCategory, 0, "Ctrl+Space", kNoLine, nullptr, (B::Stop))                           \
    X(FindPorts, "FindAction", "Обновить список", kNoCategory, 0, "Ctrl+R", kNoLine, nullptr, ())                      \
    X(Close, "CloseAcion", "Выход", kCommon, 0, nullptr, kNoLine, nullptr, ())                                         \
    X(GoHome, "GoHome", "Домашняя страница", kCommon, 0, nullptr, kNoLine, nullptr, (B::Home))                         \
    X(ClearLog, "StatClear", "Очистить", kNoCategory, 0, nullptr, kNoLine, nullptr, ())                                \
    X(SaveLog, "SaveAction", "Сохранить лог-файл в..", kNoCategory, 0, nullptr, kNoLine, nullptr, ())                  \
    X(RunConsole, "DoCommand", "Выполнить", kDevice, 0, nullptr, kNoLine, &consoleCommand, (B::ConsoleRun))            \
    X(DeviceRestart, "DeviceRestart", "P\u0435\u0441\u0442\u0430\u0440\u0442 устройства", kDevice, 0, nullptr,         \
      "\r>D 1;0\n", nullptr, ())                                                                                       \
    X(ModuleLogOn, "LogOn", "Включить лог с модуля", kDevice, 0, nullptr, "\r>D 10;1\n", nullptr, (B::ModuleLogOn))    \
    X(ModuleLogOff, "LogOff", "Выключить лог с модуля", kDevice, 0, nullptr,                                           \
      "\r>D 10;0\n", nullptr, (B::ModuleLogOff))                                                                       \
    X(UpdateState, "UpdateState", "Обновить статус", kDevice, 0, nullptr, "\r>I 1\n", nullptr, (B::UpdateState))       \
    X(UpdateParam, "UpdateParam", "Обновить параметры", kDevice, 0, nullptr, "\r>I 0\n", nullptr, (B::UpdateParam))    \
    X(GsmUpdate, "GSMUpdate", "Обновить GSM", kDevice, 0, nullptr, "\r>I 7\n", nullptr, (B::GsmUpdate))                \
    X(GsmLogOn, "GSMLogOn", "Включить лог GSM", kDevice, 0, nullptr, "\r>D 9;1\n", nullptr, (B::GsmLogOn))             \
    X(GsmLogOff, "GSMLogOff", "Выключить лог GSM", kDevice, 0, nullptr, "\r>D 9;0\n", nullptr, (B::GsmLogOff))         \
    X(DeviceUpdateWeb, "DeviceUpdateWeb", "Обновить ПО через WEB", kDevice, 0, nullptr, "\r>D 2;0\n", nullptr, ())     \
    X(DeviceUpdateLocal, "DeviceUpdateLocal", "Обновить ПО локально", kDevice, 0, nullptr, "\r>D 3;0\n", nullptr, ())  \
    X(SettingsUpdateWeb, "SettingsUpdateWeb", "Обновить настройки через WEB ", kDevice, 0, nullptr,                    \
      "\r>D 0;0\n", nullptr, ())                                                                                       \
    X(CoordinatePack, "CoordinatePack", "Пакет с координатами", kDevice, 0, nullptr, "\r>D 4;1\n", nullptr, ())        \
    X(ClearMemory, "ClearMemory", "Очистить внешнюю память", kDevice, 0, nullptr, "\r>D 8;0\n", nullptr, ())           \
    X(PinRead, "SettingsPinRead", "Прочитать", kDevice, 0, nullptr, "\r>I 4\n", nullptr, (B::PinRead))                 \
    X(PinWrite1, "SettingsPinWrite", "Записать", kDevice, 1, nullptr, kNoLine, &pinWrite<1>, (B::PinWrite1))           \
    X(PinWrite2, "SettinsPinWrite2", "Записать", kDevice, 1, nullptr, kNoLine, &pinWrite<2>, (B::PinWrite2))           \
    X(AccessRead1, "SettingsStrRead", "Прочитать", kDevice, 0, nullptr, "\r>I 3\n", nullptr, (B::AccessRead1))         \
    X(AccessRead2, "SettingsStrRead2", "Прочитать", kDevice, 0, nullptr, "\r>I 9\n", nullptr, (B::AccessRead2))        \
    X(AccessWrite1, "SettingsStrWrite", "Записать", kDevice, 1, nullptr, kNoLine, &accessWrite<1>, (B::AccessWrite1))  \
    X(AccessWrite2, "SettingsStrWrite2", "Записать", kDevice, 1, nullptr, kNoLine, &accessWrite<2>, (B::AccessWrite2)) \
    X(AccessAuto1, "SettingsStrAuto", "Автоматический режим", kDevice, 0, nullptr,                                     \
      "\r>S ISS1 auto;auto;auto\n", nullptr, (B::AccessAuto1))                                                         \
    X(AccessAuto2, "SettingsStrAuto2", "Автоматический режим", kDevice, 0, nullptr,                                    \
      "\r>S ISS2 auto;auto;auto\n", nullptr, (B::AccessAuto2))

enum class Command {
#define PROBEX_COMMAND_ID(id, ...) id,
    PROBEX_COMMANDS(PROBEX_COMMAND_ID)
#undef PROBEX_COMMAND_ID
};

#define PROBEX_COMMAND_ONE(id, ...) +1
inline constexpr int kCommandCount = 0 PROBEX_COMMANDS(PROBEX_COMMAND_ONE);
#undef PROBEX_COMMAND_ONE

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

// Takes the inputs from the page's handles: its decoders' controls by
// identity, and the console's edit.
CommandInputs resolveCommandInputs(const std::function<QWidget *(Control control)> &control, QWidget *console);

// The console sends its text exactly as typed between CR and LF.
QString consoleLine(const QString &typed);

// Settings writes for SIM 1 or 2: "\r>S 6;<pin>\n" / "\r>S 14;<pin>\n" and
// "\r>S ISS1 <apn>;<login>;<password>\n".
QString pinWriteLine(int sim, const QString &pin);
QString accessWriteLine(int sim, const QString &apn, const QString &login, const QString &password);
