#include "commands/CommandTable.h"

#include "core/Controls.h"

#include <QLineEdit>
#include <QWidget>

namespace {

constexpr const char *kCommon = "Common";
constexpr const char *kDevice = kDeviceCategory;

QString consoleCommand(const CommandInputs &in)
{
    return in.console ? consoleLine(in.console->text()) : QString();
}

template <int Sim> QString pinWrite(const CommandInputs &in)
{
    const QLineEdit *pin = in.pins[Sim - 1];
    return pin ? pinWriteLine(Sim, pin->text()) : QString();
}

template <int Sim> QString accessWrite(const CommandInputs &in)
{
    QLineEdit *const *texts = in.access[Sim - 1];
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
    using C = Command;
    using B = CommandControl;
    // The rows stand in the order of Command, which is the action list's.
    return {
        {C::Stop, "StopAction", "Стоп", "", 0, "Ctrl+Space", kNoLine, nullptr, {B::Stop}},
        {C::FindPorts, "FindAction", "Обновить список", "", 0, "Ctrl+R", kNoLine, nullptr, {}},
        {C::Close, "CloseAcion", "Выход", kCommon, 0, nullptr, kNoLine, nullptr, {}},
        {C::GoHome, "GoHome", "Домашняя страница", kCommon, 0, nullptr, kNoLine, nullptr, {B::Home}},
        {C::ClearLog, "StatClear", "Очистить", "", 0, nullptr, kNoLine, nullptr, {}},
        {C::SaveLog, "SaveAction", "Сохранить лог-файл в..", "", 0, nullptr, kNoLine, nullptr, {}},
        {C::RunConsole, "DoCommand", "Выполнить", kDevice, 0, nullptr, kNoLine, &consoleCommand, {B::ConsoleRun}},
        // The restart caption begins with a Latin capital P.
        {C::DeviceRestart, "DeviceRestart", "P\u0435\u0441\u0442\u0430\u0440\u0442 устройства", kDevice, 0, nullptr,
         "\r>D 1;0\n", nullptr, {}},
        {C::ModuleLogOn, "LogOn", "Включить лог с модуля", kDevice, 0, nullptr, "\r>D 10;1\n", nullptr,
         {B::ModuleLogOn}},
        {C::ModuleLogOff, "LogOff", "Выключить лог с модуля", kDevice, 0, nullptr, "\r>D 10;0\n", nullptr,
         {B::ModuleLogOff}},
        {C::UpdateState, "UpdateState", "Обновить статус", kDevice, 0, nullptr, "\r>I 1\n", nullptr, {B::UpdateState}},
        {C::UpdateParam, "UpdateParam", "Обновить параметры", kDevice, 0, nullptr, "\r>I 0\n", nullptr,
         {B::UpdateParam}},
        {C::GsmUpdate, "GSMUpdate", "Обновить GSM", kDevice, 0, nullptr, "\r>I 7\n", nullptr, {B::GsmUpdate}},
        {C::GsmLogOn, "GSMLogOn", "Включить лог GSM", kDevice, 0, nullptr, "\r>D 9;1\n", nullptr, {B::GsmLogOn}},
        {C::GsmLogOff, "GSMLogOff", "Выключить лог GSM", kDevice, 0, nullptr, "\r>D 9;0\n", nullptr, {B::GsmLogOff}},
        {C::DeviceUpdateWeb, "DeviceUpdateWeb", "Обновить ПО через WEB", kDevice, 0, nullptr, "\r>D 2;0\n", nullptr, {}},
        {C::DeviceUpdateLocal, "DeviceUpdateLocal", "Обновить ПО локально", kDevice, 0, nullptr, "\r>D 3;0\n", nullptr,
         {}},
        {C::SettingsUpdateWeb, "SettingsUpdateWeb", "Обновить настройки через WEB ", kDevice, 0, nullptr,
         "\r>D 0;0\n", nullptr, {}},
        {C::CoordinatePack, "CoordinatePack", "Пакет с координатами", kDevice, 0, nullptr, "\r>D 4;1\n", nullptr, {}},
        {C::ClearMemory, "ClearMemory", "Очистить внешнюю память", kDevice, 0, nullptr, "\r>D 8;0\n", nullptr, {}},
        {C::PinRead, "SettingsPinRead", "Прочитать", kDevice, 0, nullptr, "\r>I 4\n", nullptr, {B::PinRead}},
        // The writes start blocked: their edits are not checked yet.
        {C::PinWrite1, "SettingsPinWrite", "Записать", kDevice, 1, nullptr, kNoLine, &pinWrite<1>, {B::PinWrite1}},
        {C::PinWrite2, "SettinsPinWrite2", "Записать", kDevice, 1, nullptr, kNoLine, &pinWrite<2>, {B::PinWrite2}},
        {C::AccessRead1, "SettingsStrRead", "Прочитать", kDevice, 0, nullptr, "\r>I 3\n", nullptr, {B::AccessRead1}},
        {C::AccessRead2, "SettingsStrRead2", "Прочитать", kDevice, 0, nullptr, "\r>I 9\n", nullptr, {B::AccessRead2}},
        {C::AccessWrite1, "SettingsStrWrite", "Записать", kDevice, 1, nullptr, kNoLine, &accessWrite<1>,
         {B::AccessWrite1}},
        {C::AccessWrite2, "SettingsStrWrite2", "Записать", kDevice, 1, nullptr, kNoLine, &accessWrite<2>,
         {B::AccessWrite2}},
        {C::AccessAuto1, "SettingsStrAuto", "Автоматический режим", kDevice, 0, nullptr, "\r>S ISS1 auto;auto;auto\n",
         nullptr, {B::AccessAuto1}},
        {C::AccessAuto2, "SettingsStrAuto2", "Автоматический режим", kDevice, 0, nullptr,
         "\r>S ISS2 auto;auto;auto\n", nullptr, {B::AccessAuto2}},
    };
}

} // namespace

const std::vector<CommandRow> &commandTable()
{
    static const std::vector<CommandRow> table = buildTable();
    return table;
}

const CommandRow &commandRow(Command command)
{
    const CommandRow &row = commandTable().at(size_t(command));
    Q_ASSERT(row.command == command);
    return row;
}

QString commandLine(const CommandRow &row, const CommandInputs &inputs)
{
    if (row.line)
        return QString::fromLatin1(row.line);
    return row.build ? row.build(inputs) : QString();
}

CommandInputs resolveCommandInputs(const std::function<QWidget *(const QString &name)> &control)
{
    auto edit = [&control](const QString &name) { return qobject_cast<QLineEdit *>(control(name)); };
    CommandInputs inputs;
    inputs.console = edit(commandControlName(CommandControl::ConsoleEdit));
    for (int sim = 0; sim < 2; ++sim) {
        inputs.pins[sim] = edit(controlName(kPinEdits[sim]));
        for (int field = 0; field < 3; ++field)
            inputs.access[sim][field] = edit(controlName(kAccessEdits[sim][field]));
    }
    inputs.unitId = edit(controlName(Control::LL_DN));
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
