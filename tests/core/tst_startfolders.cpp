// Where the save dialogs start: a fixed folder unless no file can go there
// or it is a system folder; the other exports where their kind last went.
#include "core/StartFolders.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestStartFolders : public QObject
{
    Q_OBJECT
private slots:
    // Switches QStandardPaths to its test locations before any test reads them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs after every test function, so a folder remembered in one test never sets the start
    // folder of the next.
    void cleanup() { StartFolders::forgetAll(); }

    void systemFolders_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("system");
        QTest::newRow("/usr/bin") << "/usr/bin" << true;
        QTest::newRow("/usr itself") << "/usr" << true;
        QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true;
        // A trailing slash still counts as the system folder.
        QTest::newRow("/opt/probex") << "/opt/probex/" << true;
        // The path is normalised before the check, so climbing with ".." into /usr is caught.
        QTest::newRow("climbing into /usr") << "/home/../usr/share" << true;
        // The prefix only matches up to a path separator, so /usrdata is not treated as /usr.
        QTest::newRow("/usrdata is no /usr") << "/usrdata" << false;
        QTest::newRow("/home") << "/home/technician" << false;
        QTest::newRow("/tmp") << "/tmp" << false;
    }
    void systemFolders()
    {
        QFETCH(QString, folder);
        QFETCH(bool, system);
#ifdef Q_OS_WIN
        QSKIP("no /usr on Windows");
#endif
        QCOMPARE(StartFolders::isSystemFolder(folder), system);
    }

    void fixedFolderUnlessItCannotTakeTheFile()
    {
        QTemporaryDir writable;
        QVERIFY(writable.isValid());
        // An existing writable folder comes back unchanged.
        QCOMPARE(StartFolders::writableOr(writable.path()), writable.path());
#ifndef Q_OS_WIN
        // A system folder gives way even where it could be written (as root).
        QCOMPARE(StartFolders::writableOr(QStringLiteral("/usr/bin")), StartFolders::documentsFolder());
#endif
        // A missing folder falls back to documents, even when its parent is writable.
        QCOMPARE(StartFolders::writableOr(writable.filePath(QStringLiteral("missing"))), StartFolders::documentsFolder());
        QCOMPARE(StartFolders::writableOr(QString()), StartFolders::documentsFolder());
    }

    void exportsStartWhereTheirKindLastWent()
    {
        QTemporaryDir first;
        QTemporaryDir second;
        // A kind that was never remembered starts in documents.
        QCOMPARE(StartFolders::lastUsed(QStringLiteral("trend-csv")), StartFolders::documentsFolder());
        // remember takes a file path and keeps its folder; the file itself need not exist.
        StartFolders::remember(QStringLiteral("trend-csv"), first.filePath(QStringLiteral("a.csv")));
        StartFolders::remember(QStringLiteral("trend-png"), second.filePath(QStringLiteral("a.png")));
        // The stored folder is compared in absolute form.
        QCOMPARE(StartFolders::lastUsed(QStringLiteral("trend-csv")), QDir(first.path()).absolutePath());
        QCOMPARE(StartFolders::lastUsed(QStringLiteral("trend-png")), QDir(second.path()).absolutePath());
        // Each kind is kept under its own key, so "report" stays unset after the other two are
        // stored.
        QCOMPARE(StartFolders::lastUsed(QStringLiteral("report")), StartFolders::documentsFolder());
    }
};

QTEST_GUILESS_MAIN(TestStartFolders)
#include "tst_startfolders.moc"
