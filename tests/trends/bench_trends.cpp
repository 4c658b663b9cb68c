// Figures, not a test: what recording costs per value, what a ten-hour
// session holds, and how long the plot takes to redraw a million points.
#include "trends/TrendPlot.h"
#include "trends/model/TrendRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr qint64 kStart = 1700000000000;

// Takes the vector by value, so sorting leaves the caller's samples in their order. For an even
// count it returns the upper of the two middle values: 4 samples give index 2 and 15 give index 7.
// The vector must not be empty, because index 0 of an empty vector is read; drawMillion always
// passes 15 samples.
double medianOf(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// Every control of the page at line rate: 150 series, each written ten times
// a second, for ten hours of session time, as shown texts.
void recordLongSession(QTextStream &out)
{
    // A recorder with its default limits, so the memory figure below shows what those limits allow
    // over a long session.
    TrendRecorder recorder;
    std::vector<TrendRecorder::SeriesId> ids;
    std::vector<QString> names;
    // The ids are resolved before the clock starts, so the timed loop measures only the record
    // calls.
    for (int n = 0; n < 150; ++n)
        ids.push_back(recorder.seriesId(QStringLiteral("LL_X%1").arg(n)));
    // The texts the decoders would show, made before the clock runs.
    std::vector<QString> texts;
    // Sixty-four texts whose whole part runs from 10 to 16 and whose fraction is the two-digit
    // index. For example, n = 9 gives 10 + 9 % 7 = 12 and "09", so the text is "12,09 В".
    for (int n = 0; n < 64; ++n)
        texts.push_back(QStringLiteral("%1,%2 В").arg(10 + n % 7).arg(n, 2, 10, QLatin1Char('0')));
    const qint64 stepMs = 100;
    // Ten hours is 36,000,000 ms, which at 100 ms a step gives 360,000 steps. Across 150 series
    // that is 54,000,000 records.
    const qint64 steps = 10LL * 3600 * 1000 / stepMs;
    QElapsedTimer clock;
    clock.start();
    qint64 records = 0;
    for (qint64 i = 0; i < steps; ++i) {
        const qint64 now = kStart + i * stepMs;
        for (std::size_t s = 0; s < ids.size(); ++s) {
            // The index (i + s) % 64 shifts by one each step, so a series gets a different text
            // from one step to the next. Series 3 gets text 3 at step 0 and text 4 at step 1.
            recorder.record(ids[s], now, texts[std::size_t(i + qint64(s)) % texts.size()]);
            ++records;
        }
    }
    // Nanoseconds are turned into seconds here. The per-value figure multiplies back by 1e9 and
    // divides by the number of records.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    out << "record: " << records << " shown texts (150 series, 10 a second each, 10 h of session time) in "
        << QString::number(seconds, 'f', 2) << " s: " << QString::number(seconds * 1e9 / double(records), 'f', 1)
        << " ns per value\n";
    // Bytes divided by 1,048,576 give MiB. The point count of the first series shows how much of
    // the ten hours one series keeps under these limits.
    out << "memory after 10 h: " << QString::number(double(recorder.memoryBytes()) / 1048576.0, 'f', 1)
        << " MiB for 150 series (" << recorder.series(ids[0]).size() << " points a series)\n";
}

void drawMillion(QTextStream &out)
{
    // These limits are raised above what the data needs. 1 << 20 is 1,048,576 points, more than
    // the million values of A. 1 << 30 ms is more than the 10,000,000 ms the values span.
    TrendRecorder::Limits limits;
    limits.recentPoints = 1 << 20;
    limits.recentSpanMs = 1LL << 30;
    TrendRecorder recorder(limits);
    // A gets a value every 10 ms, one million in all. B gets a value on every fourth step, which
    // makes 250,000.
    const int count = 1000000;
    for (int i = 0; i < count; ++i) {
        const double t = double(i);
        // A slow sine with a small, fast ripple on top, so neighbouring points differ.
        recorder.recordNumber(QStringLiteral("A"), kStart + i * 10, 12 + std::sin(t / 5000) + 0.1 * std::sin(t));
        if (i % 4 == 0)
            recorder.recordNumber(QStringLiteral("B"), kStart + i * 10, 20 + std::cos(t / 3000));
    }
    // The first pass uses the lanes layout and the second the normalised one, each with a plot
    // built afresh.
    for (bool normalised : {false, true}) {
        TrendPlot plot(recorder);
        plot.resize(1400, 700);
        // A fixed time zone, so the result does not depend on the zone of the machine that runs
        // it.
        plot.setTimeZone(QTimeZone::utc());
        plot.setCurves({{QStringLiteral("A"), QStringLiteral("A"), Qt::blue, true},
                        {QStringLiteral("B"), QStringLiteral("B"), Qt::red, true}});
        plot.setNormalised(normalised);
        QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> samples;
        // Fifteen timed renders of the same view. The median is the eighth value after sorting,
        // and the worst is the largest of the fifteen.
        for (int round = 0; round < 15; ++round) {
            QElapsedTimer clock;
            clock.start();
            plot.render(&image);
            samples.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
        out << "redraw " << (normalised ? "normalised" : "lanes") << ", 1 000 000 + 250 000 points, 1400x700: median "
            << QString::number(medianOf(samples), 'f', 1) << " ms, worst "
            << QString::number(*std::max_element(samples.begin(), samples.end()), 'f', 1) << " ms\n";
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a QApplication before any TrendPlot is made.
    QApplication app(argc, argv);
    QTextStream out(stdout);
    recordLongSession(out);
    // Flushing here prints the recording figures before the much longer drawing run starts.
    out.flush();
    drawMillion(out);
    return 0;
}
