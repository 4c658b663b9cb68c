/*
 * Checks CheckedFile::writeAll, which either replaces a file whole with the given bytes or fails
 * and leaves it as it was, the stream helpers writeStream and flushStream, and CheckedAppendFile.
 * Failures fill an error text with the system's reason, pinned here in Russian. The full-disk case
 * runs on a small tmpfs from the test support code and is skipped where it cannot be mounted;
 * /dev/full plays a device that takes no bytes.
 */
#include "core/CheckedFile.h"
#include "../support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class CheckedFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Files are written from worker threads (a save in the background) while
    // the window writes its own: each file gets exactly its bytes and the
    // usual mode for a new file, whatever the other threads do meanwhile.
    void threadsWriteTheirOwnFilesAtOnce()
    {
        QTemporaryDir dir;
        constexpr int kThreads = 4;
        constexpr int kFilesEach = 60;
        // Each thread and file pair gets its own content and length (1000 + file repeats), so a
        // swapped or cut write shows up.
        const auto bytesOf = [](int thread, int file) {
            return QByteArray::number(thread).repeated(1000 + file) + QByteArray::number(file);
        };
        std::vector<std::unique_ptr<QThread>> threads;
        // Each thread writes only its own slot, so the vector needs no lock.
        std::vector<QString> errors(kThreads);
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([&, t] {
                for (int f = 0; f < kFilesEach; ++f) {
                    QString error;
                    if (!CheckedFile::writeAll(dir.filePath(QStringLiteral("t%1-f%2").arg(t).arg(f)), bytesOf(t, f),
                                               &error))
                        errors[size_t(t)] = error.isEmpty() ? QStringLiteral("failed") : error;
                }
            }));
            threads.back()->start();
        }
        for (auto &thread : threads)
            QVERIFY(thread->wait(60000));
#ifdef Q_OS_UNIX
        // The umask can only be read by setting it, so it is set to 0 and put back at once. A new
        // file is expected at 0666 with the umask bits cleared, e.g. 0644 under umask 022.
        const mode_t mask = ::umask(0);
        ::umask(mask);
#endif
        for (int t = 0; t < kThreads; ++t) {
            QVERIFY2(errors[size_t(t)].isEmpty(), qPrintable(errors[size_t(t)]));
            for (int f = 0; f < kFilesEach; ++f) {
                const QString path = dir.filePath(QStringLiteral("t%1-f%2").arg(t).arg(f));
                QCOMPARE(readFile(path), bytesOf(t, f));
#ifdef Q_OS_UNIX
                struct stat info {};
                QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
                QCOMPARE(info.st_mode & 0777, 0666 & ~mask);
#endif
            }
        }
        // Only the final files exist: no thread left a temporary behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kThreads * kFilesEach);
    }

    void writesEveryByteAndReplacesAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(CheckedFile::writeAll(path, "old contents\r\n", nullptr));
        QByteArray bytes;
        // 100000 bytes cycling through values 0 to 250, zero and values above 127 included.
        for (int i = 0; i < 100000; ++i)
            bytes += char(i % 251);
        QString error;
        QVERIFY2(CheckedFile::writeAll(path, bytes, &error), qPrintable(error));
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("log.txt")});
    }

    void fullDiskFailsAndKeepsTheOldFile()
    {
        SmallTmpfs disk;
        if (!disk.mounted())
            QSKIP("mounting a small tmpfs needs root (CI runs as root)");
        const QString path = disk.path(QStringLiteral("cal.txt"));
        const QByteArray old = "the table written before\r\n";
        QVERIFY(CheckedFile::writeAll(path, old, nullptr));

        QString error;
        // 200 KiB cannot fit on the small disk; the call fails with the no-space reason and the
        // old table stays whole.
        QVERIFY(!CheckedFile::writeAll(path, QByteArray(200 * 1024, 'x'), &error));
        QCOMPARE(error, QStringLiteral("Нет места на устройстве"));
        QCOMPARE(readFile(path), old);
        QCOMPARE(disk.entries(), QStringList{QStringLiteral("cal.txt")}); // no part file left behind

        // A small file that would have fitted alone does not get written either
        // while the disk is filled by something else.
        QFile filler(disk.path(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Writes until a write or flush fails, so the disk is full.
        while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
        }
        filler.close();
        // Even a small new file fails now, and no empty or partial file is left under its name.
        QVERIFY(!CheckedFile::writeAll(disk.path(QStringLiteral("new.txt")), QByteArray(10527, 'n'), &error));
        QVERIFY(!QFile::exists(disk.path(QStringLiteral("new.txt"))));
    }

    void missingFolderNamesTheReason()
    {
        QTemporaryDir dir;
        QString error;
        QVERIFY(!CheckedFile::writeAll(dir.filePath(QStringLiteral("gone/log.txt")), "x", &error));
        QCOMPARE(error, QStringLiteral("Нет такого файла или каталога"));
    }

    void streamToAFullDeviceFails()
    {
        std::FILE *full = std::fopen("/dev/full", "w");
        if (!full)
            QSKIP("no /dev/full on this system");
        QString error;
        // The flush runs only if the write succeeded; either step failing must give the no-space
        // reason.
        const bool written = writeStream(full, QByteArray(100000, 'x'), &error) && flushStream(full, &error);
        std::fclose(full);
        QVERIFY(!written);
        QCOMPARE(error, QStringLiteral("Нет места на устройстве"));
    }

    void appendKeepsWhatWasThere()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.txt"));
        QVERIFY(CheckedFile::writeAll(path, "first\r\n", nullptr));
        CheckedAppendFile file;
        QVERIFY(file.open(path));
        // size() counts what was already there: "first\r\n" is 7 bytes, and after appending
        // "second\r\n" (8) it is 15.
        QCOMPARE(file.size(), 7);
        QVERIFY(file.write("second\r\n"));
        QVERIFY(file.sync());
        QCOMPARE(file.size(), 15);
        QCOMPARE(readFile(path), QByteArray("first\r\nsecond\r\n"));
    }
};

QTEST_GUILESS_MAIN(CheckedFileTest)
#include "tst_checkedfile.moc"
