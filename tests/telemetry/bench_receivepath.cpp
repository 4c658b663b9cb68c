// Throughput of the receive path: typical frames through ReceivePath and the
// decoders into a RecordingSink. Prints frames per second; asserts nothing.
// Usage: bench_receivepath [frames]   (default 1000000)
#include "telemetry/Cp1251.h"
#include "telemetry/ReceivePath.h"
#include "telemetry/RecordingSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;

    // A terminal's usual mix: navigation every second, the rest now and then.
    const QList<QByteArray> frames = {
        ">GS=9;45;120;12;270\r\n",        ">GK=55.755831;37.617673\r\n",    ">GP=124;118\r\n",
        ">MT=20480;1536;350\r\n",         ">PB=12450;4120\r\n",             ">DS=470007\r\n",
        ">LLS=1;5;1024;700;25\r\n",       ">GAS=1480;1065353216\r\n",       ">IA0=1234\r\n",
        ">ID2=1\r\n",                     ">MS=6\r\n",                      ">TW=1700000000;93784\r\n",
        ">CA=123456\r\n",                 ">OWT=28FF4C5A61150301;+21.5\r\n", ">ML3=0;1101004800\r\n",
        ">MB=3;1024\r\n",
    };

    RecordingSink sink;
    ReceivePath path(sink);
    QElapsedTimer timer;
    timer.start();
    for (qint64 i = 0; i < count; ++i) {
        const QByteArray &frame = frames.at(int(i % frames.size()));
        path.receive(frame.constData(), int(frame.size()));
        // The recorder keeps histories; drop them so memory stays flat.
        if ((i & 0xFFFF) == 0xFFFF)
            sink.clearHistory();
    }
    const double seconds = qMax<qint64>(timer.nsecsElapsed(), 1) / 1e9;
    std::printf("%lld frames, %lld bytes in %.3f s: %.0f frames/s, %.2f MB/s\n", static_cast<long long>(count),
                static_cast<long long>(path.receivedTotal()), seconds, double(count) / seconds,
                double(path.receivedTotal()) / seconds / 1048576.0);
    return 0;
}
