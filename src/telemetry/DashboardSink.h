#pragma once

#include "core/Controls.h"
#include "core/StatusColors.h"

#include <QString>

// The one seam between decoding and display. Decoders write only through
// this interface, so the same decoders drive the window, the headless tools
// and the tests. Controls are named by their identity (core/Controls.h).
class DashboardSink
{
public:
    virtual ~DashboardSink() = default;

    // SetV: a label or plain edit takes text and colour, a masked edit the
    // text only (its change handler runs); the first value of a folded
    // sensor row unfolds it.
    virtual void setValue(Control control, const QString &text, Rgb color) = 0;
    // Position of a progress bar (SB_PB, SB_ML).
    virtual void setBar(Control bar, int position) = 0;
    // Row captions (LL0..LL7, LLS0..LLS5, LLOWT0..LLOWT5): the fuel-level and
    // 1-wire slot search keeps its state in them.
    virtual QString caption(Control label) const = 0;
    virtual void setCaption(Control label, const QString &text) = 0;
    // StatClearExecute: the full reset of dashboard, session log and
    // calibration view.
    virtual void fullReset() = 0;
    // The terminal's restart record: the full reset, counted, so that the
    // receive path knows the frame's total was greyed out with the rest.
    void terminalRestarted()
    {
        ++m_restarts;
        fullReset();
    }
    quint64 restarts() const { return m_restarts; }
    // SendTarDat: a reading for the calibration view. kind is "A", "F", "Y" or "Z".
    virtual void feedCalibration(const QString &index, const QString &kind, const QString &value) = 0;
    // WriteLog: one received frame's text for the session log.
    virtual void appendLog(const QString &text) = 0;
    // A field that could not be converted ended a frame's decoding.
    virtual void reportDecodeError(const QString &message) = 0;
    // Whether the control's last write still waits to be shown; a sink that
    // shows every write at once never has one waiting.
    virtual bool waitsForDisplay(Control) const { return false; }

private:
    quint64 m_restarts = 0;
};
