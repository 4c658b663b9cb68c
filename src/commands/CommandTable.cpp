/*
 * Expands the PROBEX_COMMANDS list into a static table of CommandRow, one row per Command in enum
 * order, so commandRow can index the table by the enum's value. Each row carries either fixed
 * bytes or a build function. A build function reads line edits gathered once by
 * resolveCommandInputs. commandLine prefers the fixed bytes, and a builder returns an empty text
 * when an edit it needs is missing.
 */
#include "commands/CommandTable.h"

#include "core/Controls.h"

#include <QLineEdit>
#include <QWidget>

namespace {

constexpr const char *kCommon = "Common";
constexpr const char *kDevice = kDeviceCategory;

QString consoleCommand(const CommandInputs &in)
{
    // Without a console edit the result is an empty text, not a bare CR LF.
    return in.console ? consoleLine(in.console->text()) : QString();
}

template <int Sim> QString pinWrite(const CommandInputs &in)
{
    // Sim is 1 or 2 and selects pins[Sim - 1]. The template gives each row a plain function
    // pointer per SIM.
    const QLineEdit *pin = in.pins[Sim - 1];
    return pin ? pinWriteLine(Sim, pin->text()) : QString();
}

template <int Sim> QString accessWrite(const CommandInputs &in)
{
    QLineEdit *const *texts = in.access[Sim - 1];
    // All three edits must exist. If one is missing, no line is built at all, rather than a write
    // with an empty field.
    if (!texts[0] || !texts[1] || !texts[2])
        return {};
    return accessWriteLine(Sim, texts[0]->text(), texts[1]->text(), texts[2]->text());
}

// The "Настройки" edits the settings writes are made of.
constexpr Control kPinEdits[2] = {Control::LL_SP, Control::LL_SP2};
constexpr Control kAccessEdits[2][3] = {{Control::LL_SS01, Control::LL_SS11, Control::LL_SS21},
                                        {Control::LL_SS02, Control::LL_SS12, Control::LL_SS22}};
constexpr const char *kNoLine = nullptr;

std::vector<CommandRow> buildTable()
{
    using B = CommandControl;
    // B and kNoCategory are declared here because the list's entries name them. Each X(...)
    // becomes a braced CommandRow, and its parenthesised button list is unwrapped by placing
    // PROBEX_COMMAND_BUTTONS before it.
    constexpr const char *kNoCategory = "";
    // One row per line of the list, in the order of Command.
    return {
#define PROBEX_COMMAND_BUTTONS(...) __VA_ARGS__
#define PROBEX_COMMAND_ROW(id, action, caption, category, tag, shortcut, line, build, buttons)                        \
    {Command::id, action, caption, category, tag, shortcut, line, build, {PROBEX_COMMAND_BUTTONS buttons}},
        PROBEX_COMMANDS(PROBEX_COMMAND_ROW)
#undef PROBEX_COMMAND_ROW
#undef PROBEX_COMMAND_BUTTONS
    };
}

} // namespace

const std::vector<CommandRow> &commandTable()
{
    // The table is built on the first call and kept for the rest of the program.
    static const std::vector<CommandRow> table = buildTable();
    return table;
}

const CommandRow &commandRow(Command command)
{
    // The table and the enum are made of the same list, in its order.
    return commandTable()[size_t(command)];
}

QString commandLine(const CommandRow &row, const CommandInputs &inputs)
{
    // A row that has neither a line nor a builder, like the window's own actions, gives an empty
    // text.
    if (row.line)
        return QString::fromLatin1(row.line);
    return row.build ? row.build(inputs) : QString();
}

CommandInputs resolveCommandInputs(const std::function<QWidget *(Control control)> &control, QWidget *console)
{
    // qobject_cast yields null for a missing control or for one that is not a QLineEdit. The
    // matching builder then returns nothing.
    auto edit = [&control](Control identity) { return qobject_cast<QLineEdit *>(control(identity)); };
    CommandInputs inputs;
    inputs.console = qobject_cast<QLineEdit *>(console);
    for (int sim = 0; sim < 2; ++sim) {
        inputs.pins[sim] = edit(kPinEdits[sim]);
        for (int field = 0; field < 3; ++field)
            inputs.access[sim][field] = edit(kAccessEdits[sim][field]);
    }
    // The unit ID edit is resolved as well, even though no builder reads it.
    inputs.unitId = edit(Control::LL_DN);
    return inputs;
}

QString consoleLine(const QString &typed)
{
    return QLatin1Char('\r') + typed + QLatin1Char('\n');
}

QString pinWriteLine(int sim, const QString &pin)
{
    const QString setting = sim == 2 ? QStringLiteral("14") : QStringLiteral("6");
    return QStringLiteral("\r>S ") + setting + QLatin1Char(';') + pin + QLatin1Char('\n');
}

QString accessWriteLine(int sim, const QString &apn, const QString &login, const QString &password)
{
    return QStringLiteral("\r>S ISS%1 ").arg(sim == 2 ? 2 : 1) + apn + QLatin1Char(';') + login + QLatin1Char(';')
        + password + QLatin1Char('\n');
}
