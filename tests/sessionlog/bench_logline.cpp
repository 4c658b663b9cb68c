// Throughput of one session log line's text work, as the log does it for
// every received frame: the stamp from StampClock, the stripped and masked
// line (LogText::logLine) and its Windows-1251 bytes for the spool. No memo,
// no file. Prints lines per CPU second; asserts nothing.
// Usage: bench_logline [lines]   (default 2000000)
#include "core/Cp1251.h"
#include "sessionlog/LogText.h"

#include <QCoreApplication>
#include <QList>

#include <cstdio>
#include <ctime>

namespace {

// The receive path's usual mix, and now and then a frame with a secret or
// Cyrillic text.
QList<QString> usualFrames()
{
    const char *const frames[] = {
        ">GS=9;45;120;12;270\r\n",        ">GK=55.755831;37.617673\r\n",    ">GP=124;118\r\n",
        ">MT=20480;1536;350\r\n",         ">PB=12450;4120\r\n",             ">DS=470007\r\n",
        ">LLS=1;5;1024;700;25\r\n",       ">GAS=1480;1065353216\r\n",       ">IA0=1234\r\n",
        ">ID2=1\r\n",                     ">MS=6\r\n",                      ">TW=1700000000;93784\r\n",
        ">CA=123456\r\n",                 ">OWT=28FF4C5A61150301;+21.5\r\n", ">ML3=0;1101004800\r\n",
        ">MB=3;1024\r\n",
    };
    QList<QString> texts;
    for (const char *frame : frames)
        texts << QString::fromLatin1(frame);
    texts << QStringLiteral(">ISS1=internet.mts.ru;mts;secret\r\n") << QStringLiteral(u">SA=Ответ сервера\r\n");
    return texts;
}

double cpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const QList<QString> frames = usualFrames();
    LogText::StampClock clock;

    qint64 bytes = 0;
    const double start = cpuSeconds();
    for (qint64 i = 0; i < count; ++i) {
        const QString line = LogText::logLine(clock.now(), frames.at(int(i % frames.size())));
        bytes += Cp1251::fromUnicode(line).size();
    }
    const double cpu = qMax(cpuSeconds() - start, 1e-6);
    std::printf("log lines %lld, %lld bytes: %.3f CPU s; %.3f M lines per CPU second\n", static_cast<long long>(count),
                static_cast<long long>(bytes), cpu, double(count) / cpu / 1e6);
    return 0;
}
