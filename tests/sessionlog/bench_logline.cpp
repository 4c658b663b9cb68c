// Throughput of one session log line's text work, as the log does it for
// every received frame: the stamp from StampClock, the stripped and masked
// line (LogText::logLine) and its Windows-1251 bytes for the spool. No memo,
// no file. Prints lines per CPU second; asserts nothing.
// Usage: bench_logline [lines]   (default 2000000)
#include "../support/UsualFrames.h"
#include "core/Cp1251.h"
#include "sessionlog/model/LogText.h"

#include <QCoreApplication>
#include <QList>

#include <cstdio>

namespace {

// The receive path's usual mix, and now and then a frame with a secret or
// Cyrillic text.
QList<QString> logFrames()
{
    QList<QString> texts;
    for (const QByteArray &frame : usualFrames())
        texts << QString::fromLatin1(frame);
    texts << QStringLiteral(">ISS1=internet.mts.ru;mts;secret\r\n") << QStringLiteral(u">SA=Ответ сервера\r\n");
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const QList<QString> frames = logFrames();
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
