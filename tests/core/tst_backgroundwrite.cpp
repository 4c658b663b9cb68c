// A file made and written on a worker thread: the bytes the maker returns
// reach the file, the caller's thread stays free while it works, a second
// write is refused meanwhile, and a cancelled or failed one leaves the old
// file as it was.
#include "core/BackgroundWrite.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file gives a marker text, so a failed read cannot compare equal to an expected
// empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class BackgroundWriteTest : public QObject
{
    Q_OBJECT
private slots:
    void endings_data()
    {
        QTest::addColumn<QByteArray>("made");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("intoMissingFolder");
        QTest::addColumn<QByteArray>("fileAfter"); // empty: the old file stays
        QTest::addColumn<QString>("error");
        QTest::newRow("written") << QByteArray("new rows\r\n") << false << false << QByteArray("new rows\r\n")
                                 << QString();
        QTest::newRow("cancelled") << QByteArray("new rows\r\n") << true << false << QByteArray() << QString();
        // An empty result from the maker counts as nothing made: the text given as the third start
        // argument becomes the error, and the old file stays.
        QTest::newRow("nothing made") << QByteArray() << false << false << QByteArray()
                                      << QStringLiteral("Нечего записывать");
        QTest::newRow("folder missing") << QByteArray("new rows\r\n") << false << true << QByteArray()
                                        << QStringLiteral("Нет такого файла или каталога");
    }

    void endings()
    {
        QFETCH(QByteArray, made);
        QFETCH(bool, cancel);
        QFETCH(bool, intoMissingFolder);
        QFETCH(QByteArray, fileAfter);
        QFETCH(QString, error);
        QTemporaryDir dir;
        const QString path = dir.filePath(intoMissingFolder ? QStringLiteral("gone/out.csv") : QStringLiteral("out.csv"));
        if (!intoMissingFolder)
            QVERIFY(writeFile(path, "old rows\r\n"));

        BackgroundWrite writer;
        QSignalSpy finished(&writer, &BackgroundWrite::finished);
        // The two semaphores hold the maker mid-run: makerStarted proves it has begun, and
        // makerMayEnd keeps it from returning until the checks on isRunning, path, the refused
        // second start and the cancel are done; without them the write could end before they run.
        QSemaphore makerStarted;
        QSemaphore makerMayEnd;
        QVERIFY(writer.start(
            path,
            [&, made] {
                makerStarted.release();
                makerMayEnd.acquire();
                return made;
            },
            QStringLiteral("Нечего записывать")));
        // The maker runs elsewhere: this thread is free while it waits.
        QVERIFY(makerStarted.tryAcquire(1, 5000));
        QVERIFY(writer.isRunning());
        QCOMPARE(writer.path(), path);
        // A second start while one runs is refused, and further down the test checks it never
        // creates its file.
        QVERIFY(!writer.start(dir.filePath(QStringLiteral("second.csv")), [] { return QByteArray("x"); }));
        if (cancel)
            writer.cancel();
        makerMayEnd.release();
        // QTRY_COMPARE runs the event loop while it polls, so a queued finished signal can arrive.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!writer.isRunning());

        // The signal's arguments are the path, whether the file was written, whether it was
        // cancelled, and the error text.
        const QList<QVariant> result = finished.constFirst();
        QCOMPARE(result.at(0).toString(), path);
        QCOMPARE(result.at(1).toBool(), !fileAfter.isEmpty());
        QCOMPARE(result.at(2).toBool(), cancel);
        QCOMPARE(result.at(3).toString(), error);
        if (!intoMissingFolder)
            QCOMPARE(readFile(path), fileAfter.isEmpty() ? QByteArray("old rows\r\n") : fileAfter);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("second.csv"))));
        // No temporary or part file is left: only out.csv, or nothing at all when the folder was
        // missing.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, intoMissingFolder ? QStringList() : QStringList{QStringLiteral("out.csv")});
    }
};

QTEST_GUILESS_MAIN(BackgroundWriteTest)
#include "tst_backgroundwrite.moc"
