#include "trends/model/TrendRecorder.h"

#include "trends/model/TrendNumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

qint64 TrendSeries::timeAt(int index) const
{
    const int older = int(m_olderTimes.size());
    if (index < older)
        return m_origin + m_olderTimes[std::size_t(index)];
    const std::size_t slot = std::size_t(m_recentHead + index - older) % m_recentTimes.size();
    return m_origin + m_recentTimes[slot];
}

double TrendSeries::valueAt(int index) const
{
    const int older = int(m_olderValues.size());
    if (index < older)
        return m_olderValues[std::size_t(index)];
    const std::size_t slot = std::size_t(m_recentHead + index - older) % m_recentValues.size();
    return m_recentValues[slot];
}

int TrendSeries::lowerBound(qint64 msecs) const
{
    int low = 0;
    int high = size();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (timeAt(middle) < msecs)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t TrendSeries::memoryBytes() const
{
    return m_recentTimes.capacity() * sizeof(qint32) + m_recentValues.capacity() * sizeof(double)
        + m_olderTimes.capacity() * sizeof(qint32) + m_olderValues.capacity() * sizeof(double);
}

void TrendSeries::clear()
{
    m_kind = Kind::Empty;
    ++m_version;
    m_origin = 0;
    // Swapping with empty vectors gives the memory back, unlike clear().
    std::vector<qint32>().swap(m_recentTimes);
    std::vector<double>().swap(m_recentValues);
    std::vector<qint32>().swap(m_olderTimes);
    std::vector<double>().swap(m_olderValues);
    m_recentHead = 0;
    m_recentCount = 0;
    m_bucketWidth = 1000;
    m_openBucket = -1;
    m_openEntries = 0;
    m_texts.clear();
    m_textLevels.clear();
}

int TrendSeries::textLevel(const QString &text, int maxTexts)
{
    const auto found = m_textLevels.constFind(text);
    if (found != m_textLevels.cend())
        return found.value();
    if (m_texts.size() >= maxTexts)
        return -1;
    m_texts.append(text);
    m_textLevels.insert(text, int(m_texts.size()) - 1);
    return int(m_texts.size()) - 1;
}

// Doubles the ring (up to its limit), oldest point first again.
void TrendSeries::growRecent(int recentPoints)
{
    const std::size_t room = std::min<std::size_t>(std::max<std::size_t>(16, m_recentTimes.size() * 2),
                                                   std::size_t(recentPoints));
    std::vector<qint32> times(room);
    std::vector<double> values(room);
    for (int i = 0; i < m_recentCount; ++i) {
        const std::size_t slot = std::size_t(m_recentHead + i) % m_recentTimes.size();
        times[std::size_t(i)] = m_recentTimes[slot];
        values[std::size_t(i)] = m_recentValues[slot];
    }
    m_recentTimes.swap(times);
    m_recentValues.swap(values);
    m_recentHead = 0;
}

namespace {

// A slot of the ring of `size` from a position below twice its size: the
// head plus at most a full ring. Every value passes here, a division would
// cost more than the rest of the append.
std::size_t ringSlot(std::size_t position, std::size_t size)
{
    return position >= size ? position - size : position;
}

} // namespace

void TrendSeries::append(qint64 msecs, double value, int recentPoints, qint64 recentSpan, int olderPoints)
{
    if (isEmpty())
        m_origin = msecs;
    const qint32 offset = qint32(std::min<qint64>(msecs - m_origin, std::numeric_limits<qint32>::max()));
    // Points older than the span, and the oldest when the ring is full, move
    // to the decimated part.
    while (m_recentCount > 0) {
        const qint32 oldest = m_recentTimes[std::size_t(m_recentHead)];
        const bool full = m_recentCount >= recentPoints;
        if (!full && qint64(offset) - oldest <= recentSpan)
            break;
        retire(oldest, m_recentValues[std::size_t(m_recentHead)], olderPoints);
        m_recentHead = int(ringSlot(std::size_t(m_recentHead) + 1, m_recentTimes.size()));
        --m_recentCount;
    }
    if (m_recentCount == int(m_recentTimes.size()))
        growRecent(recentPoints);
    const std::size_t slot = ringSlot(std::size_t(m_recentHead + m_recentCount), m_recentTimes.size());
    m_recentTimes[slot] = offset;
    m_recentValues[slot] = value;
    ++m_recentCount;
    ++m_version;
}

// Adds a point to the bucket holding its time, in the older entries up to
// end: a new bucket gets the point; an open one keeps its lowest and highest
// value (the earlier of equal ones), in time order. A gap counts only in a
// bucket that has no value.
void TrendSeries::addToBucket(std::size_t &end, qint32 offset, double value)
{
    const qint64 bucket = offset / m_bucketWidth;
    if (bucket != m_openBucket || m_openEntries == 0) {
        m_openBucket = bucket;
        m_olderTimes[end] = offset;
        m_olderValues[end] = value;
        ++end;
        m_openEntries = 1;
        return;
    }
    if (std::isnan(value))
        return;
    const std::size_t first = end - std::size_t(m_openEntries);
    if (m_openEntries == 1) {
        const double held = m_olderValues[first];
        if (sameValue(held, value))
            return;
        if (std::isnan(held)) {
            m_olderTimes[first] = offset;
            m_olderValues[first] = value;
            return;
        }
        m_olderTimes[end] = offset;
        m_olderValues[end] = value;
        ++end;
        m_openEntries = 2;
        return;
    }
    // Two entries: the low and the high, in time order.
    const bool firstIsLow = m_olderValues[first] < m_olderValues[first + 1];
    const std::size_t low = firstIsLow ? first : first + 1;
    const std::size_t high = firstIsLow ? first + 1 : first;
    if (value < m_olderValues[low]) {
        m_olderTimes[low] = offset;
        m_olderValues[low] = value;
    } else if (value > m_olderValues[high]) {
        m_olderTimes[high] = offset;
        m_olderValues[high] = value;
    } else {
        return;
    }
    if (m_olderTimes[first] > m_olderTimes[first + 1]) {
        std::swap(m_olderTimes[first], m_olderTimes[first + 1]);
        std::swap(m_olderValues[first], m_olderValues[first + 1]);
    }
}

void TrendSeries::retire(qint32 offset, double value, int olderPoints)
{
    // The whole room at once: growing by doubling could overshoot the bound.
    if (m_olderTimes.capacity() < std::size_t(olderPoints)) {
        m_olderTimes.reserve(std::size_t(olderPoints));
        m_olderValues.reserve(std::size_t(olderPoints));
    }
    if (m_olderTimes.size() + 2 > std::size_t(olderPoints))
        compactOlder(olderPoints);
    std::size_t end = m_olderTimes.size();
    m_olderTimes.resize(end + 2);
    m_olderValues.resize(end + 2);
    addToBucket(end, offset, value);
    m_olderTimes.resize(end);
    m_olderValues.resize(end);
}

// Widens the buckets until the older entries take at most half their room,
// re-bucketing in place (the result never outgrows what it reads).
void TrendSeries::compactOlder(int olderPoints)
{
    while (m_olderTimes.size() > std::size_t(olderPoints) / 2) {
        m_bucketWidth *= 2;
        m_openBucket = -1;
        m_openEntries = 0;
        std::size_t end = 0;
        const std::size_t count = m_olderTimes.size();
        for (std::size_t read = 0; read < count; ++read)
            addToBucket(end, m_olderTimes[read], m_olderValues[read]);
        m_olderTimes.resize(end);
        m_olderValues.resize(end);
    }
}

TrendRecorder::TrendRecorder(Limits limits) : m_limits(limits)
{
    m_limits.recentPoints = std::max(m_limits.recentPoints, 2);
    m_limits.olderPoints = std::max(m_limits.olderPoints, 8);
}

TrendRecorder::~TrendRecorder() = default;

TrendRecorder::SeriesId TrendRecorder::seriesId(const QString &name)
{
    const auto found = m_ids.constFind(name);
    if (found != m_ids.cend())
        return found.value();
    const SeriesId id = SeriesId(m_series.size());
    m_series.push_back(std::unique_ptr<TrendSeries>(new TrendSeries(name)));
    m_ids.insert(name, id);
    return id;
}

qint64 TrendRecorder::monotonic(qint64 msecs)
{
    if (m_anyTime && msecs < m_latest)
        return m_latest;
    m_latest = msecs;
    m_anyTime = true;
    return msecs;
}

void TrendRecorder::store(TrendSeries &series, qint64 msecs, double value)
{
    // A run of gaps is one gap.
    if (std::isnan(value) && (series.isEmpty() || std::isnan(series.valueAt(series.size() - 1))))
        return;
    series.append(monotonic(msecs), value, m_limits.recentPoints, m_limits.recentSpanMs, m_limits.olderPoints);
    ++m_generation;
}

void TrendRecorder::record(SeriesId id, qint64 msecs, const QString &text)
{
    TrendSeries &series = *m_series[std::size_t(id)];
    if (series.m_ignored || series.m_kind == TrendSeries::Kind::TooManyTexts)
        return;
    const TrendReading reading = readTrendText(text);
    if (series.m_kind == TrendSeries::Kind::Empty) {
        if (reading.kind == TrendReading::Kind::Blank)
            return;
        series.m_kind = reading.kind == TrendReading::Kind::Number ? TrendSeries::Kind::Numbers
                                                                   : TrendSeries::Kind::Texts;
    }
    if (reading.kind == TrendReading::Kind::Blank) {
        store(series, msecs, kGap);
        return;
    }
    if (series.m_kind == TrendSeries::Kind::Numbers) {
        // Kept from the first number that has one: the decoders write one
        // unit per control (a byte count's "0" comes without).
        if (!series.m_unitRead && reading.kind == TrendReading::Kind::Number) {
            series.m_unit = trendUnit(QStringView(text).mid(reading.unitAt));
            series.m_unitRead = !series.m_unit.isEmpty();
        }
        store(series, msecs, reading.kind == TrendReading::Kind::Number ? reading.value : kGap);
        return;
    }
    const int level = series.textLevel(text, m_limits.maxTexts);
    if (level < 0) {
        // A clock or a free text: a step plot of it would say nothing.
        series.clear();
        series.m_kind = TrendSeries::Kind::TooManyTexts;
        ++m_generation;
        return;
    }
    store(series, msecs, double(level));
}

void TrendRecorder::record(const QString &name, qint64 msecs, const QString &text)
{
    record(seriesId(name), msecs, text);
}

void TrendRecorder::recordNumber(SeriesId id, qint64 msecs, double value)
{
    TrendSeries &series = *m_series[std::size_t(id)];
    if (series.m_ignored)
        return;
    if (series.m_kind == TrendSeries::Kind::Empty)
        series.m_kind = TrendSeries::Kind::Numbers;
    if (series.m_kind != TrendSeries::Kind::Numbers)
        return;
    store(series, msecs, value);
}

void TrendRecorder::recordNumber(const QString &name, qint64 msecs, double value)
{
    recordNumber(seriesId(name), msecs, value);
}

void TrendRecorder::ignore(const QString &name)
{
    TrendSeries &series = *m_series[std::size_t(seriesId(name))];
    series.clear();
    series.m_ignored = true;
}

void TrendRecorder::clear()
{
    for (auto &series : m_series)
        series->clear();
    m_anyTime = false;
    ++m_generation;
}

const TrendSeries *TrendRecorder::series(const QString &name) const
{
    const auto found = m_ids.constFind(name);
    return found == m_ids.cend() ? nullptr : m_series[std::size_t(found.value())].get();
}

QStringList TrendRecorder::names() const
{
    QStringList result;
    for (const auto &series : m_series) {
        if (!series->isEmpty())
            result.append(series->name());
    }
    return result;
}

std::size_t TrendRecorder::memoryBytes() const
{
    std::size_t total = 0;
    for (const auto &series : m_series)
        total += series->memoryBytes() + sizeof(TrendSeries);
    return total;
}
