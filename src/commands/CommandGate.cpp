/*
 * Decides in one place whether each action of the command table is enabled. The constructor
 * resolves each row's action and seeds its block count from the row. Every change of the port or a
 * count reapplies the rule through apply, and the count is mirrored into the action's "tag"
 * property.
 */
#include "commands/CommandGate.h"

#include <QAction>

#include <cstring>

CommandGate::CommandGate(const ActionOf &action)
{
    for (const CommandRow &row : commandTable()) {
        m_actions[size_t(row.command)] = action(row.command);
        m_blocks[size_t(row.command)] = row.tag;
        if (QAction *act = m_actions[size_t(row.command)])
            act->setProperty("tag", row.tag);
        // Applied per row, so each Device action starts out disabled while the port is still
        // closed.
        apply(row.command);
    }
}

bool CommandGate::enabled(const CommandRow &row, bool portOpen, int blocks)
{
    if (std::strcmp(row.category, kDeviceCategory) != 0)
        return true;
    return portOpen && blocks == 0;
}

void CommandGate::setPortOpen(bool open)
{
    m_portOpen = open;
    for (const CommandRow &row : commandTable())
        apply(row.command);
}

void CommandGate::setBlocks(Command command, int blocks)
{
    m_blocks[size_t(command)] = blocks;
    if (QAction *act = m_actions[size_t(command)])
        act->setProperty("tag", blocks);
    apply(command);
}

void CommandGate::apply(Command command) const
{
    const CommandRow &row = commandRow(command);
    // The window's own actions are left as they are: nothing here decides them.
    if (std::strcmp(row.category, kDeviceCategory) != 0)
        return;
    if (QAction *act = m_actions[size_t(command)])
        act->setEnabled(enabled(row, m_portOpen, m_blocks[size_t(command)]));
}
