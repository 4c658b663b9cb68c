/*
 * Describes the window's actions, menus, menu items and line speeds as four constant tables. Each
 * table is built on its first call and returned by reference for the rest of the program. The
 * tables are joined by name: an item's menu must match a MenuSpec name and its action an
 * ActionSpec name, spelling included, so renaming a row means renaming every row that refers to
 * it. Within a menu, row order is display order. The speed rows tie each caption to a
 * TCommPortDriver rate value.
 */
#include "app/ActionTable.h"

#include "serial/CommDrv.h"

namespace {
// Actions tagged kCommon or left with an empty category are not Device actions, so the
// connection-state rule does not apply to them.
constexpr const char *kDevice = "Device";
constexpr const char *kCommon = "Common";
} // namespace

const std::vector<ActionSpec> &actionTable()
{
    // A function-local static is built once on the first call, even with threads, and the
    // reference stays valid until exit. Only the write actions start with tag 1; every read, auto
    // and command action starts at 0.
    static const std::vector<ActionSpec> actions = {
        {"StopAction", "Стоп", "", 0},
        {"FindAction", "Обновить список", "", 0},
        {"CloseAcion", "Выход", kCommon, 0},
        {"GoHome", "Домашняя страница", kCommon, 0},
        {"StatClear", "Очистить", "", 0},
        {"SaveAction", "Сохранить лог-файл в..", "", 0},
        {"DoCommand", "Выполнить", kDevice, 0},
        // The restart caption begins with a Latin capital P.
        {"DeviceRestart", "P\u0435\u0441\u0442\u0430\u0440\u0442 устройства", kDevice, 0},
        {"LogOn", "Включить лог с модуля", kDevice, 0},
        {"LogOff", "Выключить лог с модуля", kDevice, 0},
        {"UpdateState", "Обновить статус", kDevice, 0},
        {"UpdateParam", "Обновить параметры", kDevice, 0},
        {"GSMUpdate", "Обновить GSM", kDevice, 0},
        {"GSMLogOn", "Включить лог GSM", kDevice, 0},
        {"GSMLogOff", "Выключить лог GSM", kDevice, 0},
        {"DeviceUpdateWeb", "Обновить ПО через WEB", kDevice, 0},
        {"DeviceUpdateLocal", "Обновить ПО локально", kDevice, 0},
        {"SettingsUpdateWeb", "Обновить настройки через WEB ", kDevice, 0},
        {"CoordinatePack", "Пакет с координатами", kDevice, 0},
        {"ClearMemory", "Очистить внешнюю память", kDevice, 0},
        {"SettingsPinRead", "Прочитать", kDevice, 0},
        {"SettingsPinWrite", "Записать", kDevice, 1},
        {"SettinsPinWrite2", "Записать", kDevice, 1},
        {"SettingsStrRead", "Прочитать", kDevice, 0},
        {"SettingsStrRead2", "Прочитать", kDevice, 0},
        {"SettingsStrWrite", "Записать", kDevice, 1},
        {"SettingsStrWrite2", "Записать", kDevice, 1},
        {"SettingsStrAuto", "Автоматический режим", kDevice, 0},
        {"SettingsStrAuto2", "Автоматический режим", kDevice, 0},
    };
    return actions;
}

const std::vector<MenuSpec> &menuTable()
{
    // The names here are the values that menu item rows put in their menu field.
    static const std::vector<MenuSpec> menus = {
        {"FileItem", "&Файл"},
        {"DeviceItem", "&COM порт"},
        {"CommandsItem", "Команды"},
    };
    return menus;
}

const std::vector<MenuItemSpec> &menuItemTable()
{
    using K = MenuItemKind;
    // A menu's rows are added in this order. A nullptr caption takes the action's own caption, so
    // only StatClear's item reads differently from its action. Only StopItem and FindItem carry
    // shortcuts.
    static const std::vector<MenuItemSpec> items = {
        {"FileItem", "N7", K::Action, "StatClear", "Очистить лог-файл", nullptr},
        {"FileItem", "N5", K::Action, "SaveAction", nullptr, nullptr},
        {"FileItem", "N3", K::Separator, nullptr, nullptr, nullptr},
        {"FileItem", "N21", K::Action, "GoHome", nullptr, nullptr},
        {"FileItem", "N20", K::Separator, nullptr, nullptr, nullptr},
        {"FileItem", "N2", K::Action, "CloseAcion", nullptr, nullptr},
        // Port entries are inserted between N4 and N17 at run time.
        {"DeviceItem", "StopItem", K::Action, "StopAction", nullptr, "Ctrl+Space"},
        {"DeviceItem", "N4", K::Separator, nullptr, nullptr, nullptr},
        {"DeviceItem", "N17", K::Separator, nullptr, nullptr, nullptr},
        // br1..br5 follow here (speedItemTable), then:
        {"DeviceItem", "N1", K::Separator, nullptr, nullptr, nullptr},
        {"DeviceItem", "FindItem", K::Action, "FindAction", nullptr, "Ctrl+R"},
        {"CommandsItem", "P1", K::Action, "DeviceRestart", nullptr, nullptr},
        {"CommandsItem", "N28", K::Separator, nullptr, nullptr, nullptr},
        {"CommandsItem", "N14", K::Action, "LogOn", nullptr, nullptr},
        {"CommandsItem", "N15", K::Action, "LogOff", nullptr, nullptr},
        {"CommandsItem", "N27", K::Separator, nullptr, nullptr, nullptr},
        {"CommandsItem", "GSMLogOn1", K::Action, "GSMLogOn", nullptr, nullptr},
        {"CommandsItem", "GSMLogOff1", K::Action, "GSMLogOff", nullptr, nullptr},
        {"CommandsItem", "N16", K::Separator, nullptr, nullptr, nullptr},
        {"CommandsItem", "N18", K::Action, "UpdateParam", nullptr, nullptr},
        {"CommandsItem", "N19", K::Action, "UpdateState", nullptr, nullptr},
        {"CommandsItem", "GSMUpdate1", K::Action, "GSMUpdate", nullptr, nullptr},
        {"CommandsItem", "N22", K::Separator, nullptr, nullptr, nullptr},
        {"CommandsItem", "WEB1", K::Action, "DeviceUpdateWeb", nullptr, nullptr},
        {"CommandsItem", "N23", K::Action, "DeviceUpdateLocal", nullptr, nullptr},
        {"CommandsItem", "WEB2", K::Action, "SettingsUpdateWeb", nullptr, nullptr},
        {"CommandsItem", "N24", K::Separator, nullptr, nullptr, nullptr},
        {"CommandsItem", "N25", K::Action, "CoordinatePack", nullptr, nullptr},
        {"CommandsItem", "N26", K::Action, "ClearMemory", nullptr, nullptr},
    };
    return items;
}

const std::vector<SpeedItemSpec> &speedItemTable()
{
    // The caption is display text only; the rate comes from the enum value beside it.
    static const std::vector<SpeedItemSpec> speeds = {
        {"br1", "Скорость 115200 бит/с", TCommPortDriver::br115200},
        {"br2", "Скорость 38400 бит/с", TCommPortDriver::br38400},
        {"br3", "Скорость 19200 бит/с", TCommPortDriver::br19200},
        {"br4", "Скорость 9600 бит/с", TCommPortDriver::br9600},
        {"br5", "Скорость 4800 бит/с", TCommPortDriver::br4800},
    };
    return speeds;
}
