// The hooks the window benchmarks start the real window with: the optional
// views opened on request (the check window, the log's search bar on a
// pattern, then counting the lines that come through a pseudo-terminal),
// and the line the built program prints once its first picture is drawn.
#include "app/BenchViews.h"
#include "app/LogTools.h"
#include "app/MainForm.h"
#include "checks/window/CheckWindow.h"
#include "sessionlog/LogSearchBar.h"
#include "sessionlog/SessionLog.h"
#include "../support/WindowSupport.h"

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <chrono>

namespace {

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

class TestBenchHooks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void openViews_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("checkShown");
        QTest::addColumn<int>("matches"); // -1: the search bar stays closed
        QTest::addColumn<QStringList>("problems");
        // The frames fed below: ">CA=" and ">CB=" match ">C" (and ">c"),
        // two of the five; "OK" matches one.
        QTest::newRow("nothing") << QString() << QString() << false << -1 << QStringList();
        QTest::newRow("check window") << "check" << QString() << true << -1 << QStringList();
        QTest::newRow("search") << QString() << ">C" << false << 2 << QStringList();
        QTest::newRow("search, other case") << QString() << ">c" << false << 2 << QStringList();
        QTest::newRow("both") << "check" << "OK" << true << 1 << QStringList();
        QTest::newRow("unknown view") << "trends" << QString() << false << -1
                                      << QStringList{QStringLiteral("unknown view trends")};
    }

    void openViews()
    {
        QFETCH(QString, open);
        QFETCH(QString, pattern);
        QFETCH(bool, checkShown);
        QFETCH(int, matches);
        QFETCH(QStringList, problems);
        ConnectedWindow window;
        if (!window.open())
            QSKIP(qPrintable(window.problem));
        TForm1 &form = *window.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(openBenchViews(form, open, pattern), problems);

        auto *checkWindow = form.findChild<CheckWindow *>();
        QCOMPARE(checkWindow && checkWindow->isVisible(), checkShown);
        LogSearchBar *bar = form.logTools()->searchBar();
        QVERIFY(bar);
        QCOMPARE(bar->isVisible(), matches >= 0);
        if (matches < 0)
            return;
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("LogSearch"))->text(), pattern);
        const QByteArray frames = ">CA=123456\r\n>GK=55.755831;37.617673\r\n>CB=500\r\n>SA=OK\r\n>DN=V3-004512\r\n";
        QVERIFY(window.pty.write(frames));
        QTRY_COMPARE(form.sessionLog()->lineCount(), qint64(5));
        QTRY_COMPARE(bar->matchCount(), qsizetype(matches));
    }

    // The built program, on the offscreen platform: one line with a time
    // of the steady clock between its start and now, once only, though the
    // window keeps painting (its clock, its status).
    void shownLine()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PROBEX_SHOWN_PROBE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("PROBEX_EXTRA_PORTS"), QString());
        process.setProcessEnvironment(environment);
        const qint64 before = steadyNs();
        process.start(QStringLiteral(PROBEX_PATH), QStringList());
        QVERIFY(process.waitForStarted());
        QByteArray err;
        const QRegularExpression shown(QStringLiteral("^probex-shown (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT((err += process.readAllStandardError(), shown.match(QString::fromUtf8(err)).hasMatch()),
                                 20000);
        const qint64 after = steadyNs();
        const qint64 at = shown.match(QString::fromUtf8(err)).captured(1).toLongLong();
        QVERIFY2(at > before && at < after, err.constData());
        QTest::qWait(1500);
        err += process.readAllStandardError();
        QCOMPARE(QString::fromUtf8(err).count(QStringLiteral("probex-shown")), 1);
        process.kill();
        process.waitForFinished();
    }
};

QTEST_MAIN(TestBenchHooks)
#include "tst_benchhooks.moc"
