#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One value's history: times (milliseconds since the epoch) and values in
// arrival order. Older points come first, min/max-decimated; the recent
// ones follow at full resolution. A value is a number, NaN for "no value"
// (a gap in the curve), or for a text series the index of its text in
// texts().
class TrendSeries
{
public:
    enum class Kind {
        Empty,       // nothing recorded since the last reset
        Numbers,     // the first value was a number: texts become gaps
        Texts,       // the first value was a text: drawn as steps between texts
        TooManyTexts // more distinct texts than a step plot can tell apart: not recorded
    };

    const QString &name() const { return m_name; }
    Kind kind() const { return m_kind; }
    // The distinct texts of a text series, in the order they first came.
    const QStringList &texts() const { return m_texts; }
    // The unit of a number series, as its first number's text carried it.
    const QString &unit() const { return m_unit; }

    int size() const { return int(m_olderTimes.size()) + m_recentCount; }
    bool isEmpty() const { return size() == 0; }
    qint64 timeAt(int index) const;
    double valueAt(int index) const;
    // The first index whose time is not before msecs (size() if none).
    int lowerBound(qint64 msecs) const;
    // Calls visit(time, value) for the points from begin to end (exclusive)
    // in order, walking the storage directly: the fast way through many
    // points.
    template <class Visit>
    void forEach(int begin, int end, Visit &&visit) const;
    // Grows with every value recorded and with a reset.
    quint64 version() const { return m_version; }
    // Bytes held by the points, for the bound on a long session.
    std::size_t memoryBytes() const;

private:
    friend class TrendRecorder;
    explicit TrendSeries(const QString &name) : m_name(name) {}
    void append(qint64 msecs, double value, int recentPoints, qint64 recentSpan, int olderPoints);
    void retire(qint32 offset, double value, int olderPoints);
    void addToBucket(std::size_t &end, qint32 offset, double value);
    void compactOlder(int olderPoints);
    void growRecent(int recentPoints);
    void clear();
    int textLevel(const QString &text, int maxTexts);

    QString m_name;
    QString m_unit;
    bool m_unitRead = false;
    Kind m_kind = Kind::Empty;
    bool m_ignored = false;
    quint64 m_version = 0;
    // Times are stored as offsets from the first point's time (24 days fit).
    qint64 m_origin = 0;

    // Recent points: a ring of m_recentCount points starting at m_recentHead.
    std::vector<qint32> m_recentTimes;
    std::vector<double> m_recentValues;
    int m_recentHead = 0;
    int m_recentCount = 0;

    // Older points: for each time bucket of m_bucketWidth ms its lowest and
    // highest value with their times, in time order; the last bucket is
    // still open and its one or two entries are updated in place.
    std::vector<qint32> m_olderTimes;
    std::vector<double> m_olderValues;
    qint64 m_bucketWidth = 1000;
    qint64 m_openBucket = -1;
    int m_openEntries = 0;

    QStringList m_texts;
    QHash<QString, int> m_textLevels;
};

template <class Visit>
void TrendSeries::forEach(int begin, int end, Visit &&visit) const
{
    const int older = int(m_olderTimes.size());
    int i = begin;
    for (; i < end && i < older; ++i)
        visit(m_origin + m_olderTimes[std::size_t(i)], m_olderValues[std::size_t(i)]);
    if (i >= end)
        return;
    const int ring = int(m_recentTimes.size());
    int slot = (m_recentHead + i - older) % ring;
    for (; i < end; ++i) {
        visit(m_origin + m_recentTimes[std::size_t(slot)], m_recentValues[std::size_t(slot)]);
        if (++slot == ring)
            slot = 0;
    }
}

// How much a series keeps (see TrendRecorder). With these, a series holds at
// most some 72 KB: about 14 MB if every control of the page is written at
// line rate for hours, within the window's memory budget; a terminal that
// reports a value once a second keeps its last hour whole.
struct TrendLimits
{
    int recentPoints = 4096;
    qint64 recentSpanMs = 3600 * 1000;
    int olderPoints = 2048;
    // A text series with more distinct texts than this stops recording.
    int maxTexts = 24;
};

// Records every value the decoders show, by control (or reading) name, so a
// plot opened later has the history. record() is O(1) amortised and, once a
// series has reached its size, allocates nothing. Memory per series is
// bounded whatever the session's length: the last hour at full resolution up
// to recentPoints values, older values decimated to min/max pairs in at most
// olderPoints entries (the buckets widen as the session grows).
class TrendRecorder
{
public:
    using Limits = TrendLimits;
    using SeriesId = int;

    explicit TrendRecorder(Limits limits = Limits());
    ~TrendRecorder();
    TrendRecorder(const TrendRecorder &) = delete;
    TrendRecorder &operator=(const TrendRecorder &) = delete;

    // The series of a name, made on first use; ids stay valid until the
    // recorder goes.
    SeriesId seriesId(const QString &name);
    // A shown text at a time. Times that run backwards are taken as the
    // latest time seen, so every series stays in time order.
    void record(SeriesId id, qint64 msecs, const QString &text);
    void record(const QString &name, qint64 msecs, const QString &text);
    // A value that is a number already (a bar's position).
    void recordNumber(SeriesId id, qint64 msecs, double value);
    void recordNumber(const QString &name, qint64 msecs, double value);

    // Values of this name are never recorded (secrets such as PINs).
    void ignore(const QString &name);
    bool isIgnored(SeriesId id) const { return m_series[std::size_t(id)]->m_ignored; }

    // The full reset: every series starts afresh (names and ids stay).
    void clear();

    // nullptr for a name never recorded.
    const TrendSeries *series(const QString &name) const;
    const TrendSeries &series(SeriesId id) const { return *m_series[std::size_t(id)]; }
    // Names of the series holding values, in the order they first came.
    QStringList names() const;
    // Grows with every value recorded and with a reset.
    quint64 generation() const { return m_generation; }
    std::size_t memoryBytes() const;
    const Limits &limits() const { return m_limits; }

private:
    qint64 monotonic(qint64 msecs);
    void store(TrendSeries &series, qint64 msecs, double value);

    Limits m_limits;
    qint64 m_latest = 0;
    bool m_anyTime = false;
    quint64 m_generation = 0;
    std::vector<std::unique_ptr<TrendSeries>> m_series;
    QHash<QString, SeriesId> m_ids;
};
