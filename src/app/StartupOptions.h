#pragma once

#include <QString>
#include <QStringList>

class TForm1;

// What the command line of probex asks for. It is read before the application
// object exists, so that --help and --version work without a display.
struct StartupOptions
{
    enum class Outcome {
        Run,         // open the window
        ShowHelp,    // print `text` to standard output and exit with 0
        ShowVersion, // print `text` to standard output and exit with 0
        Invalid,     // print `text` to standard error and exit with kUsageExitCode
    };
    static constexpr int kUsageExitCode = 2;

    Outcome outcome = Outcome::Run;
    QString text;     // the help, the version line or what is wrong
    QString portPath; // the device to connect to at start; empty: none
    int speed = 0;    // line speed in bits per second; 0: the default
    QString recordPath; // the file the session is recorded to from the start; empty: none
};

// The program's version ("0.91") and its name with it ("Veltor Probex 0.91"),
// as the build gives them.
QString programVersion();
QString programNameAndVersion();

// The program's arguments as Qt strings; the first is the program itself.
QStringList startupArguments(int argc, char *argv[]);

// Reads the arguments. Qt's own options (-platform, -style, ...) are let
// through for the application object.
StartupOptions parseStartupOptions(const QStringList &arguments);

// Prints what an outcome other than Run has to say; returns the exit code.
int reportStartupOutcome(const StartupOptions &options);

// Picks the speed and then the port as the user would in the "COM порт" menu.
// False when the port did not open; *problem then says why.
bool applyStartupOptions(TForm1 &form, const StartupOptions &options, QString *problem);
