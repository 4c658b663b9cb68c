#pragma once

#include "commands/CommandLedger.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QFileDialog;
class QLabel;
class QTableWidget;

// The command ledger's own small window (object name CommandLedger): every
// line sent this session with its time and fate, updated as answers come
// and waits run out; "Сохранить как текст…" writes it out. The window keeps
// the ledger and its clock; the main window tells it what was sent and
// received.
class CommandLedgerWindow : public QWidget
{
    Q_OBJECT
public:
    explicit CommandLedgerWindow(QWidget *mainWindow);

    // A command line went to the terminal.
    void sent(const QString &line);
    // Whether a line is waited for: only then is received() worth a call.
    bool waiting() const { return m_ledger.waiting(); }
    // A received line, secrets already masked.
    void received(const QString &maskedLine);

    void showLedger();
    CommandLedger &ledger() { return m_ledger; }
    QStringList lines() const { return m_ledger.lines(); }
    // Writes the ledger as text; false with the reason.
    bool saveTo(const QString &path, QString *error) const;

    static constexpr int kExpiryCheckMs = 200;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void changed();
    void refresh();
    void checkExpiry();
    void saveAs();

    CommandLedger m_ledger;
    QElapsedTimer m_clock;
    QTimer m_expiry;
    QTableWidget *m_table;
    QLabel *m_summary;
    QFileDialog *m_saveDialog = nullptr;
    bool m_dirty = false;
};
