#pragma once

#include "commands/CommandTable.h"

#include <QObject>
#include <functional>

class QAction;
class QLineEdit;

// The "Настройки" section: SIM PINs and GPRS access texts are checked as they
// are typed or read back; a write action runs only while its input passes.
// The blocks are counted in the write action's "tag" (0: may run), which the
// window's connection state also respects. The writes themselves are lines
// of the command table.
class SettingsEditors : public QObject
{
    Q_OBJECT
public:
    using PortOpen = std::function<bool()>;
    using ActionOf = std::function<QAction *(Command)>;

    SettingsEditors(QObject *parent, const CommandInputs &inputs, const ActionOf &action, PortOpen portOpen);

private:
    struct Sim
    {
        QLineEdit *pin = nullptr;
        QAction *pinWrite = nullptr;
        QLineEdit *access[3] = {}; // APN, login, password
        QAction *accessWrite = nullptr;
    };

    void checkPin(const Sim &sim);
    void checkAccess(const Sim &sim);

    PortOpen m_portOpen;
    Sim m_sims[2];
};

// The PIN check: the 1-based position of the first blank (an unfilled mask
// position), 0 when all four digits are there.
int pinBlockPosition(const QString &pin);

// The access-text check of an APN, login or password: the hint naming the
// last rule it breaks, empty when it is valid. Control characters (CR, LF
// and the like) are refused too, so a setting cannot split the command line.
QString accessTextProblem(const QString &text);
