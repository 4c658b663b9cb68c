#pragma once

#include "DashboardSink.h"

#include <QList>
#include <QStringList>

#include <array>

// A dashboard that only remembers: what each control shows, every write in
// order, bars, row captions, calibration feeds, log lines, decode errors and
// full resets. Drives the decoders in tests and headless tools, which name
// the controls by their object names ("LL_GS0").
class RecordingSink : public DashboardSink
{
public:
    struct Write
    {
        QString control;
        QString text;
        Rgb color;
    };
    struct Feed
    {
        QString index;
        QString kind;
        QString value;
        bool operator==(const Feed &other) const
        {
            return index == other.index && kind == other.kind && value == other.value;
        }
    };

    // Whether every write, feed and log line is also kept in order. A sink
    // that only needs what is shown now (a headless decoder over a long log)
    // keeps none: a frame then costs no list append and no string copy.
    enum class History { Kept, Dropped };

    // Starts as the window does after its start-up reset.
    explicit RecordingSink(History history = History::Kept);

    void setValue(Control control, const QString &text, Rgb color) override;
    void setBar(Control bar, int position) override;
    QString caption(Control label) const override;
    void setCaption(Control label, const QString &text) override;
    // Like the window: bars to 0, input captions "0:".."7:", sensor captions
    // ":", and no value shown since (text() is null again).
    void fullReset() override;
    void feedCalibration(const QString &index, const QString &kind, const QString &value) override;
    void appendLog(const QString &text) override;
    void reportDecodeError(const QString &message) override;

    // The last text and colour a control was given since the last reset;
    // a null text and clGray for none.
    bool hasValue(const QString &control) const;
    QString text(const QString &control) const;
    Rgb color(const QString &control) const;
    // The same by identity, without looking the name up.
    bool hasValue(Control control) const { return m_shown[size_t(controlIndex(control))].set; }
    const QString &text(Control control) const;
    Rgb color(Control control) const;
    // A bar's position; 0 until set, as after the reset.
    int bar(const QString &bar) const;
    // A row caption by name (LL0, LLS3, LLOWT5); empty for other names.
    QString caption(const QString &label) const;

    const QList<Write> &writes() const { return m_writes; }
    // Every control named in a write, a bar or a caption change, in order.
    const QStringList &touched() const { return m_touched; }
    const QList<Feed> &feeds() const { return m_feeds; }
    const QStringList &logLines() const { return m_log; }
    const QStringList &decodeErrors() const { return m_errors; }
    int fullResetCount() const { return m_fullResets; }

    // Forgets the histories (writes, feeds, log, errors, touched) and keeps the
    // current state: long runs stay bounded in memory.
    void clearHistory();

private:
    struct Shown
    {
        bool set = false;
        QString text;
        Rgb color = 0;
        int position = 0; // bars
    };

    void resetCaptions();
    const Shown *shown(const QString &control) const;

    // What each control shows, by identity; captions live in the text.
    std::array<Shown, kControlCount> m_shown;
    QList<Write> m_writes;
    QStringList m_touched;
    QList<Feed> m_feeds;
    QStringList m_log;
    QStringList m_errors;
    int m_fullResets = 0;
    bool m_keepHistory = true;
};
