#pragma once

#include "commands/CommandTable.h"

class CommandGate;

#include <QObject>
#include <functional>
#include <vector>

class ElidedLabel;
class QAbstractButton;
class QLineEdit;
class QWidget;

// The "Настройки" section: SIM PINs and GPRS access texts are checked as they
// are typed or read back; a write action runs only while its input passes.
// Each check's faults are the write's blocks in the command gate, which
// enables the write only while there are none and the port is open. The
// writes themselves are lines of the command table.
class SettingsEditors : public QObject
{
    Q_OBJECT
public:
    using ButtonOf = std::function<QAbstractButton *(CommandControl)>;

    // The buttons, where given, carry a note of where read values came from.
    SettingsEditors(QObject *parent, const CommandInputs &inputs, CommandGate &gate, const ButtonOf &button = {});

    // Values read from one terminal are not written into another unasked:
    // for a PIN or access write whose values came from another unit ID than
    // the one connected now, asks once (per values and terminal) whether to
    // write; false when the answer is no. Typed values write as they are.
    bool mayWrite(Command write, QWidget *dialogParent);

    // The unit ID a write's values were read from; empty when typed by hand
    // or read while no unit ID was known.
    QString readFrom(Command write) const;

    // The note beside a group's buttons: "прочитано с UNIT-7" while another
    // terminal is connected.
    static QString originNote(const QString &readFrom);

private:
    // Where the values of one write came from.
    struct Origin
    {
        Command write;
        std::vector<QLineEdit *> edits;
        QString readFrom;     // unit ID at the moment of the read
        QString confirmedFor; // the terminal the user agreed to write them into
        ElidedLabel *note = nullptr;
        const char *noteName = "";
    };

    void trackOrigin(Origin &origin, const ButtonOf &button);
    void showOrigin(Origin &origin);
    Origin *originOf(Command write);
    QString unitId() const;

    struct Sim
    {
        QLineEdit *pin = nullptr;
        Command pinWrite;
        QLineEdit *access[3] = {}; // APN, login, password
        Command accessWrite;
    };

    void checkPin(const Sim &sim);
    void checkAccess(const Sim &sim);

    CommandGate &m_gate;
    Sim m_sims[2];
    QLineEdit *m_unitId = nullptr;
    Origin m_origins[4];
};

// The PIN check: the 1-based position of the first blank (an unfilled mask
// position), 0 when all four digits are there.
int pinBlockPosition(const QString &pin);

// The access-text check of an APN, login or password: the hint naming the
// last rule it breaks, empty when it is valid. Control characters (CR, LF
// and the like) are refused too, so a setting cannot split the command line.
QString accessTextProblem(const QString &text);
