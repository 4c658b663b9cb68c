#include "commands/SettingsEditors.h"

#include "commands/ActionBinding.h"
#include "commands/CommandSet.h"
#include "core/StatusColors.h"
#include "widgets/MaskedEdit.h"
#include "widgets/WidgetColours.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QWidget>

namespace {

void bind(QWidget *window, const char *buttonName, QAction *action)
{
    bindButtonToAction(window->findChild<QAbstractButton *>(QLatin1String(buttonName)), action);
}

struct SimNames
{
    const char *pin, *pinWrite, *pinWriteButton, *readButton, *autoButton, *accessWrite, *accessWriteButton;
    const char *access[3];
    const char *readAction, *autoAction, *pinRead;
};

const SimNames kSimNames[2] = {
    {"LL_SP", "SettingsPinWrite", "SP_Write", "Button5", "Button2", "SettingsStrWrite", "Button4",
     {"LL_SS01", "LL_SS11", "LL_SS21"}, "SettingsStrRead", "SettingsStrAuto", "SettingsPinRead"},
    {"LL_SP2", "SettinsPinWrite2", "SP_Write2", "Button6", "Button7", "SettingsStrWrite2", "Button3",
     {"LL_SS02", "LL_SS12", "LL_SS22"}, "SettingsStrRead2", "SettingsStrAuto2", nullptr},
};

} // namespace

SettingsEditors::SettingsEditors(QWidget *window, PortOpen portOpen, Send send)
    : QObject(window), m_portOpen(std::move(portOpen)), m_send(std::move(send))
{
    auto action = [window](const char *name) { return window->findChild<QAction *>(QLatin1String(name)); };
    for (int i = 0; i < 2; ++i) {
        const SimNames &names = kSimNames[i];
        Sim &sim = m_sims[i];
        sim.pin = window->findChild<QLineEdit *>(QLatin1String(names.pin));
        sim.pinWrite = action(names.pinWrite);
        sim.accessWrite = action(names.accessWrite);
        for (int f = 0; f < 3; ++f)
            sim.access[f] = window->findChild<QLineEdit *>(QLatin1String(names.access[f]));

        bind(window, names.pinWriteButton, sim.pinWrite);
        bind(window, names.accessWriteButton, sim.accessWrite);
        bind(window, names.readButton, action(names.readAction));
        bind(window, names.autoButton, action(names.autoAction));
        if (names.pinRead)
            bind(window, "SP_Read", action(names.pinRead));

        // Typing and a read-back value both run the check.
        if (sim.pin)
            connect(sim.pin, &QLineEdit::textChanged, this, i == 0 ? &SettingsEditors::LL_SPChange : &SettingsEditors::LL_SPChange2);
        for (QLineEdit *edit : sim.access) {
            if (edit)
                connect(edit, &QLineEdit::textChanged, this,
                        i == 0 ? &SettingsEditors::LL_SSChange : &SettingsEditors::LL_SSChange2);
        }
    }
    if (m_sims[0].pinWrite)
        connect(m_sims[0].pinWrite, &QAction::triggered, this, &SettingsEditors::SettingsPinWriteExecute);
    if (m_sims[1].pinWrite)
        connect(m_sims[1].pinWrite, &QAction::triggered, this, &SettingsEditors::SettingsPinWriteExecute2);
    if (m_sims[0].accessWrite)
        connect(m_sims[0].accessWrite, &QAction::triggered, this, &SettingsEditors::SettingsStrWriteExecute);
    if (m_sims[1].accessWrite)
        connect(m_sims[1].accessWrite, &QAction::triggered, this, &SettingsEditors::SettingsStrWriteExecute2);
}

QString SettingsEditors::pinText(const QLineEdit *edit) const
{
    // Unfilled positions of a PIN read as blanks.
    if (auto *masked = qobject_cast<const MaskedEdit *>(edit))
        return masked->value();
    return edit->text();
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

void SettingsEditors::LL_SPChange() { checkPin(m_sims[0]); }
void SettingsEditors::LL_SPChange2() { checkPin(m_sims[1]); }
void SettingsEditors::LL_SSChange() { checkAccess(m_sims[0]); }
void SettingsEditors::LL_SSChange2() { checkAccess(m_sims[1]); }

void SettingsEditors::writePin(int number)
{
    const Sim &sim = m_sims[number - 1];
    if (sim.pin && sim.pinWrite && sim.pinWrite->property("tag").toInt() == 0)
        m_send(pinWriteLine(number, sim.pin->text()));
}

void SettingsEditors::writeAccess(int number)
{
    const Sim &sim = m_sims[number - 1];
    if (!sim.accessWrite || sim.accessWrite->property("tag").toInt() != 0)
        return;
    if (!sim.access[0] || !sim.access[1] || !sim.access[2])
        return;
    m_send(accessWriteLine(number, sim.access[0]->text(), sim.access[1]->text(), sim.access[2]->text()));
}

void SettingsEditors::SettingsPinWriteExecute() { writePin(1); }
void SettingsEditors::SettingsPinWriteExecute2() { writePin(2); }
void SettingsEditors::SettingsStrWriteExecute() { writeAccess(1); }
void SettingsEditors::SettingsStrWriteExecute2() { writeAccess(2); }
