#pragma once

#include "commands/CommandTable.h"

#include <vector>

// The window's menu bar as data: the window builds it from these tables in
// one loop each. A menu item names an action of the command table and takes
// its caption and shortcut from the action's row.
enum class MenuItemKind {
    Action,
    Separator,
    PortEntriesEnd, // a separator; the port entries are inserted before it
    Speeds,         // the line speeds of speedItemTable(), a radio group
};

struct MenuItemSpec
{
    const char *menu;    // object name of the menu
    const char *name;    // object name of the item (nullptr for Speeds)
    MenuItemKind kind;
    Command command;     // the action it triggers (Action items only)
    const char *caption; // the item's own caption, nullptr: the action's
};

struct MenuSpec
{
    const char *name;
    const char *title;
};

const std::vector<MenuSpec> &menuTable();
const std::vector<MenuItemSpec> &menuItemTable();

// The five line speeds of the "COM порт" menu, fastest first.
struct SpeedItemSpec
{
    const char *name;
    const char *caption;
    int baudRateEnum; // TCommPortDriver::TPortBaudRate value
};
const std::vector<SpeedItemSpec> &speedItemTable();
