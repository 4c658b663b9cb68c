// A long session: millions of frames keep memory bounded and the memo at
// its cap, and the saved log still holds every line, in order.
#include "SessionLogTestUtil.h"
#include "sessionlog/SessionLog.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace SessionLogTest;

class TestSessionLogSoak : public QObject
{
    Q_OBJECT
private slots:
    void millionsOfLines_boundedAndComplete();
};

void TestSessionLogSoak::millionsOfLines_boundedAndComplete()
{
    constexpr int kLines = 2000000;
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Points TMPDIR at the temporary folder for the rest of the process, so temporary files made
    // through it go away with tmp.
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    QPlainTextEdit memo;
    memo.resize(400, 300);
    memo.show();
    SessionLog log(&memo);
    // Taken after the memo is shown and the log built, so only the appends count as growth.
    const qint64 rssBefore = rssKiB();

    // Frames of the usual size; the clock runs on by a millisecond a frame.
    QElapsedTimer clock;
    clock.start();
    // At 1 ms a line, line i is stamped i ms after midnight, so the last, 1999999 ms, reads
    // 00:33:19.999.
    QTime t(0, 0, 0, 0);
    for (int i = 0; i < kLines; ++i) {
        log.appendAt(t, QLatin1String(">GS=") + QString::number(i) + QLatin1String(";45;120;12;270\r\n"));
        t = t.addMSecs(1);
        // True for i = 0, 500000, 1000000 and 1500000, so queued work runs four times during the
        // loop.
        if (i % 500000 == 0)
            QCoreApplication::processEvents();
    }
    log.flush();
    QCoreApplication::processEvents();
    const qint64 rssAfter = rssKiB();
    qInfo("appended %d lines in %lld ms", kLines, clock.elapsed());
    qInfo("RSS before %lld KiB, after %lld KiB, growth %lld KiB", rssBefore, rssAfter,
          rssAfter - rssBefore);

    QCOMPARE(log.lineCount(), qint64(kLines));
    QCOMPARE(memo.maximumBlockCount(), SessionLog::kMemoMaxLines);
    QVERIFY(memo.blockCount() <= SessionLog::kMemoMaxLines);
    // mid(14) skips the 12-character time and two spaces; the memo keeps only the newest lines, so
    // with 10000 blocks the first would read >GS=1990000.
    QCOMPARE(memo.document()->firstBlock().text().mid(14),
             ">GS=" + QString::number(kLines - memo.blockCount()) + ";45;120;12;270");
    QCOMPARE(memo.document()->lastBlock().text(), QStringLiteral("00:33:19.999  >GS=1999999;45;120;12;270"));
    // A reading of 0 or less means no measurement, and the check is skipped; the bound is 300 MiB.
    if (rssBefore > 0)
        QVERIFY2(rssAfter - rssBefore < 300 * 1024, "memory grew with the session");

    const QString path = tmp.filePath("soak.log");
    QString error;
    clock.restart();
    QVERIFY2(log.saveTo(path, &error), qPrintable(error));

    qInfo("saved in %lld ms", clock.restart());

    // Every line "hh:mm:ss.zzz  >GS=<n>;45;120;12;270" CR LF with n counting
    // up from 0, then the closing CR LF.
    const QByteArray saved = readFile(path);
    QVERIFY(saved.endsWith("270\r\n\r\n"));
    qint64 lines = 0;
    qsizetype pos = 0;
    // Stops before the closing CR LF, which is checked separately.
    const qsizetype end = saved.size() - 2;
    while (pos < end) {
        const qsizetype eol = saved.indexOf("\r\n", pos);
        // Fails on an empty line or when no CR LF follows (indexOf gives -1).
        QVERIFY(eol > pos);
        // 12 characters of time, two spaces and ">GS=" come before the number.
        const qsizetype number = pos + 18;
        qint64 n = 0;
        qsizetype i = number;
        while (i < eol && saved.at(i) >= '0' && saved.at(i) <= '9')
            n = n * 10 + (saved.at(i++) - '0');
        // Comparing n with the running count checks both order and that no line is missing.
        if (n != lines || saved.mid(pos + 12, 6) != "  >GS=")
            QFAIL(qPrintable(QStringLiteral("line %1 reads: ").arg(lines)
                             + QString::fromLatin1(saved.mid(pos, eol - pos))));
        ++lines;
        pos = eol + 2;
    }
    QCOMPARE(lines, qint64(kLines));
    QVERIFY(saved.startsWith("00:00:00.000  >GS=0;45;120;12;270\r\n"));
    QVERIFY(saved.endsWith("\r\n00:33:19.999  >GS=1999999;45;120;12;270\r\n\r\n"));
}

QTEST_MAIN(TestSessionLogSoak)
#include "tst_sessionlog_soak.moc"
