#pragma once

#include <QString>
#include <vector>

// The service commands the terminal understands. A command line is a
// carriage return, ">" + letter + " " + arguments, and a line feed; the tool
// never waits for an answer, the terminal's reply arrives as ordinary
// telemetry.
struct DeviceCommand
{
    const char *action; // action name in the window's action list
    const char *line;   // the bytes sent, lead-in and line feed included
};

// The commands whose line is fixed: the "Команды" menu, the section header
// buttons and the settings read / automatic-mode requests.
const std::vector<DeviceCommand> &fixedCommands();

// The line for an action of fixedCommands(), or an empty text.
QString fixedCommandLine(const QString &action);

// The console sends its text exactly as typed between CR and LF.
QString consoleLine(const QString &typed);

// Settings writes for SIM 1 or 2: "\r>S 6;<pin>\n" / "\r>S 14;<pin>\n" and
// "\r>S ISS1 <apn>;<login>;<password>\n".
QString pinWriteLine(int sim, const QString &pin);
QString accessWriteLine(int sim, const QString &apn, const QString &login, const QString &password);

// The PIN check: the 1-based position of the first blank (an unfilled mask
// position), 0 when all four digits are there.
int pinBlockPosition(const QString &pin);

// The access-text check of an APN, login or password: the hint naming the
// last rule it breaks, empty when it is valid. Control characters (CR, LF
// and the like) are refused too, so a setting cannot split the command line.
QString accessTextProblem(const QString &text);
