// The recorder: decoded frames become series, a full reset starts them
// afresh, a long session stays bounded, the CSV export's bytes, and the
// reduction to pixel columns keeps what a plot must show.
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"
#include "trends/model/TrendCsv.h"
#include "trends/TrendDrawing.h"
#include "trends/model/TrendRecorder.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// NaN marks a gap in the expected lists. NaN never equals NaN, so sameValues treats two NaNs as
// equal.
constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
constexpr qint64 kStart = 1700000000000; // 2023-11-14 22:13:20 UTC

// The decoders' sink as the window feeds the recorder: every value, bar and
// calibration reading at the time of its frame; the full reset clears it.
class RecorderSink : public RecordingSink
{
public:
    // Only a reference is kept, so the recorder must outlive the sink.
    explicit RecorderSink(TrendRecorder &recorder) : m_recorder(recorder) {}
    // feedFrames sets this before each frame, and every value that frame yields is recorded at it.
    qint64 now = kStart;

    // The value is recorded under its control's name, then handed on to the base sink so it keeps
    // its own handling.
    void setValue(Control control, const QString &text, Rgb color) override
    {
        m_recorder.record(controlName(control), now, text);
        RecordingSink::setValue(control, text, color);
    }
    void setBar(Control bar, int position) override
    {
        // Bar positions are recorded as numbers, under the bar's name, for example SB_ML.
        m_recorder.recordNumber(controlName(bar), now, position);
        RecordingSink::setBar(bar, position);
    }
    void feedCalibration(const QString &index, const QString &kind, const QString &value) override
    {
        // The series name is the kind followed by the index, which is why the analog row expects
        // "A0".
        m_recorder.record(kind + index, now, value);
        RecordingSink::feedCalibration(index, kind, value);
    }
    void fullReset() override
    {
        // Clearing the recorder on a full reset is what the fullResetStartsAfresh test checks.
        m_recorder.clear();
        RecordingSink::fullReset();
    }

private:
    TrendRecorder &m_recorder;
};

// Frame i arrives at kStart + i seconds.
void feedFrames(TrendRecorder &recorder, const QStringList &frames)
{
    // The sink and receive path live only for this call. Each call starts from a fresh decoder.
    RecorderSink sink(recorder);
    ReceivePath path(sink);
    for (int i = 0; i < frames.size(); ++i) {
        sink.now = kStart + qint64(i) * 1000;
        // Each frame is sent as Latin-1 bytes ending in CR LF.
        const QByteArray bytes = frames.at(i).toLatin1() + "\r\n";
        path.receive(bytes.constData(), int(bytes.size()));
    }
}

// A null series gives an empty list rather than a crash.
QList<double> valuesOf(const TrendSeries *series)
{
    QList<double> values;
    for (int i = 0; series && i < series->size(); ++i)
        values.append(series->valueAt(i));
    return values;
}

// Integer division drops the milliseconds, so kStart + 1500 reads as second 1.
QList<qint64> secondsOf(const TrendSeries *series)
{
    QList<qint64> seconds;
    for (int i = 0; series && i < series->size(); ++i)
        seconds.append((series->timeAt(i) - kStart) / 1000);
    return seconds;
}

bool sameValues(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    }
    return true;
}

QString shown(const QList<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << (std::isnan(v) ? QStringLiteral("gap") : QString::number(v, 'g', 12));
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestTrendRecorder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void framesBecomeSeries_data();
    void framesBecomeSeries();
    void textsBecomeSteps();
    void changingTextsStopRecording();
    void fullResetStartsAfresh();
    void secretsAreNeverRecorded();
    void timeNeverRunsBackwards();
    void longSessionStaysBounded();
    void lastHourKeptAtFullResolution();
    void csvBytes_data();
    void csvBytes();
    void pixelColumnsKeepExtremes();
    void stepsHoldUntilTheNextValue();
};

void TestTrendRecorder::initTestCase()
{
    // The decoders write the locale's decimal comma here.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestTrendRecorder::framesBecomeSeries_data()
{
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("series");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<qint64>>("seconds");

    // The third frame has no GS part. The GS series therefore get seconds 0, 1 and 3 and skip 2.
    const QStringList navigation{">GS=9;45;120;12;270", ">GS=10;50;121;13;271", ">GK=55.755831;37.617673",
                                 ">GS=11;0;119;9;90"};
    QTest::newRow("satellites, in frame order") << navigation << "LL_GS0" << QList<double>{9, 10, 11}
                                                << QList<qint64>{0, 1, 3};
    // A speed of 0 is recorded as a value, not as a gap.
    QTest::newRow("speed") << navigation << "LL_GS1" << QList<double>{45, 50, 0} << QList<qint64>{0, 1, 3};
    QTest::newRow("latitude, untouched by others") << navigation << "LL_GK0" << QList<double>{55.755831}
                                                   << QList<qint64>{2};
    // The decoder shows 12450 as a volts text. Reading that text must give 12.45.
    QTest::newRow("supply voltage with unit and comma")
        << QStringList{">PB=12450;4120", ">PB=11980;4100"} << "LL_PB0" << QList<double>{12.45, 11.98}
        << QList<qint64>{0, 1};
    QTest::newRow("GSM level in brackets") << QStringList{">ML=17", ">ML=23", ">ML=5"} << "LL_ML"
                                           << QList<double>{17, 23, 5} << QList<qint64>{0, 1, 2};
    QTest::newRow("GSM level bar") << QStringList{">ML=17", ">ML=23"} << "SB_ML" << QList<double>{17, 23}
                                   << QList<qint64>{0, 1};
    // Both expected values are the raw byte counts. Even if the shown text switches to KB, the KB
    // scaling must bring it back to bytes.
    QTest::newRow("traffic across a unit change")
        << QStringList{">MT=9000;1536;350", ">MT=20480;1536;350"} << "LL_MT1" << QList<double>{9000, 20480}
        << QList<qint64>{0, 1};
    // The ID1 frame adds nothing to A0, so A0 has two points.
    QTest::newRow("analog reading fed to calibration")
        << QStringList{">IA0=1234", ">IA0=1250", ">ID1=1"} << "A0" << QList<double>{1234, 1250}
        << QList<qint64>{0, 1};
    QTest::newRow("fuel level") << QStringList{">LLS=1;10;1000;700;20", ">LLS=1;10;990;701;20"} << "LL_LS0Y"
                                << QList<double>{1000, 990} << QList<qint64>{0, 1};
}

void TestTrendRecorder::framesBecomeSeries()
{
    QFETCH(QStringList, frames);
    QFETCH(QString, series);
    QFETCH(QList<double>, values);
    QFETCH(QList<qint64>, seconds);
    TrendRecorder recorder;
    feedFrames(recorder, frames);
    // QVERIFY2 names the series when it is missing.
    const TrendSeries *recorded = recorder.series(series);
    QVERIFY2(recorded, qPrintable(series));
    QCOMPARE(recorded->kind(), TrendSeries::Kind::Numbers);
    QVERIFY2(sameValues(valuesOf(recorded), values), qPrintable(shown(valuesOf(recorded))));
    QCOMPARE(secondsOf(recorded), seconds);
}

void TestTrendRecorder::textsBecomeSteps()
{
    TrendRecorder recorder;
    const auto id = recorder.seriesId(QStringLiteral("LL_MS2"));
    // "-" is a gap. "12" becomes a text level, because the series already holds texts.
    const QStringList shownTexts{"Поиск", "-", "Пройдена", "Поиск", "Пройдена", "12"};
    for (int i = 0; i < shownTexts.size(); ++i)
        recorder.record(id, kStart + i, shownTexts.at(i));
    const TrendSeries &series = recorder.series(id);
    QCOMPARE(series.kind(), TrendSeries::Kind::Texts);
    // texts() lists the distinct texts in the order first seen, and each value is a text's index
    // in it. Поиск is 0, Пройдена is 1 and "12" is 2.
    QCOMPARE(series.texts(), (QStringList{"Поиск", "Пройдена", "12"}));
    QVERIFY2(sameValues(valuesOf(&series), {0, kGap, 1, 0, 1, 2}), qPrintable(shown(valuesOf(&series))));

    // A numeric series shows a text as a gap, and a run of gaps once.
    const auto voltage = recorder.seriesId(QStringLiteral("LL_PB0"));
    // All four texts arrive at the same time. "нет" and "-" together give a single gap between the
    // two voltages.
    for (const char *text : {"12,4 В", "нет", "-", "12,5 В"})
        recorder.record(voltage, kStart, QString::fromUtf8(text));
    QVERIFY2(sameValues(valuesOf(&recorder.series(voltage)), {12.4, kGap, 12.5}),
             qPrintable(shown(valuesOf(&recorder.series(voltage)))));
}

void TestTrendRecorder::changingTextsStopRecording()
{
    TrendRecorder::Limits limits;
    limits.maxTexts = 4;
    TrendRecorder recorder(limits);
    // The terminal's clock: a new text every second.
    for (int second = 0; second < 10; ++second)
        recorder.record(QStringLiteral("LL_TW1"), kStart + second * 1000,
                        QStringLiteral("26:03:%1").arg(second, 2, 10, QLatin1Char('0')));
    const TrendSeries *clock = recorder.series(QStringLiteral("LL_TW1"));
    QCOMPARE(clock->kind(), TrendSeries::Kind::TooManyTexts);
    QVERIFY(clock->isEmpty());
    QVERIFY(!recorder.names().contains(QStringLiteral("LL_TW1")));
    // The pointer taken before clear() still works afterwards, and the series starts again as
    // Texts.
    recorder.clear();
    recorder.record(QStringLiteral("LL_TW1"), kStart, QStringLiteral("Ok"));
    QCOMPARE(clock->kind(), TrendSeries::Kind::Texts);
}

void TestTrendRecorder::fullResetStartsAfresh()
{
    TrendRecorder recorder;
    // SERV=0 causes the full reset. Only the last frame, at second 3, is left in the series.
    feedFrames(recorder, {">GS=9;45;120;12;270", ">ML=17", ">SERV=0", ">GS=4;60;100;20;10"});
    QVERIFY2(sameValues(valuesOf(recorder.series("LL_GS1")), {60}), qPrintable(shown(valuesOf(recorder.series("LL_GS1")))));
    QCOMPARE(secondsOf(recorder.series("LL_GS1")), (QList<qint64>{3}));
    // LL_ML still exists after the reset, but it is Empty, holds no memory and is missing from
    // names(), while LL_GS0 stays listed.
    QVERIFY(recorder.series(QStringLiteral("LL_ML"))->isEmpty());
    QVERIFY(recorder.series(QStringLiteral("SB_ML"))->isEmpty());
    QVERIFY(!recorder.names().contains(QStringLiteral("LL_ML")));
    QVERIFY(recorder.names().contains(QStringLiteral("LL_GS0")));
    QCOMPARE(recorder.series(QStringLiteral("LL_ML"))->kind(), TrendSeries::Kind::Empty);
    QCOMPARE(recorder.series(QStringLiteral("LL_ML"))->memoryBytes(), std::size_t(0));
}

void TestTrendRecorder::secretsAreNeverRecorded()
{
    TrendRecorder recorder;
    // ignore() survives clear(), so the name is still not recorded afterwards.
    recorder.ignore(QStringLiteral("LL_SP"));
    recorder.record(QStringLiteral("LL_SP"), kStart, QStringLiteral("1234"));
    recorder.clear();
    recorder.record(QStringLiteral("LL_SP"), kStart, QStringLiteral("4321"));
    QVERIFY(recorder.series(QStringLiteral("LL_SP"))->isEmpty());
    QVERIFY(recorder.names().isEmpty());
}

void TestTrendRecorder::timeNeverRunsBackwards()
{
    TrendRecorder recorder;
    recorder.record(QStringLiteral("LL_GS1"), kStart + 5000, QStringLiteral("10"));
    // Times are held to the newest one seen across all series. Both later records land at second
    // 5, not at 2 or 1.
    recorder.record(QStringLiteral("LL_GS0"), kStart + 2000, QStringLiteral("7"));
    recorder.record(QStringLiteral("LL_GS1"), kStart + 1000, QStringLiteral("11"));
    QCOMPARE(secondsOf(recorder.series("LL_GS1")), (QList<qint64>{5, 5}));
    QCOMPARE(secondsOf(recorder.series("LL_GS0")), (QList<qint64>{5}));
}

// Ten hours of a value every 100 ms, with one spike and one dip far back:
// memory stays within the limits, the series stays in time order, and the
// decimated part still holds the extremes and the session's start.
void TestTrendRecorder::longSessionStaysBounded()
{
    TrendRecorder recorder;
    const TrendRecorder::Limits limits = recorder.limits();
    const auto id = recorder.seriesId(QStringLiteral("LL_PB0"));
    const qint64 step = 100;
    // 360,000 values in all. The spike at step 108,017 and the dip at 252,005 fall three and seven
    // hours in.
    const qint64 count = 10 * 3600 * 1000 / step;
    const qint64 spikeAt = 3 * 36000 + 17;
    const qint64 dipAt = 7 * 36000 + 5;
    std::size_t peakMemory = 0;
    for (qint64 i = 0; i < count; ++i) {
        double value = 12.0 + 0.5 * std::sin(double(i) / 500.0);
        if (i == spikeAt)
            value = 30.0;
        if (i == dipAt)
            value = 0.5;
        recorder.recordNumber(id, kStart + i * step, value);
        // Memory is sampled every 100,000 values and once more at the end, to catch a peak during
        // the run.
        if (i % 100000 == 0)
            peakMemory = std::max(peakMemory, recorder.memoryBytes());
    }
    peakMemory = std::max(peakMemory, recorder.memoryBytes());
    const TrendSeries &series = recorder.series(id);
    // The bound allows two more points than the limits, at 12 bytes each (a qint32 and a double),
    // plus the series object.
    const std::size_t bound = std::size_t(limits.recentPoints + limits.olderPoints + 2) * (sizeof(qint32) + sizeof(double))
        + sizeof(TrendSeries);
    QVERIFY2(peakMemory <= bound, qPrintable(QStringLiteral("%1 > %2").arg(peakMemory).arg(bound)));
    QVERIFY(series.size() <= limits.recentPoints + limits.olderPoints);

    double highest = -1;
    double lowest = 100;
    for (int i = 0; i < series.size(); ++i) {
        if (i > 0)
            QVERIFY(series.timeAt(i) >= series.timeAt(i - 1));
        highest = std::max(highest, series.valueAt(i));
        lowest = std::min(lowest, series.valueAt(i));
    }
    QCOMPARE(highest, 30.0);
    QCOMPARE(lowest, 0.5);
    // lowerBound returns the first index at or after the time. Finding the spike's exact time
    // shows its own point survived decimation.
    QCOMPARE(series.timeAt(series.lowerBound(kStart + spikeAt * step)), kStart + spikeAt * step);
    QCOMPARE(series.timeAt(0), kStart);
    // The newest values are all there, one every 100 ms.
    const int newest = series.size() - limits.recentPoints;
    for (int i = newest + 1; i < series.size(); ++i)
        QCOMPARE(series.timeAt(i) - series.timeAt(i - 1), step);
    QCOMPARE(series.timeAt(series.size() - 1), kStart + (count - 1) * step);
}

void TestTrendRecorder::lastHourKeptAtFullResolution()
{
    TrendRecorder::Limits limits;
    // 4000 points is more than the 3601 that one hour at one value a second needs.
    limits.recentPoints = 4000;
    TrendRecorder recorder(limits);
    const auto id = recorder.seriesId(QStringLiteral("LL_GS1"));
    // One value a second for three hours: the last hour fits the ring.
    const qint64 count = 3 * 3600;
    for (qint64 i = 0; i < count; ++i)
        recorder.recordNumber(id, kStart + i * 1000, double(i % 97));
    const TrendSeries &series = recorder.series(id);
    // The newest time is kStart + 10,799,000. One value a second from an hour before, up to and
    // including the newest, gives 3601 points.
    const qint64 hourAgo = kStart + (count - 1) * 1000 - limits.recentSpanMs;
    const int first = series.lowerBound(hourAgo);
    QCOMPARE(series.size() - first, 3601);
    for (int i = first; i < series.size(); ++i)
        QCOMPARE(series.valueAt(i), double(((series.timeAt(i) - kStart) / 1000) % 97));
    // Before it, fewer points than values: decimated.
    QVERIFY(first < 2 * 3600);
}

void TestTrendRecorder::csvBytes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("expected");
    // Rows are separated by semicolons and end in CR LF, with the decimal separator following the
    // locale. "-" becomes an empty field. The text =A1;B is written in double quotes with an
    // apostrophe in front.
    QTest::newRow("point") << QLocale::c()
                           << QByteArray("Время;Параметр;Значение\r\n"
                                         "2023-11-14 22:13:20.000;Внешнее питание;12.45\r\n"
                                         "2023-11-14 22:13:20.000;Статус;Ok\r\n"
                                         "2023-11-14 22:13:21.500;Внешнее питание;\r\n"
                                         "2023-11-14 22:13:22.000;Статус;\"'=A1;B\"\r\n"
                                         "2023-11-14 22:13:23.250;Внешнее питание;11.9\r\n");
    QTest::newRow("comma") << QLocale(QLocale::Russian, QLocale::Russia)
                           << QByteArray("Время;Параметр;Значение\r\n"
                                         "2023-11-14 22:13:20.000;Внешнее питание;12,45\r\n"
                                         "2023-11-14 22:13:20.000;Статус;Ok\r\n"
                                         "2023-11-14 22:13:21.500;Внешнее питание;\r\n"
                                         "2023-11-14 22:13:22.000;Статус;\"'=A1;B\"\r\n"
                                         "2023-11-14 22:13:23.250;Внешнее питание;11,9\r\n");
}

void TestTrendRecorder::csvBytes()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, expected);
    TrendRecorder recorder;
    // Rows interleave the series by time. At equal times, the order follows the list passed to
    // trendCsvBytes.
    recorder.record(QStringLiteral("LL_PB0"), kStart, QStringLiteral("12,45 В"));
    recorder.record(QStringLiteral("LL_DS0"), kStart, QStringLiteral("Ok"));
    recorder.record(QStringLiteral("LL_PB0"), kStart + 1500, QStringLiteral("-"));
    recorder.record(QStringLiteral("LL_DS0"), kStart + 2000, QStringLiteral("=A1;B"));
    recorder.record(QStringLiteral("LL_PB0"), kStart + 3250, QStringLiteral("11,9 В"));
    // At 9000 ms this value lies past the range end of kStart + 5000, so no row appears for it.
    recorder.record(QStringLiteral("LL_PB0"), kStart + 9000, QStringLiteral("11,0 В")); // after the range
    const QByteArray bytes = trendCsvBytes({{recorder.series("LL_PB0"), QStringLiteral("Внешнее питание")},
                                            {recorder.series("LL_DS0"), QStringLiteral("Статус")}},
                                           kStart, kStart + 5000, locale, QTimeZone::utc());
    // Comparing as QString gives a readable difference when the test fails.
    QCOMPARE(QString::fromUtf8(bytes), QString::fromUtf8(expected));
}

// A million points into 500 columns: at most four points a column, and a
// single spike among them still reaches its height.
void TestTrendRecorder::pixelColumnsKeepExtremes()
{
    TrendRecorder::Limits limits;
    limits.recentPoints = 1 << 20;
    // The limits hold all million values: 2^31 − 1 ms is far beyond the 1,000,000 ms the data
    // spans.
    limits.recentSpanMs = std::numeric_limits<qint32>::max();
    TrendRecorder recorder(limits);
    const auto id = recorder.seriesId(QStringLiteral("LL_GS1"));
    const int count = 1000000;
    for (int i = 0; i < count; ++i)
        recorder.recordNumber(id, kStart + i, i == 654321 ? 100.0 : double(i % 10));
    const TrendSeries &series = recorder.series(id);
    QCOMPARE(series.size(), count);
    double low = 0;
    double high = 0;
    // The range over the whole window must find the spike, 100, as its high.
    QVERIFY(trendValueRange(series, kStart, kStart + count, &low, &high));
    QCOMPARE(low, 0.0);
    QCOMPARE(high, 100.0);
    TrendMapping mapping;
    mapping.from = kStart;
    mapping.to = kStart + count;
    // A 500 by 200 area: low 0 maps to y 200 and high 100 to y 0.
    mapping.area = QRectF(0, 0, 500, 200);
    mapping.low = low;
    mapping.high = high;
    const std::vector<QPolygonF> lines = trendPolylines(series, mapping, false, mapping.to);
    QCOMPARE(int(lines.size()), 1);
    // Columns 0 to 500 inclusive make 501, with at most four points kept in each.
    QVERIFY2(lines.front().size() <= 4 * 501, qPrintable(QString::number(lines.front().size())));
    double top = 200;
    for (const QPointF &point : lines.front())
        top = std::min(top, point.y());
    // A minimum y of 0 means the spike's column still reaches the top.
    QCOMPARE(top, 0.0);
}

// A text holds until the next text, and until the value went away ("-"):
// steps, not slopes, and no step runs into a gap.
void TestTrendRecorder::stepsHoldUntilTheNextValue()
{
    TrendRecorder recorder;
    const auto id = recorder.seriesId(QStringLiteral("LL_MS2"));
    // Values arrive at 0, 40, 60 and 80 ms. The 100-pixel area over 100 ms puts one pixel to a
    // millisecond, with points at the pixel's middle, x + 0.5.
    recorder.record(id, kStart, QStringLiteral("Поиск"));
    recorder.record(id, kStart + 40, QStringLiteral("Пройдена"));
    recorder.record(id, kStart + 60, QStringLiteral("-"));
    recorder.record(id, kStart + 80, QStringLiteral("Пройдена"));
    TrendMapping mapping;
    mapping.from = kStart;
    mapping.to = kStart + 100;
    mapping.area = QRectF(0, 0, 100, 10);
    mapping.low = -0.5;
    mapping.high = 1.5;
    // Passing true draws steps. The last value holds until kStart + 90, which is why the second
    // line ends at x 90.
    const std::vector<QPolygonF> lines = trendPolylines(recorder.series(id), mapping, true, kStart + 90);
    // The "-" at 60 ms splits the curve into two lines.
    QCOMPARE(int(lines.size()), 2);
    // Level 0 at y 7.5, level 1 at y 2.5.
    QCOMPARE(lines[0], (QPolygonF{{0.5, 7.5}, {40.5, 7.5}, {40.5, 2.5}, {60.5, 2.5}}));
    QCOMPARE(lines[1], (QPolygonF{{80.5, 2.5}, {90, 2.5}}));
}

QTEST_MAIN(TestTrendRecorder)
#include "tst_trendrecorder.moc"
