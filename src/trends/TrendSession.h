#pragma once

#include "core/Controls.h"
#include "trends/model/TrendRecorder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include "trends/TrendWindow.h"

#include <array>
#include <functional>

class QPoint;
class QWidget;

// The session's trends: the recorder fed with every value the decoders
// show, the clock that stamps them, the context menu of the value controls
// and the trend window it opens.
class TrendSession : public QObject
{
    Q_OBJECT
public:
    // The trend window is made on first use as a top-level window owned by
    // `owner` (the main window), so it closes with it.
    explicit TrendSession(QWidget *owner, TrendRecorder::Limits limits = TrendRecorder::Limits());
    ~TrendSession() override;

    TrendRecorder &recorder() { return m_recorder; }
    const TrendRecorder &recorder() const { return m_recorder; }

    // The session clock, milliseconds since the epoch: the start's wall time
    // plus a steady clock, so a clock change does not reorder the points.
    qint64 now() const;

    // A control's shown text, a bar's position, by identity (no name lookup),
    // at a time of the session clock (now(), read once for a batch of values).
    void recordValue(Control control, qint64 at, const QString &text)
    {
        m_recorder.record(seriesFor(control), at, text);
    }
    void recordBar(Control bar, qint64 at, int position) { m_recorder.recordNumber(seriesFor(bar), at, position); }
    // A reading for the calibration view; its series is named by the
    // function given to setReadingNames (looked up once per source).
    void recordReading(const QString &index, const QString &kind, const QString &value, qint64 at);
    void setReadingNames(std::function<QString(const QString &index, const QString &kind)> nameOf);
    // The full reset: every series starts afresh; an open window stays open.
    void clear() { m_recorder.clear(); }

    // Right click on the control opens the trend menu for the series `name`,
    // captioned by caption() at that moment.
    void installMenu(QWidget *control, const QString &name, std::function<QString()> caption);
    // Captions and groups of all series, for the window's "Добавить ряд" list.
    void setCaptionSource(std::function<QString(const QString &)> captionOf);
    void setGroupSource(std::function<TrendGroup(const QString &)> groupOf);
    // The terminal and the day, for the exports' names and titles.
    void setIdentitySource(std::function<TrendWindow::Identity()> identity);

    // "Показать график": the window with this series alone, shown and raised.
    void showTrend(const QString &name, const QString &caption);
    // "Добавить на график": the series added to the open window.
    void addTrend(const QString &name, const QString &caption);
    // nullptr until a trend is first shown.
    TrendWindow *window() const { return m_window; }

private:
    void openMenu(QWidget *control, const QString &name, const std::function<QString()> &caption, const QPoint &at);
    TrendWindow *ensureWindow();
    TrendRecorder::SeriesId seriesFor(Control control);

    TrendRecorder m_recorder;
    QWidget *m_owner;
    QPointer<TrendWindow> m_window;
    qint64 m_startEpoch = 0;
    QElapsedTimer m_clock;
    std::function<QString(const QString &, const QString &)> m_readingName;
    std::array<QHash<QString, TrendRecorder::SeriesId>, 4> m_readingIds; // by kind: A, F, Y, Z
    std::function<QString(const QString &)> m_captionOf;
    std::function<TrendGroup(const QString &)> m_groupOf;
    std::function<TrendWindow::Identity()> m_identity;
    std::array<TrendRecorder::SeriesId, kControlCount> m_controlSeries; // -1 until first written
};
