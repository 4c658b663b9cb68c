// Throughput of the receive path: a terminal's usual frames through
// ReceivePath and every decoder, first into a null sink (the cost of the
// path and the decoders alone), then into a RecordingSink. Prints frames per
// CPU second and per wall second; asserts nothing.
// Usage: bench_receivepath [frames [null|recording]]   (default 2000000, both)
#include "../support/UsualFrames.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>

#include <cstdio>
#include <array>

namespace {

// Takes every value and drops it. Row captions are kept, since the fuel
// level and 1-wire decoders find their rows through them, as in the window.
class NullSink : public DashboardSink
{
public:
    NullSink() { fullReset(); }
    void setValue(Control, const QString &, Rgb) override {}
    void setBar(Control, int) override {}
    QString caption(Control label) const override { return m_captions[size_t(controlIndex(label))]; }
    void setCaption(Control label, const QString &text) override { m_captions[size_t(controlIndex(label))] = text; }
    void fullReset() override { m_captions.fill(QStringLiteral(":")); }
    void feedCalibration(const QString &, const QString &, const QString &) override {}
    void appendLog(const QString &) override {}
    void reportDecodeError(const QString &) override {}

private:
    std::array<QString, kControlCount> m_captions;
};

// Feeds `count` frames; `betweenFrames` runs after each one.
template <typename AfterFrame>
void run(const char *name, DashboardSink &sink, qint64 count, AfterFrame betweenFrames)
{
    const QList<QByteArray> &frames = usualFrames();
    ReceivePath path(sink);
    QElapsedTimer wall;
    const double cpuStart = cpuSeconds();
    wall.start();
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray &frame = frames.at(int(i % frames.size()));
        path.receive(frame.constData(), int(frame.size()));
        betweenFrames(i);
    }
    const double wallSeconds = qMax<qint64>(wall.nsecsElapsed(), 1) / 1e9;
    const double cpu = qMax(cpuSeconds() - cpuStart, 1e-6);
    std::printf("%-10s %lld frames, %lld bytes: %.3f CPU s, %.3f wall s; %.3f M frames per CPU second, "
                "%.3f M frames/s wall, %.2f MB per CPU second\n",
                name, static_cast<long long>(count), static_cast<long long>(path.receivedTotal()), cpu,
                wallSeconds, double(count) / cpu / 1e6, double(count) / wallSeconds / 1e6,
                double(path.receivedTotal()) / cpu / 1048576.0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;

    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();

    if (only.isEmpty() || only == "null") {
        NullSink nullSink;
        run("null", nullSink, count, [](qint64) {});
    }
    if (only.isEmpty() || only == "recording") {
        RecordingSink recorder;
        run("recording", recorder, count, [&recorder](qint64 i) {
            // The recorder keeps histories; drop them so memory stays flat.
            if ((i & 0xFFFF) == 0xFFFF)
                recorder.clearHistory();
        });
    }
    return 0;
}
