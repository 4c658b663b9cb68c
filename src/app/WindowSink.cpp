#include "app/WindowSink.h"

#include "calibration/CalibrationPage.h"
#include "dashboard/Dashboard.h"
#include "sessionlog/SessionLog.h"

WindowSink::WindowSink(Dashboard &dashboard, SessionLog &log, CalibrationPage &calibration,
                       std::function<void()> fullReset, std::function<void(const QString &)> reportProblem)
    : m_dashboard(dashboard),
      m_log(log),
      m_calibration(calibration),
      m_fullReset(std::move(fullReset)),
      m_reportProblem(std::move(reportProblem))
{
}

void WindowSink::setValue(Control control, const QString &text, Rgb color)
{
    m_dashboard.setValue(control, text, color);
}

void WindowSink::setBar(Control bar, int position)
{
    m_dashboard.setBar(bar, position);
}

QString WindowSink::caption(Control label) const
{
    return m_dashboard.caption(label);
}

void WindowSink::setCaption(Control label, const QString &text)
{
    m_dashboard.setCaption(label, text);
}

void WindowSink::fullReset()
{
    m_totalDue = false;
    if (m_fullReset)
        m_fullReset();
}

void WindowSink::feedCalibration(const QString &index, const QString &kind, const QString &value)
{
    m_calibration.SendTarDat(index, kind, value);
}

void WindowSink::appendLog(const QString &text)
{
    // Every frame's text comes here first, before its values.
    m_totalDue = true;
    m_log.WriteLog(text);
}

void WindowSink::reportDecodeError(const QString &message)
{
    if (m_reportProblem)
        m_reportProblem(message);
}

bool WindowSink::takeTotalDue()
{
    const bool due = m_totalDue;
    m_totalDue = false;
    return due;
}
