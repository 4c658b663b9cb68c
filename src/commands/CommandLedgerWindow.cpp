/*
 * Shows a CommandLedger in its own window. sent() and received() feed the ledger with times taken
 * from the window's monotonic clock, and a repeating timer calls expire() only while an entry is
 * waiting. Every change goes through changed(): a visible window redraws at once, and a hidden one
 * is marked dirty so that showEvent() redraws it before it appears. refresh() reuses the existing
 * table items, rewrites only the texts that differ, and recounts the waiting and unanswered
 * entries for the summary. Saving builds its file dialog on first use and writes the ledger's text
 * through CheckedFile.
 */
#include "commands/CommandLedgerWindow.h"

#include "core/CheckedFile.h"
#include "widgets/FileDialogLook.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order of the table. ColumnCount serves both as the number of columns and as the size of
// the per-row text array in refresh().
enum Column { TimeColumn, LineColumn, StateColumn, AnswerColumn, ColumnCount };

// Green means answered, red means no answer and amber means waiting. A plain sent entry falls
// through to black.
QColor stateColour(CommandLedger::State state)
{
    switch (state) {
    case CommandLedger::State::Answered:
        return QColor(0, 128, 0);
    case CommandLedger::State::NoAnswer:
        return QColor(192, 0, 0);
    case CommandLedger::State::Waiting:
        return QColor(160, 96, 0);
    case CommandLedger::State::Sent:
        break;
    }
    return QColor(0, 0, 0);
}

} // namespace

// Qt::Window makes this a separate top-level window while it stays owned by the main window. The
// clock starts here, so every millisecond value passed to the ledger counts from construction.
CommandLedgerWindow::CommandLedgerWindow(QWidget *mainWindow) : QWidget(mainWindow, Qt::Window)
{
    setObjectName(QStringLiteral("CommandLedger"));
    setWindowTitle(tr("Журнал команд"));
    resize(720, 360);
    m_clock.start();

    auto *column = new QVBoxLayout(this);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("CommandLedgerTable"));
    m_table->setHorizontalHeaderLabels({tr("Время"), tr("Команда"), tr("Состояние"), tr("Ответ")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    column->addWidget(m_table, 1);

    auto *row = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("CommandLedgerSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    row->addWidget(m_summary, 1);
    auto *save = new QPushButton(tr("Сохранить как текст…"), this);
    save->setObjectName(QStringLiteral("CommandLedgerSave"));
    row->addWidget(save);
    column->addLayout(row);
    connect(save, &QPushButton::clicked, this, &CommandLedgerWindow::saveAs);

    // The timer is only set up here. sent() starts it once something waits, so an idle ledger gets
    // no ticks.
    m_expiry.setInterval(kExpiryCheckMs);
    connect(&m_expiry, &QTimer::timeout, this, &CommandLedgerWindow::checkExpiry);
    // The first refresh fills the summary with zero counts, so the window is not blank before the
    // first command.
    refresh();
}

void CommandLedgerWindow::sent(const QString &line)
{
    // The wall-clock time is kept for display. The elapsed milliseconds are used for the answer
    // and expiry arithmetic.
    m_ledger.add(QTime::currentTime(), m_clock.elapsed(), line);
    // The timer is started only when it is inactive, so a burst of sends does not keep restarting
    // the interval and delaying the expiry checks.
    if (m_ledger.waiting() && !m_expiry.isActive())
        m_expiry.start();
    changed();
}

void CommandLedgerWindow::received(const QString &maskedLine)
{
    if (m_ledger.received(m_clock.elapsed(), maskedLine))
        changed();
    // The timer stops as soon as nothing waits, whether or not this line answered an entry.
    if (!m_ledger.waiting())
        m_expiry.stop();
}

void CommandLedgerWindow::checkExpiry()
{
    // With a 200 ms check and a 5000 ms wait, an unanswered entry turns into no answer between
    // about 5000 and 5200 ms after it was sent.
    if (m_ledger.expire(m_clock.elapsed()))
        changed();
    if (!m_ledger.waiting())
        m_expiry.stop();
}

void CommandLedgerWindow::changed()
{
    // A hidden ledger is brought up to date when it shows.
    if (isVisible())
        refresh();
    else
        m_dirty = true;
}

void CommandLedgerWindow::showEvent(QShowEvent *event)
{
    // The redraw comes before the base handler, so the window first appears with current rows.
    if (m_dirty)
        refresh();
    QWidget::showEvent(event);
}

void CommandLedgerWindow::showLedger()
{
    // raise() and activateWindow() bring an already open window to the front instead of leaving it
    // behind the main window.
    show();
    raise();
    activateWindow();
}

void CommandLedgerWindow::refresh()
{
    m_dirty = false;
    const auto &entries = m_ledger.entries();
    const int rows = int(entries.size());
    // This is read before the row count changes. If the view was at the bottom, or empty, it
    // follows the new rows; if the user had scrolled up, their position is kept.
    const bool atEnd = m_table->rowCount() == 0 || m_table->verticalScrollBar()->value()
                                                       >= m_table->verticalScrollBar()->maximum();
    m_table->setRowCount(rows);
    int waiting = 0;
    int unanswered = 0;
    for (int i = 0; i < rows; ++i) {
        const CommandLedger::Entry &entry = entries[size_t(i)];
        const QString texts[ColumnCount] = {entry.time.toString(QStringLiteral("HH:mm:ss.zzz")), entry.line,
                                            CommandLedger::stateText(entry), entry.answer};
        for (int c = 0; c < ColumnCount; ++c) {
            QTableWidgetItem *item = m_table->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(i, c, item);
            }
            // Only texts that differ are set, so unchanged rows among up to 10000 entries are not
            // touched on each refresh.
            if (item->text() != texts[c])
                item->setText(texts[c]);
        }
        m_table->item(i, StateColumn)->setForeground(stateColour(entry.state));
        waiting += entry.state == CommandLedger::State::Waiting;
        unanswered += entry.state == CommandLedger::State::NoAnswer;
    }
    // The answer column is not resized, because it stretches as the last section.
    m_table->resizeColumnToContents(TimeColumn);
    m_table->resizeColumnToContents(LineColumn);
    m_table->resizeColumnToContents(StateColumn);
    if (atEnd)
        m_table->scrollToBottom();
    m_summary->setText(tr("Команд: %1, ждут ответа: %2, без ответа: %3").arg(rows).arg(waiting).arg(unanswered));
}

bool CommandLedgerWindow::saveTo(const QString &path, QString *error) const
{
    return CheckedFile::writeAll(path, m_ledger.text(), error);
}

void CommandLedgerWindow::saveAs()
{
    // Made at the first save: the window itself is built at start-up, and
    // a file dialog costs the start-up of a file list.
    if (!m_saveDialog) {
        m_saveDialog = makeFileDialog(this, QStringLiteral("CommandLedgerSaveDialog"), QFileDialog::AcceptSave);
        m_saveDialog->setNameFilter(tr("Текст (*.txt)"));
        m_saveDialog->setDefaultSuffix(QStringLiteral("txt"));
    }
    // The suggested name carries the local time down to the second, so successive saves propose
    // different names.
    m_saveDialog->selectFile(QStringLiteral("commands-%1.txt")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"))));
    // A cancelled dialog, or one accepted with no file selected, writes nothing.
    if (m_saveDialog->exec() != QDialog::Accepted || m_saveDialog->selectedFiles().isEmpty())
        return;
    const QString path = m_saveDialog->selectedFiles().constFirst();
    QString reason;
    if (saveTo(path, &reason))
        return;
    QMessageBox box(QMessageBox::Critical, tr("Журнал команд"),
                    tr("Не удалось сохранить журнал команд\n%1\n\n%2").arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, this);
    // Plain text makes a path or reason that contains markup characters show literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
