#pragma once

#include <QObject>
#include <functional>

class QAction;
class QLineEdit;
class QWidget;

// The "Настройки" section: SIM PINs and GPRS access texts are checked as they
// are typed or read back; a write action runs only while its input passes.
// The blocks are counted in the write action's "tag" (0: may run), which the
// window's connection state also respects.
class SettingsEditors : public QObject
{
    Q_OBJECT
public:
    using PortOpen = std::function<bool()>;
    using Send = std::function<void(const QString &line)>;

    // Finds its edits, buttons and actions below `window` by name.
    SettingsEditors(QWidget *window, PortOpen portOpen, Send send);

    void LL_SPChange();
    void LL_SPChange2();
    void LL_SSChange();
    void LL_SSChange2();

    void SettingsPinWriteExecute();
    void SettingsPinWriteExecute2();
    void SettingsStrWriteExecute();
    void SettingsStrWriteExecute2();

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
    void writePin(int number);
    void writeAccess(int number);
    QString pinText(const QLineEdit *edit) const;

    PortOpen m_portOpen;
    Send m_send;
    Sim m_sims[2];
};
