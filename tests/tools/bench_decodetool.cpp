// Figures, not a test: probex-decode on generated logs of growing size,
// lines per second and the largest resident memory of the decoder, which
// must stay the same whatever the size (the log is streamed).
#include "ToolProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

namespace {

// The fixture's lines, repeated up to `megabytes`, then the closing CR LF.
bool writeLog(const QString &path, qint64 megabytes, qint64 *lines)
{
    QFile fixture(decodeFixture("all-records.log"));
    QFile file(path);
    if (!fixture.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block = fixture.readAll();
    while (block.endsWith("\r\n\r\n"))
        block.chop(2);
    const qint64 blockLines = block.count('\n');
    *lines = 0;
    while (file.size() < megabytes * 1024 * 1024) {
        if (file.write(block) != block.size())
            return false;
        *lines += blockLines;
    }
    return file.write("\r\n") == 2;
}

long childrenMaxRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

} // namespace

class BenchDecodeTool : public QObject
{
    Q_OBJECT

private slots:
    void streamsWithFlatMemory_data();
    void streamsWithFlatMemory();
};

void BenchDecodeTool::streamsWithFlatMemory_data()
{
    QTest::addColumn<qint64>("megabytes");
    QTest::addColumn<bool>("timeline");
    // Smallest first: the children's largest memory only ever grows.
    QTest::newRow("8 MB") << qint64(8) << false;
    QTest::newRow("64 MB") << qint64(64) << false;
    QTest::newRow("256 MB") << qint64(256) << false;
    QTest::newRow("64 MB timeline") << qint64(64) << true;
}

void BenchDecodeTool::streamsWithFlatMemory()
{
    QFETCH(qint64, megabytes);
    QFETCH(bool, timeline);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("big.log"));
    qint64 lines = 0;
    QVERIFY(writeLog(path, megabytes, &lines));

    QProcess process;
    // The timeline is read and dropped: its size is what a script would pipe.
    process.setStandardOutputFile(timeline ? QProcess::nullDevice() : dir.filePath(QStringLiteral("out.json")));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(PROBEX_DECODE_PATH),
                  timeline ? QStringList{QStringLiteral("--timeline"), path} : QStringList{path});
    QVERIFY(process.waitForFinished(-1));
    const qint64 ms = qMax<qint64>(1, clock.elapsed());
    QCOMPARE(process.exitCode(), 0);
    qInfo("%s: %lld lines in %lld ms, %.0f lines/s, %.1f MB/s; largest decoder memory so far %ld KB",
          QTest::currentDataTag(), lines, ms, lines * 1000.0 / ms, megabytes * 1000.0 / ms, childrenMaxRssKb());
}

QTEST_GUILESS_MAIN(BenchDecodeTool)
#include "bench_decodetool.moc"
