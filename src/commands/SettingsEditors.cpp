#include "commands/SettingsEditors.h"

#include "core/StatusColors.h"
#include "widgets/MaskedEdit.h"
#include "widgets/WidgetColours.h"

#include <QAction>
#include <QLineEdit>

namespace {

// Unfilled positions of a PIN read as blanks.
QString pinText(const QLineEdit *edit)
{
    if (auto *masked = qobject_cast<const MaskedEdit *>(edit))
        return masked->value();
    return edit->text();
}

constexpr Command kPinWrites[2] = {Command::PinWrite1, Command::PinWrite2};
constexpr Command kAccessWrites[2] = {Command::AccessWrite1, Command::AccessWrite2};

} // namespace

SettingsEditors::SettingsEditors(QObject *parent, const CommandInputs &inputs, const ActionOf &action,
                                 PortOpen portOpen)
    : QObject(parent), m_portOpen(std::move(portOpen))
{
    for (int i = 0; i < 2; ++i) {
        Sim &sim = m_sims[i];
        sim.pin = inputs.pins[i];
        sim.pinWrite = action(kPinWrites[i]);
        sim.accessWrite = action(kAccessWrites[i]);
        for (int f = 0; f < 3; ++f)
            sim.access[f] = inputs.access[i][f];

        // Typing and a read-back value both run the check.
        if (sim.pin)
            connect(sim.pin, &QLineEdit::textChanged, this, [this, &sim] { checkPin(sim); });
        for (QLineEdit *edit : sim.access) {
            if (edit)
                connect(edit, &QLineEdit::textChanged, this, [this, &sim] { checkAccess(sim); });
        }
    }
}

void SettingsEditors::checkPin(const Sim &sim)
{
    if (!sim.pin || !sim.pinWrite)
        return;
    const int tag = pinBlockPosition(pinText(sim.pin));
    sim.pinWrite->setProperty("tag", tag);
    setForeground(sim.pin, QPalette::Text, tag != 0 ? StatusColor::clRed : StatusColor::clBlack);
    sim.pinWrite->setEnabled(m_portOpen() && tag == 0);
}

void SettingsEditors::checkAccess(const Sim &sim)
{
    if (!sim.accessWrite)
        return;
    int blocks = 0;
    for (QLineEdit *edit : sim.access) {
        if (!edit)
            continue;
        const QString hint = accessTextProblem(edit->text());
        edit->setToolTip(hint);
        setForeground(edit, QPalette::Text, hint.isEmpty() ? StatusColor::clBlack : StatusColor::clRed);
        if (!hint.isEmpty())
            ++blocks;
    }
    sim.accessWrite->setProperty("tag", blocks);
    sim.accessWrite->setEnabled(m_portOpen() && blocks == 0);
}

int pinBlockPosition(const QString &pin)
{
    return int(pin.indexOf(QLatin1Char(' '))) + 1;
}

QString accessTextProblem(const QString &text)
{
    // Later rules overwrite earlier ones: the hint names the most serious.
    QString hint;
    if (text.size() < 3)
        hint = QStringLiteral("Слишком короткая строка");
    if (text.size() > 30)
        hint = QStringLiteral("Слишком длинная строка");
    if (text.contains(QLatin1Char(';')))
        hint = QStringLiteral("Недопустимый символ ';'");
    if (text.contains(QLatin1Char('>')))
        hint = QStringLiteral("Недопустимый символ '>'");
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            hint = QStringLiteral("Недопустимый управляющий символ");
            break;
        }
    }
    return hint;
}
