/*
 * Holds the terminal's fixed command lines in a function-local static table that is built on first
 * use. It also holds the helpers that build lines from typed text. fixedCommandLine looks an
 * action name up in that table. The write builders join their texts unchanged, so separators
 * inside a text are kept out by accessTextProblem's rules.
 */
#include "commands/CommandSet.h"

const std::vector<DeviceCommand> &fixedCommands()
{
    static const std::vector<DeviceCommand> commands = {
        {"DeviceRestart", "\r>D 1;0\n"},
        {"LogOn", "\r>D 10;1\n"},
        {"LogOff", "\r>D 10;0\n"},
        {"GSMLogOn", "\r>D 9;1\n"},
        {"GSMLogOff", "\r>D 9;0\n"},
        {"UpdateParam", "\r>I 0\n"},
        {"UpdateState", "\r>I 1\n"},
        {"GSMUpdate", "\r>I 7\n"},
        {"DeviceUpdateWeb", "\r>D 2;0\n"},
        {"DeviceUpdateLocal", "\r>D 3;0\n"},
        {"SettingsUpdateWeb", "\r>D 0;0\n"},
        {"CoordinatePack", "\r>D 4;1\n"},
        {"ClearMemory", "\r>D 8;0\n"},
        {"SettingsPinRead", "\r>I 4\n"},
        {"SettingsStrRead", "\r>I 3\n"},
        {"SettingsStrRead2", "\r>I 9\n"},
        {"SettingsStrAuto", "\r>S ISS1 auto;auto;auto\n"},
        {"SettingsStrAuto2", "\r>S ISS2 auto;auto;auto\n"},
    };
    return commands;
}

QString fixedCommandLine(const QString &action)
{
    for (const DeviceCommand &command : fixedCommands()) {
        // This is a linear search by action name. An unknown action ends with an empty QString.
        if (action == QLatin1String(command.action))
            return QString::fromLatin1(command.line);
    }
    return {};
}

QString consoleLine(const QString &typed)
{
    return QLatin1Char('\r') + typed + QLatin1Char('\n');
}

QString pinWriteLine(int sim, const QString &pin)
{
    // SIM 2 writes setting 14, and any other sim number, not only 1, writes setting 6. For
    // example, sim 1 with pin "1234" gives "\r>S 6;1234\n".
    const QString setting = sim == 2 ? QStringLiteral("14") : QStringLiteral("6");
    return QStringLiteral("\r>S ") + setting + QLatin1Char(';') + pin + QLatin1Char('\n');
}

QString accessWriteLine(int sim, const QString &apn, const QString &login, const QString &password)
{
    // Any sim other than 2 addresses ISS1. The three texts are joined with ';' as they are, which
    // is why the access check refuses ';' and '>'.
    return QStringLiteral("\r>S ISS%1 ").arg(sim == 2 ? 2 : 1) + apn + QLatin1Char(';') + login + QLatin1Char(';')
        + password + QLatin1Char('\n');
}

int pinBlockPosition(const QString &pin)
{
    // indexOf gives -1 when there is no blank, so adding 1 yields 0. A blank first character gives
    // 1.
    return int(pin.indexOf(QLatin1Char(' '))) + 1;
}

QString accessTextProblem(const QString &text)
{
    // Later rules overwrite earlier ones: the hint names the most serious.
    QString hint;
    if (text.size() < 3)
        hint = QStringLiteral("Слишком короткая строка");
    // No text can be both under 3 and over 30 characters, so these two rules never compete.
    if (text.size() > 30)
        hint = QStringLiteral("Слишком длинная строка");
    if (text.contains(QLatin1Char(';')))
        hint = QStringLiteral("Недопустимый символ ';'");
    if (text.contains(QLatin1Char('>')))
        hint = QStringLiteral("Недопустимый символ '>'");
    // The control-character rule runs last and wins. For example, "a\r" is too short and also
    // holds CR, and the hint names the control character.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            hint = QStringLiteral("Недопустимый управляющий символ");
            break;
        }
    }
    return hint;
}
