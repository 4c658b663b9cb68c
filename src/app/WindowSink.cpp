#include "app/WindowSink.h"

#include "calibration/CalibrationPage.h"
#include "checks/CheckBoard.h"
#include "dashboard/Dashboard.h"
#include "sessionlog/SessionLog.h"
#include "trends/TrendSession.h"

WindowSink::WindowSink(Dashboard &dashboard, SessionLog &log, CalibrationPage &calibration,
                       std::function<void(const QString &)> reportProblem)
    : m_dashboard(dashboard),
      m_log(log),
      m_calibration(calibration),
      m_reportProblem(std::move(reportProblem))
{
    m_changed.reserve(kControlCount);
    m_log.setTickedByOwner(true);
    m_tick.setSingleShot(true);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { tick(); });
}

WindowSink::Noted &WindowSink::note(Control control)
{
    Noted &entry = m_noted[size_t(controlIndex(control))];
    if (!entry.noted) {
        entry.noted = true;
        m_changed.push_back(control);
    }
    m_displayPending = true;
    return entry;
}

void WindowSink::setValue(Control control, const QString &text, Rgb color)
{
    if (m_trends)
        m_trends->recordValue(control, readTrendTime(), text);
    if (m_checks)
        m_checks->noteValue(control, text, color);
    Noted &entry = note(control);
    entry.text = text;
    entry.color = color;
}

void WindowSink::setBar(Control bar, int position)
{
    if (m_trends)
        m_trends->recordBar(bar, readTrendTime(), position);
    note(bar).position = position;
}

QString WindowSink::caption(Control label) const
{
    const Noted &entry = m_noted[size_t(controlIndex(label))];
    return entry.noted ? entry.text : m_dashboard.caption(label);
}

void WindowSink::setCaption(Control label, const QString &text)
{
    note(label).text = text;
}

void WindowSink::fullReset()
{
    // What was received before the reset is shown first, so the values
    // around it keep their order; then everything starts afresh.
    applyNow();
    m_dashboard.resetDashboard();
    if (m_trends)
        m_trends->clear();
    m_log.clear();
    if (m_checks)
        m_checks->reset();
    m_calibration.InitTar();
    if (m_resetObserver)
        m_resetObserver();
}

void WindowSink::feedCalibration(const QString &index, const QString &kind, const QString &value)
{
    if (m_trends)
        m_trends->recordReading(index, kind, value, readTrendTime());
    m_calibration.SendTarDat(index, kind, value);
}

void WindowSink::appendLog(const QString &text)
{
    m_log.appendAt(readStamp(), text);
    if (m_lineObserver)
        m_lineObserver(text);
    if (m_checks) {
        // The line's number in the session, notes counted, as a saved log
        // numbers it.
        m_checks->beginLine(m_log.lineCount(), readStamp(), text);
        // A frame without its line feed was a full receive buffer.
        if (!text.endsWith(QLatin1Char('\n')))
            m_checks->noteUnendedBytes(text.size());
    }
}

const QTime &WindowSink::readStamp()
{
    if (!m_readStamp)
        m_readStamp = m_log.stampNow();
    return *m_readStamp;
}

qint64 WindowSink::readTrendTime()
{
    if (!m_readTrendTime)
        m_readTrendTime = m_trends ? m_trends->now() : 0;
    return *m_readTrendTime;
}

void WindowSink::reportDecodeError(const QString &message)
{
    if (m_checks)
        m_checks->noteDecodeError(message);
    if (m_reportProblem)
        m_reportProblem(message);
}

void WindowSink::readHandled()
{
    m_readStamp.reset();
    m_readTrendTime.reset();
    m_displayPending = true;
    // A tick already waiting comes within one interval (it may wait for the
    // memo's turn alone, so the last picture can be older than that).
    const qint64 since = m_sinceShown.isValid() ? m_sinceShown.elapsed() : qint64(m_intervalMs);
    if (since >= m_intervalMs)
        tick();
    else if (!m_tick.isActive())
        m_tick.start(int(m_intervalMs - since));
}

void WindowSink::applyNow()
{
    show(true);
}

void WindowSink::tick()
{
    show(false);
}

bool WindowSink::memoDue() const
{
    // Half a tick of slack, so that timer jitter cannot push the memo's turn
    // to the tick after.
    const qint64 since = m_log.msecsSinceMemoShown();
    return since < 0 || 2 * since >= qint64(2 * kMemoEveryTicks - 1) * m_intervalMs;
}

void WindowSink::show(bool memoAnyway)
{
    m_tick.stop();
    // Nothing to show is no picture: the next change still comes at once.
    if (!m_displayPending)
        return;
    // Reentry (a reset from a value's handler) finds the list already taken.
    std::vector<Control> changed;
    changed.swap(m_changed);
    for (const Control control : changed) {
        Noted &entry = m_noted[size_t(controlIndex(control))];
        entry.noted = false;
        switch (controlKind(control)) {
        case ControlKind::Bar:
            m_dashboard.setBar(control, entry.position);
            break;
        case ControlKind::Caption:
            m_dashboard.setCaption(control, entry.text);
            break;
        default:
            m_dashboard.setValue(control, entry.text, entry.color);
            break;
        }
    }
    const bool valuesShown = !changed.empty();
    changed.clear();
    if (m_changed.empty())
        m_changed.swap(changed); // keeps the reserved room
    const bool memoShown = m_log.memoWaiting() && (memoAnyway || memoDue());
    if (memoShown)
        m_log.showPending();
    // A tick that only waited for the memo's turn drew nothing: the next
    // change still comes at once.
    if (valuesShown || memoShown)
        m_sinceShown.start();
    // The memo's lines wait for its turn; the ticks go on until then.
    m_displayPending = m_log.memoWaiting();
    if (m_displayPending)
        m_tick.start(m_intervalMs);
}
