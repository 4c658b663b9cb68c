#include "core/CheckedFile.h"
#include "../support/SmallTmpfs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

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
    void writesEveryByteAndReplacesAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QVERIFY(CheckedFile::writeAll(path, "old contents\r\n", nullptr));
        QByteArray bytes;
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
        QVERIFY(!CheckedFile::writeAll(path, QByteArray(200 * 1024, 'x'), &error));
        QCOMPARE(error, QStringLiteral("Нет места на устройстве"));
        QCOMPARE(readFile(path), old);
        QCOMPARE(disk.entries(), QStringList{QStringLiteral("cal.txt")}); // no part file left behind

        // A small file that would have fitted alone does not get written either
        // while the disk is filled by something else.
        QFile filler(disk.path(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
        }
        filler.close();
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
        QCOMPARE(file.size(), 7);
        QVERIFY(file.write("second\r\n"));
        QVERIFY(file.sync());
        QCOMPARE(file.size(), 15);
        QCOMPARE(readFile(path), QByteArray("first\r\nsecond\r\n"));
    }
};

QTEST_GUILESS_MAIN(CheckedFileTest)
#include "tst_checkedfile.moc"
