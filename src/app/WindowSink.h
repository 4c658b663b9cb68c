#pragma once

#include "telemetry/DashboardSink.h"

#include <QElapsedTimer>
#include <QTime>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class CalibrationPage;
class CheckBoard;
class Dashboard;
class SessionLog;
class TrendSession;

// The decoders' way into the window. Log lines go to the session log and
// readings to the calibration page as they come. The full reset is done
// here, whoever asks for it (the terminal's restart record, the "Очистить"
// action, a change of port): every part of the session starts afresh, then
// the window hears of it to clear its own marks. A decode problem is
// passed on to the window to show.
//
// Values, bars and row captions are shown at display pace: a write only notes
// the control's newest state, and the noted controls are applied to the page
// at most once per display tick, together with the memo's new lines and the
// byte total. Leading edge: a read that ends after a quiet tick is shown at
// once; under a steady stream nothing waits longer than one tick. Only noted
// controls are touched, each once, with its last state, so a value that
// changed and changed back ends as it was. Captions read back what was noted
// (the sensor row search depends on them).
//
// The memo scrolls at most every kMemoEveryTicks-th picture under a steady
// stream: moving and redrawing its whole view is the dearest part of a
// picture, and nobody reads a log faster than that. After a quiet spell its
// new lines show at once, like the values.
class WindowSink : public DashboardSink
{
public:
    static constexpr int kDisplayIntervalMs = 33; // about 30 pictures a second
    static constexpr int kMemoEveryTicks = 3;     // the memo about 10 times a second

    WindowSink(Dashboard &dashboard, SessionLog &log, CalibrationPage &calibration,
               std::function<void(const QString &)> reportProblem);

    void setValue(Control control, const QString &text, Rgb color) override;
    void setBar(Control bar, int position) override;
    QString caption(Control label) const override;
    void setCaption(Control label, const QString &text) override;
    void fullReset() override;
    void feedCalibration(const QString &index, const QString &kind, const QString &value) override;
    void appendLog(const QString &text) override;
    void reportDecodeError(const QString &message) override;

    bool waitsForDisplay(Control control) const override { return m_noted[size_t(controlIndex(control))].noted; }

    // A read is handled: show what it changed now, or at the next tick if
    // the last picture is younger.
    void readHandled();
    // Shows everything noted now, the memo's new lines included (before
    // anything else writes to the page, e.g. a reset or a port change).
    void applyNow();
    // The display tick: like applyNow, but the memo only when its turn has
    // come (kMemoEveryTicks).
    void tick();

    // Every value, bar and reading is also recorded there as it comes.
    void setTrends(TrendSession *trends) { m_trends = trends; }
    // Sees every received frame's text as it comes (the command ledger).
    void setLineObserver(std::function<void(const QString &)> observer) { m_lineObserver = std::move(observer); }
    // And on the checks' board, with the log line each came from.
    void setChecks(CheckBoard *checks) { m_checks = checks; }
    // Told after every full reset (the window clears its footer and bands).
    void setResetObserver(std::function<void()> observer) { m_resetObserver = std::move(observer); }

    bool displayPending() const { return m_displayPending; }
    // The shortest time between two pictures; tests lengthen it to see the
    // pacing without depending on the clock.
    void setDisplayInterval(int ms) { m_intervalMs = ms; }
    int displayInterval() const { return m_intervalMs; }

private:
    // A control's newest state since the last picture.
    struct Noted
    {
        QString text;
        Rgb color = 0;
        int position = 0;
        bool noted = false;
    };

    Noted &note(Control control);
    void show(bool memoAnyway);
    bool memoDue() const;
    // The frames of one read came in together, so the clocks are read once
    // per read (at its first frame) for the log's stamps and the trends'
    // points, not once per line and value.
    const QTime &readStamp();
    qint64 readTrendTime();

    Dashboard &m_dashboard;
    SessionLog &m_log;
    CalibrationPage &m_calibration;
    std::function<void(const QString &)> m_reportProblem;
    std::function<void()> m_resetObserver;
    TrendSession *m_trends = nullptr;
    std::function<void(const QString &)> m_lineObserver;
    CheckBoard *m_checks = nullptr;

    std::array<Noted, kControlCount> m_noted;
    std::vector<Control> m_changed; // noted controls, each once
    bool m_displayPending = false;
    int m_intervalMs = kDisplayIntervalMs;
    QElapsedTimer m_sinceShown;
    QTimer m_tick;
    std::optional<QTime> m_readStamp;
    std::optional<qint64> m_readTrendTime;
};
