// Every input a fuzz target ever failed on, and its seed corpus, fed through
// the same check the target runs: a fault once found stays mended.
#include "FuzzChecks.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Check = QString (*)(const uint8_t *, size_t);

const struct
{
    const char *target;
    Check check;
} kTargets[] = {
    {"framing", &FuzzChecks::framing},
    {"receivepath", &FuzzChecks::receivePath},
    {"logline", &FuzzChecks::logLine},
    {"filename", &FuzzChecks::fileName},
};

} // namespace

class TestFuzzRegressions : public QObject
{
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestFuzzRegressions::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    int files = 0;
    for (int t = 0; t < int(std::size(kTargets)); ++t) {
        const QString name = QLatin1String(kTargets[t].target);
        for (const QString &root : {QStringLiteral(PROBEX_TEST_DATA "/fuzz-regressions/"),
                                    QStringLiteral(PROBEX_FUZZ_CORPUS "/")}) {
            const QDir folder(root + name);
            for (const QString &file : folder.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s", qPrintable(QDir(root).dirName() + QLatin1Char('/') + name), qPrintable(file))
                    << t << folder.filePath(file);
                ++files;
            }
        }
    }
    // The seed corpus is part of the tree: finding none means a wrong path.
    QVERIFY2(files > 0, PROBEX_FUZZ_CORPUS);
}

void TestFuzzRegressions::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray bytes = file.readAll();
    const QString problem = kTargets[target].check(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                   size_t(bytes.size()));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_APPLESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
