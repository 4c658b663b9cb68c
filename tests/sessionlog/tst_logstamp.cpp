// The log stamp's clock: the local time of day from a cached UTC offset,
// exact across daylight-saving changes and clock settings, and the zone asked
// about once a second rather than once a line. The clocks and the zone are
// the test's own; only the last case reads a real zone file, at fixed
// instants.
#include "sessionlog/model/LogText.h"

#include <QDateTime>
#include <QTest>

#include <cstdlib>
#include <ctime>

using LogText::StampClock;

namespace {

// 2026-03-29 01:00 UTC, where Central Europe moves from +1 h to +2 h.
constexpr qint64 kSpringForward = 1774746000000;
// 2026-10-25 01:00 UTC, back from +2 h to +1 h.
constexpr qint64 kFallBack = 1792890000000;

// A zone of fixed rules and two hand-set clocks. A "zone change" (the user
// picks another zone) alters the offset without any transition.
struct FakeSystem
{
    qint64 utc = 0;
    qint64 monotonic = 5000;
    int baseSeconds = 3600;
    int changedSeconds = 0; // added from the moment of a zone change

    // The offset at an instant and its span between the two transitions.
    StampClock::Offset offsetAt(qint64 instant) const
    {
        StampClock::Offset offset;
        if (instant < kSpringForward) {
            offset.seconds = baseSeconds;
            offset.untilMsecs = kSpringForward;
        } else if (instant < kFallBack) {
            offset.seconds = baseSeconds + 3600;
            offset.fromMsecs = kSpringForward;
            offset.untilMsecs = kFallBack;
        } else {
            offset.seconds = baseSeconds;
            offset.fromMsecs = kFallBack;
        }
        offset.seconds += changedSeconds;
        return offset;
    }

    QTime expectedLocal() const
    {
        const qint64 local = utc + qint64(offsetAt(utc).seconds) * 1000;
        return QTime::fromMSecsSinceStartOfDay(int(((local % 86400000) + 86400000) % 86400000));
    }

    void advance(qint64 msecs)
    {
        utc += msecs;
        monotonic += msecs;
    }

    StampClock clock()
    {
        StampClock::Sources sources;
        sources.utcMsecs = [this] { return utc; };
        sources.monotonicMsecs = [this] { return monotonic; };
        sources.offsetAt = [this](qint64 instant) { return offsetAt(instant); };
        return StampClock(sources);
    }
};

QByteArray describe(const QTime &actual, const QTime &expected, qint64 utc)
{
    return actual.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1() + " instead of "
        + expected.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1() + " at UTC "
        + QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC).toString(Qt::ISODateWithMs).toLatin1();
}

} // namespace

class TestLogStamp : public QObject
{
    Q_OBJECT
private slots:
    void exactAcrossTransitions_data();
    void exactAcrossTransitions();
    void clockSettings_data();
    void clockSettings();
    void zoneChangeSeenWithinASecond();
    void systemZoneAtFixedInstants();
};

void TestLogStamp::exactAcrossTransitions_data()
{
    QTest::addColumn<qint64>("transition");
    QTest::newRow("spring forward") << kSpringForward;
    QTest::newRow("fall back") << kFallBack;
}

void TestLogStamp::exactAcrossTransitions()
{
    // Lines every 7 ms from four and a half seconds before the change to
    // five after, so the change falls inside a second of the refresh: every
    // stamp is the local time, the first one after the change too.
    QFETCH(qint64, transition);
    FakeSystem system;
    system.utc = transition - 4497;
    StampClock clock = system.clock();
    int lines = 0;
    while (system.utc < transition + 5000) {
        const QTime stamp = clock.now();
        QVERIFY2(stamp == system.expectedLocal(), describe(stamp, system.expectedLocal(), system.utc).constData());
        system.advance(7);
        ++lines;
    }
    QVERIFY(lines > 1000);
    // Ten seconds of lines: once a second, and once more at the change.
    QVERIFY2(clock.offsetQueries() <= 12, QByteArray::number(clock.offsetQueries()).constData());
}

void TestLogStamp::clockSettings_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("jump");
    QTest::newRow("forward an hour") << kSpringForward - 7200000 << qint64(3600000);
    QTest::newRow("back five minutes") << kSpringForward + 7200000 << qint64(-300000);
    QTest::newRow("forward across the change") << kSpringForward - 60000 << qint64(120000);
    QTest::newRow("back across the change") << kSpringForward + 60000 << qint64(-120000);
    QTest::newRow("back across fall back") << kFallBack + 1000 << qint64(-2000);
    QTest::newRow("back half a second") << kFallBack - 3600000 << qint64(-500);
}

void TestLogStamp::clockSettings()
{
    // The UTC clock is set while the monotonic clock runs on: the next stamp
    // already shows the new local time, and the zone is asked again at once
    // rather than at the end of the second.
    QFETCH(qint64, start);
    QFETCH(qint64, jump);
    FakeSystem system;
    system.utc = start;
    StampClock clock = system.clock();
    clock.now();
    system.advance(100);
    clock.now();
    const int queriesBefore = clock.offsetQueries();

    system.utc += jump;
    system.monotonic += 10;
    const QTime stamp = clock.now();
    QVERIFY2(stamp == system.expectedLocal(), describe(stamp, system.expectedLocal(), system.utc).constData());
    QCOMPARE(clock.offsetQueries(), queriesBefore + 1);
    for (int i = 0; i < 300; ++i) {
        system.advance(10);
        const QTime later = clock.now();
        QVERIFY2(later == system.expectedLocal(), describe(later, system.expectedLocal(), system.utc).constData());
    }
}

void TestLogStamp::zoneChangeSeenWithinASecond()
{
    // The user picks another zone: no transition announces it, so the stamp
    // takes it up at the next refresh, within a second of monotonic time.
    FakeSystem system;
    system.utc = kSpringForward - 3600000;
    StampClock clock = system.clock();
    for (int i = 0; i < 200; ++i) {
        clock.now();
        system.advance(1);
    }
    QCOMPARE(clock.offsetQueries(), 1);

    system.changedSeconds = 3 * 3600;
    qint64 waited = 0;
    while (clock.now() != system.expectedLocal()) {
        system.advance(5);
        waited += 5;
        QVERIFY2(waited <= StampClock::kRefreshMsecs, "the new zone is not taken up within a second");
    }
    QCOMPARE(clock.offsetQueries(), 2);
}

void TestLogStamp::systemZoneAtFixedInstants()
{
    // The system's zone as the clock reads it, pinned to Central Europe: the
    // offsets and the spans around the spring change of 2026.
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const StampClock::Sources system = StampClock::systemSources();

    const StampClock::Offset winter = system.offsetAt(kSpringForward - 1);
    QCOMPARE(winter.seconds, 3600);
    QCOMPARE(winter.untilMsecs, kSpringForward);
    QVERIFY(winter.fromMsecs < kSpringForward - 86400000LL * 100);

    const StampClock::Offset summer = system.offsetAt(kSpringForward);
    QCOMPARE(summer.seconds, 7200);
    QCOMPARE(summer.fromMsecs, kSpringForward);
    QCOMPARE(summer.untilMsecs, kFallBack);

    // The clock on the system zone, with the test's own clocks.
    FakeSystem fake;
    fake.utc = kSpringForward - 1500;
    StampClock::Sources sources = system;
    sources.utcMsecs = [&fake] { return fake.utc; };
    sources.monotonicMsecs = [&fake] { return fake.monotonic; };
    StampClock clock(sources);
    QCOMPARE(clock.now(), QTime(1, 59, 58, 500));
    fake.advance(1500);
    QCOMPARE(clock.now(), QTime(3, 0, 0, 0));

    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

QTEST_GUILESS_MAIN(TestLogStamp)
#include "tst_logstamp.moc"
