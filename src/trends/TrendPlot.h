#pragma once

#include <QColor>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <vector>

class TrendRecorder;
class TrendSeries;

// A series as the plot shows it.
struct TrendCurve
{
    QString name;    // the recorder's series name (a control's object name)
    QString caption; // what the legend says
    QColor color;
    bool visible = true;
};

// The plot, painted with QPainter: one lane per curve with its own value
// axis, or all curves over one another scaled to their own range
// (normalised), over a time axis in local time. The wheel zooms the time
// axis around the pointer, dragging pans it; "whole session" and "last
// minutes" follow the newest values. Each paint reduces a series to the
// pixel columns it covers, so its cost follows the width, not the points.
class TrendPlot : public QWidget
{
    Q_OBJECT
public:
    enum class Range { WholeSession, LastMinutes, Fixed };

    explicit TrendPlot(const TrendRecorder &recorder, QWidget *parent = nullptr);

    void setCurves(const std::vector<TrendCurve> &curves);
    const std::vector<TrendCurve> &curves() const { return m_curves; }
    void setNormalised(bool normalised);
    bool isNormalised() const { return m_normalised; }
    void showWholeSession();
    void showLastMinutes(int minutes);
    Range range() const { return m_range; }
    // The shown time range, milliseconds since the epoch.
    qint64 shownFrom() const;
    qint64 shownTo() const;
    // The zone of the time axis: the system's local time unless a test pins it.
    void setTimeZone(const QTimeZone &zone);
    const QTimeZone &timeZone() const { return m_zone; }
    // Zooms the time axis by factor (below 1: in) around a time.
    void zoomAt(qint64 centre, double factor);
    // Moves the shown range by some milliseconds (positive: later).
    void panBy(qint64 msecs);
    // The newest time of the shown curves (0 when they hold none).
    qint64 newestTime() const;
    // The band of the lane-th visible curve in the lanes view; all it draws
    // stays inside.
    QRect laneRect(int lane) const;

signals:
    // The shown range left a following view (zoom or pan).
    void rangeChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Span
    {
        qint64 from = 0;
        qint64 to = 0;
    };
    Span shownSpan() const;
    Span sessionSpan() const;
    QRect plotArea() const;
    static QRect laneRect(const QRect &area, int lane, int count);
    void drawTimeAxis(QPainter &painter, const QRect &area, const Span &span);
    void drawLanes(QPainter &painter, const QRect &area, const Span &span);
    void drawNormalised(QPainter &painter, const QRect &area, const Span &span);
    void drawCurve(QPainter &painter, const TrendCurve &curve, const TrendSeries &series, const QRect &area,
                   const Span &span, double low, double high);
    void fixRange(const Span &span);
    qint64 timeAtX(int x) const;
    std::vector<const TrendCurve *> visibleCurves() const;

    const TrendRecorder &m_recorder;
    std::vector<TrendCurve> m_curves;
    bool m_normalised = false;
    Range m_range = Range::WholeSession;
    qint64 m_lastMinutesMs = 5 * 60 * 1000;
    Span m_fixed;
    QTimeZone m_zone;
    bool m_dragging = false;
    int m_dragX = 0;
};
