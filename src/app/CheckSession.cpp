#include "app/CheckSession.h"

#include "calibration/CalibrationColumn.h"
#include "calibration/CalibrationPage.h"
#include "calibration/model/CalibrationModel.h"
#include "checks/window/CheckWindow.h"
#include "sessionlog/SessionLog.h"

#include <QAction>
#include <QKeySequence>
#include <QTextCursor>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// How far from where the count puts it a line is looked for in the memo:
// lines passed over on screen in a flood and the memo's own notes move it.
constexpr int kSearchSpan = 2000;

} // namespace

CheckSession::CheckSession(QWidget *window, SessionLog &log, QPlainTextEdit *memo, CalibrationPage &calibration)
    : QObject(window), m_window(window), m_log(log), m_memo(memo), m_calibration(calibration)
{
    m_action = new QAction(QStringLiteral("Проверка терминала…"), window);
    m_action->setObjectName(QStringLiteral("ShowCheckAction"));
    m_action->setShortcut(QKeySequence(Qt::Key_F9));
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    m_action->setToolTip(QStringLiteral("Проверка терминала (F9)"));
    window->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &CheckSession::showWindow);
    // The PC's time when the clock line arrived: the window takes lines as
    // they come, so that is now.
    m_board.setPcClock([](const QTime &) { return std::optional<QDateTime>(QDateTime::currentDateTime()); });
}

CheckWindow *CheckSession::checkWindow()
{
    if (m_checkWindow)
        return m_checkWindow;
    m_checkWindow = new CheckWindow(m_board, m_window);
    if (m_commands)
        m_checkWindow->setCommandsSource(m_commands);
    connect(m_checkWindow, &CheckWindow::logLineRequested, this, [this](qint64 line, const QString &text) {
        if (showLogLine(line, text))
            m_checkWindow->showNote(QStringLiteral("Строка %1 выделена в журнале сеанса").arg(line));
        else
            m_checkWindow->showNote(
                QStringLiteral("Строка %1 уже не показана в окне журнала; она есть в сохранённом журнале").arg(line));
    });
    m_checkWindow->setCalibrationSource([this] {
        QList<CheckReport::CalibrationColumn> columns;
        for (int sensor = 1; sensor <= CalibrationPage::kSensors; ++sensor) {
            const CalibrationColumn *column = m_calibration.column(sensor);
            if (!column)
                continue;
            CheckReport::CalibrationColumn out;
            out.title = QStringLiteral("Датчик %1: %2").arg(sensor).arg(m_calibration.selected(sensor));
            out.header = {QStringLiteral("№"), QStringLiteral("Время"), QStringLiteral("Значение"),
                          QStringLiteral("Уровень")};
            for (const CalibrationModel::TableRow &row : column->table().shownRows())
                out.rows.append({row.number, row.time, row.value, row.level});
            columns.append(out);
        }
        return columns;
    });
    return m_checkWindow;
}

void CheckSession::showWindow()
{
    CheckWindow *window = checkWindow();
    window->show();
    window->raise();
    window->activateWindow();
}

bool CheckSession::showLogLine(qint64 line, const QString &logLine)
{
    if (!m_memo || line <= 0 || line > m_log.lineCount())
        return false;
    // Every line up to now into the memo, so the newest block is the
    // newest line.
    m_log.flush();
    QTextDocument *document = m_memo->document();
    const int last = document->blockCount() - 1;
    const qint64 guess = qint64(last) - (m_log.lineCount() - line);
    QTextBlock found;
    for (qint64 step = 0; step <= kSearchSpan && !found.isValid(); ++step) {
        for (const qint64 at : {guess - step, guess + step}) {
            if (at < 0 || at > last)
                continue;
            const QTextBlock block = document->findBlockByNumber(int(at));
            if (block.text() == logLine) {
                found = block;
                break;
            }
        }
    }
    if (!found.isValid())
        return false;
    QTextCursor cursor(found);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_memo->setTextCursor(cursor);
    m_memo->centerCursor();
    // Moved as the reader's own hand moves it, so the log stops following
    // the stream (unless the line is in view at the end) and offers its way
    // back to the new lines, as after a scroll by hand.
    QScrollBar *bar = m_memo->verticalScrollBar();
    bar->setSliderPosition(bar->value());
    bar->triggerAction(QAbstractSlider::SliderMove);
    return true;
}
