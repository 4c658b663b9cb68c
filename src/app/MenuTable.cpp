/*
 * Function-local static tables hold the menu bar as data. They give its three menus, their items
 * in display order and the five line speeds, each built once on first call and returned by const
 * reference. The small makers fill the fields a kind does not use, and a null caption leaves the
 * action's own.
 */
#include "app/MenuTable.h"

#include "serial/CommDrv.h"

namespace {

MenuItemSpec item(const char *menu, const char *name, Command command, const char *caption = nullptr)
{
    // Without a caption the item shows the caption of its command's action.
    return {menu, name, MenuItemKind::Action, command, caption};
}

MenuItemSpec separator(const char *menu, const char *name, MenuItemKind kind = MenuItemKind::Separator)
{
    // Command::Stop here only fills the field; the command is read for Action items alone.
    return {menu, name, kind, Command::Stop, nullptr};
}

MenuItemSpec speeds(const char *menu)
{
    // No name of its own: the block expands into the speedItemTable entries, each with its own
    // name.
    return {menu, nullptr, MenuItemKind::Speeds, Command::Stop, nullptr};
}

} // namespace

const std::vector<MenuSpec> &menuTable()
{
    // Bar order is this order; each item's menu field must match one of these names.
    static const std::vector<MenuSpec> menus = {
        {"FileItem", "&Файл"},
        {"DeviceItem", "&COM порт"},
        {"CommandsItem", "Команды"},
    };
    return menus;
}

const std::vector<MenuItemSpec> &menuItemTable()
{
    using C = Command;
    // Within each menu this is display order. Only N7 overrides its caption. N17 is the
    // PortEntriesEnd mark, so port entries found at run time go between N4 and N17.
    static const std::vector<MenuItemSpec> items = {
        item("FileItem", "N7", C::ClearLog, "Очистить лог-файл"),
        item("FileItem", "N5", C::SaveLog),
        separator("FileItem", "N3"),
        item("FileItem", "N21", C::GoHome),
        separator("FileItem", "N20"),
        item("FileItem", "N2", C::Close),
        item("DeviceItem", "StopItem", C::Stop),
        separator("DeviceItem", "N4"),
        // The port entries come here at run time.
        separator("DeviceItem", "N17", MenuItemKind::PortEntriesEnd),
        speeds("DeviceItem"),
        separator("DeviceItem", "N1"),
        item("DeviceItem", "FindItem", C::FindPorts),
        item("CommandsItem", "P1", C::DeviceRestart),
        separator("CommandsItem", "N28"),
        item("CommandsItem", "N14", C::ModuleLogOn),
        item("CommandsItem", "N15", C::ModuleLogOff),
        separator("CommandsItem", "N27"),
        item("CommandsItem", "GSMLogOn1", C::GsmLogOn),
        item("CommandsItem", "GSMLogOff1", C::GsmLogOff),
        separator("CommandsItem", "N16"),
        item("CommandsItem", "N18", C::UpdateParam),
        item("CommandsItem", "N19", C::UpdateState),
        item("CommandsItem", "GSMUpdate1", C::GsmUpdate),
        separator("CommandsItem", "N22"),
        item("CommandsItem", "WEB1", C::DeviceUpdateWeb),
        item("CommandsItem", "N23", C::DeviceUpdateLocal),
        item("CommandsItem", "WEB2", C::SettingsUpdateWeb),
        separator("CommandsItem", "N24"),
        item("CommandsItem", "N25", C::CoordinatePack),
        item("CommandsItem", "N26", C::ClearMemory),
    };
    return items;
}

const std::vector<SpeedItemSpec> &speedItemTable()
{
    // Fastest first. Each baudRateEnum is a TCommPortDriver enum value kept as an int, and the
    // window casts it back when an item is picked.
    static const std::vector<SpeedItemSpec> speeds = {
        {"br1", "Скорость 115200 бит/с", TCommPortDriver::br115200},
        {"br2", "Скорость 38400 бит/с", TCommPortDriver::br38400},
        {"br3", "Скорость 19200 бит/с", TCommPortDriver::br19200},
        {"br4", "Скорость 9600 бит/с", TCommPortDriver::br9600},
        {"br5", "Скорость 4800 бит/с", TCommPortDriver::br4800},
    };
    return speeds;
}
