#pragma once

#include "commands/CommandTable.h"

class CommandGate;

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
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

    // A write of values read from another terminal than the one connected
    // now: which editors, whose values, into which terminal, and whether that
    // terminal's own values of the group are known from this session.
    struct CrossWrite
    {
        QString group; // "PIN1", "PIN2", "GPRS SIM1", "GPRS SIM2"
        QString from;  // the unit ID the values were read from
        QString to;    // the unit ID connected now
        bool ownKnown = false;
    };

    // For a PIN or access write: set when its values came from another unit
    // ID than the one connected now. The write goes out all the same; the
    // caller says so and offers the way back. Typed values are the user's.
    std::optional<CrossWrite> crossWrite(Command write) const;

    // The way back: fills the write's editors with the values `unit` itself
    // last reported in this session. False, leaving the editors alone, when
    // it reported none or is not the terminal connected now.
    bool restoreOwnValues(Command write, const QString &unit);

    // What the footer says after a cross write.
    static QString crossWriteMessage(const CrossWrite &cross);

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
        QString readFrom; // unit ID at the moment of the read
        // Per unit ID, the edits' texts as that terminal last reported them.
        std::map<QString, QStringList> reported;
        ElidedLabel *note = nullptr;
        const char *noteName = "";
        const char *group = "";
    };

    void trackOrigin(Origin &origin, const ButtonOf &button);
    void showOrigin(Origin &origin);
    Origin *originOf(Command write);
    const Origin *originOf(Command write) const;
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
