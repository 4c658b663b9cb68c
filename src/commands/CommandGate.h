#pragma once

#include "commands/CommandTable.h"

#include <array>
#include <functional>

class QAction;

// Whether each action of the command table may run, decided in one place.
// An action that reaches the terminal (category "Device") is enabled only
// while the port is open and nothing blocks it; the window's own actions
// always are. A block is an input that fails its check (a PIN with a blank,
// an access text with a forbidden character): the gate keeps each action's
// block count and mirrors it into the action's "tag" property, which is how
// the rest of the world reads it.
class CommandGate
{
public:
    using ActionOf = std::function<QAction *(Command)>;

    // The actions start with the block counts of their table rows and the
    // port closed.
    explicit CommandGate(const ActionOf &action);

    // The rule itself, for one row.
    static bool enabled(const CommandRow &row, bool portOpen, int blocks);

    // The port opened or closed: every "Device" action follows.
    void setPortOpen(bool open);
    bool portOpen() const { return m_portOpen; }

    // An input check counted `blocks` faults in what the action would send.
    void setBlocks(Command command, int blocks);
    int blocks(Command command) const { return m_blocks[size_t(command)]; }
    // Whether the action runs when triggered: a blocked write sends nothing,
    // whoever triggers it.
    bool blocked(Command command) const { return blocks(command) != 0; }

private:
    void apply(Command command) const;

    std::array<QAction *, kCommandCount> m_actions{};
    std::array<int, kCommandCount> m_blocks{};
    bool m_portOpen = false;
};
