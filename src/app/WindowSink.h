#pragma once

#include "telemetry/DashboardSink.h"

#include <functional>

class CalibrationPage;
class Dashboard;
class SessionLog;

// The decoders' way into the window: values, bars and row captions go to the
// logger page through its typed handles, log lines to the session log,
// readings to the calibration page. A full reset and a decode problem are
// the window's business and go back to it through the two callbacks.
class WindowSink : public DashboardSink
{
public:
    WindowSink(Dashboard &dashboard, SessionLog &log, CalibrationPage &calibration, std::function<void()> fullReset,
               std::function<void(const QString &)> reportProblem);

    void setValue(Control control, const QString &text, Rgb color) override;
    void setBar(Control bar, int position) override;
    QString caption(Control label) const override;
    void setCaption(Control label, const QString &text) override;
    void fullReset() override;
    void feedCalibration(const QString &index, const QString &kind, const QString &value) override;
    void appendLog(const QString &text) override;
    void reportDecodeError(const QString &message) override;

    // Whether the read just handled leaves the byte total to be shown: a
    // frame came after the last full reset, which greys LL_PIN to "-" as it
    // greys every value. Asking starts the next read afresh.
    bool takeTotalDue();

private:
    Dashboard &m_dashboard;
    SessionLog &m_log;
    CalibrationPage &m_calibration;
    std::function<void()> m_fullReset;
    std::function<void(const QString &)> m_reportProblem;
    bool m_totalDue = false;
};
