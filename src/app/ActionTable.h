#pragma once

#include <vector>

// The window's action list and menu bar as data: the window builds both from
// these tables in one loop each.
struct ActionSpec
{
    const char *name;
    const char *caption;
    const char *category; // "Device" actions follow the connection state
    int tag;              // a Device action runs only while its tag is 0
};

enum class MenuItemKind { Action, Separator };

struct MenuItemSpec
{
    const char *menu;    // object name of the menu
    const char *name;    // object name of the item
    MenuItemKind kind;
    const char *action;  // the action it triggers (nullptr for separators and own handlers)
    const char *caption; // the item's own caption, nullptr: the action's
    const char *shortcut;
};

struct MenuSpec
{
    const char *name;
    const char *title;
};

const std::vector<ActionSpec> &actionTable();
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
