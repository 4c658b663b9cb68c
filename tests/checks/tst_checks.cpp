// The checks as a table of cases: a few frames through the real receive
// path and decoders into a check board, then one check's state, the log
// line it names and a word of its reason. Frame n is log line n, stamped
// n - 1 seconds after 08:00:00.
#include "checks/BoardFeed.h"
#include "checks/CheckBoard.h"
#include "checks/Checks.h"
#include "telemetry/FieldScanner.h"
#include "telemetry/ReceivePath.h"

#include <QtTest>

using Checks::State;

// Registers the enum with Qt's meta-type system so the data tables can carry it in a column and
// QFETCH can read it back.
Q_DECLARE_METATYPE(Checks::State)

namespace {

// Each frame is stamped from this base: frame i (zero-based) gets kStart plus i seconds, so the
// third frame is 08:00:02.
const QTime kStart(8, 0, 0);

// Builds the whole chain, receive path to feed to board. Members are built in declaration order,
// so board must come before the feed that takes it and feed before the receive path that takes it.
struct Fed
{
    CheckBoard board;
    BoardFeed feed{board};
    ReceivePath receive{feed};

    // Feeds each string as one CR LF terminated frame and numbers it before it arrives, so every
    // value the decoders note is tied to that line and stamp.
    void frames(const QStringList &frames)
    {
        for (int i = 0; i < frames.size(); ++i) {
            // The line number and stamp must be set before receive() is called; otherwise the
            // frame's values would be filed under the previous line.
            feed.setLine(i + 1, kStart.addMSecs(1000 * i));
            // Latin-1 keeps one byte per character, so the byte count passed on equals the frame's
            // length plus the two terminator bytes.
            const QByteArray bytes = frames.at(i).toLatin1() + "\r\n";
            receive.receive(bytes.constData(), int(bytes.size()));
        }
    }
};

// Returns a pointer into the caller's list, which stays valid only while that list lives; nullptr
// when no result has that id.
const Checks::Result *find(const QList<Checks::Result> &results, const QString &id)
{
    for (const Checks::Result &result : results) {
        if (result.id == id)
            return &result;
    }
    return nullptr;
}

// The sound status word: memories, clock, modem, SIM1, SIM2, GPS, motion
// sensor; PINs not asked for.
const QString kSoundStatus = QStringLiteral(">DS=69239");

} // namespace

class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale so any locale-formatted number in a reason text matches the
    // expected strings, such as 13.82, whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Each row: frames fed in order, the check id to look at, its expected state, the log line its
    // evidence must name (0 for none) and a fragment its reason must contain.
    void judgesTheNewestValues_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("id");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reasonHas");

        const QString modemError = QStringLiteral(">DS=69191"); // bits 4 and 5 clear
        QTest::newRow("modem ok") << QStringList{kSoundStatus} << "selftest.gsm_modem" << State::Pass << 1 << "Ok";
        QTest::newRow("modem error after ok") << QStringList{kSoundStatus, modemError} << "selftest.gsm_modem"
                                              << State::Fail << 2 << "Ошибка";
        // One status word drives several self-test checks; a modem error must not drag the memory
        // check down with it.
        QTest::newRow("modem error leaves memory sound")
            << QStringList{modemError} << "selftest.internal_memory" << State::Pass << 1 << "Ok";
        QTest::newRow("modem ok again") << QStringList{modemError, kSoundStatus} << "selftest.gsm_modem"
                                        << State::Pass << 2 << "Ok";
        QTest::newRow("pin not asked for is sound")
            << QStringList{kSoundStatus} << "selftest.pin1" << State::Pass << 1 << "не запрашивается";
        QTest::newRow("pin refused") << QStringList{QStringLiteral(">DS=69367")} << "selftest.pin1" << State::Fail
                                     << 1 << "Ошибка";
        QTest::newRow("sim2 missing") << QStringList{QStringLiteral(">DS=3703")} << "selftest.sim2" << State::Fail
                                      << 1 << "Не обнаружена";
        // With no status frame at all the check has no data: state None, no evidence line, and the
        // reason names the missing tag.
        QTest::newRow("no status word") << QStringList{QStringLiteral(">PB=13820;4160")} << "selftest.gsm_modem"
                                        << State::None << 0 << ">DS=";

        const QStringList identity{QStringLiteral(">DI=201;3;17"), QStringLiteral(">DN=VT-0451")};
        QTest::newRow("imei sound") << (identity + QStringList{QStringLiteral(">MN=352099001761481")})
                                    << "identity" << State::Pass << 3 << "352099001761481";
        // The IMEI has 15 digits but fails its check digit, which gives a warning rather than a
        // failure; the reason names the expected last digit.
        QTest::newRow("imei check digit") << (identity + QStringList{QStringLiteral(">MN=352099001761487")})
                                          << "identity" << State::Warn << 3 << "должна быть 1";
        QTest::newRow("imei short") << (identity + QStringList{QStringLiteral(">MN=35209900176148")})
                                    << "identity" << State::Warn << 3 << "15 цифр";
        // Without an MN frame the evidence falls back to the newest identity line, 2, and the
        // reason names the missing control.
        QTest::newRow("imei missing") << identity << "identity" << State::Warn << 2 << "LL_MN";

        QTest::newRow("power sound") << QStringList{QStringLiteral(">PB=13820;4160")} << "power" << State::Pass << 1
                                     << "13.82 В";
        QTest::newRow("supply 6.9 V") << QStringList{QStringLiteral(">PB=13820;4160"), QStringLiteral(">PB=6900;4160")}
                                      << "power" << State::Fail << 2 << "6.90 В ниже 7.00 В";
        QTest::newRow("supply 11.99 V") << QStringList{QStringLiteral(">PB=11990;4160")} << "power" << State::Warn
                                        << 1 << "ниже 12.00 В";
        QTest::newRow("battery 3.2 V") << QStringList{QStringLiteral(">PB=13820;3200")} << "power" << State::Fail
                                       << 1 << "3.20 В ниже 3.30 В";

        QTest::newRow("update required") << QStringList{QStringLiteral(">DF=0;1")} << "updates" << State::Warn << 1
                                         << "требуется";
        QTest::newRow("update confirming") << QStringList{QStringLiteral(">DF=2;0")} << "updates" << State::Pass
                                           << 1 << "подтверждение";

        QTest::newRow("navigation sound") << QStringList{QStringLiteral(">GS=11;45;156;9;270")} << "navigation.fix"
                                          << State::Pass << 1 << "HDOP 0.9";
        QTest::newRow("hdop 3.5") << QStringList{QStringLiteral(">GS=11;45;156;35;270")} << "navigation.fix"
                                  << State::Fail << 1 << "HDOP 3.5 больше 3.0";
        QTest::newRow("hdop 2.5") << QStringList{QStringLiteral(">GS=11;45;156;25;270")} << "navigation.fix"
                                  << State::Warn << 1 << "больше 2.0";
        QTest::newRow("four satellites") << QStringList{QStringLiteral(">GS=4;45;156;9;270")} << "navigation.fix"
                                         << State::Fail << 1 << "4, меньше 5";
        QTest::newRow("seven satellites") << QStringList{QStringLiteral(">GS=7;45;156;9;270")} << "navigation.fix"
                                          << State::Warn << 1 << "меньше 9";
        QTest::newRow("position") << QStringList{QStringLiteral(">GK=55.751244;37.618423")}
                                  << "navigation.position" << State::Pass << 1 << "55.751244";
        QTest::newRow("no position") << QStringList{QStringLiteral(">GK=0;0")} << "navigation.position"
                                     << State::Warn << 1 << "Координат нет";

        QTest::newRow("registered") << QStringList{QStringLiteral(">MS=7")} << "gsm.registration" << State::Pass
                                    << 1 << "Пройдена";
        QTest::newRow("searching") << QStringList{QStringLiteral(">MS=1")} << "gsm.registration" << State::Warn << 1
                                   << "LL_MS2";
        QTest::newRow("at error") << QStringList{QStringLiteral(">MS=0")} << "gsm.registration" << State::Fail << 1
                                  << "LL_MS1";
        QTest::newRow("server connecting") << QStringList{QStringLiteral(">MS=5")} << "gsm.server" << State::Warn
                                           << 1 << "Устанавливается";
        QTest::newRow("server confirmed") << QStringList{QStringLiteral(">MS=7")} << "gsm.server" << State::Pass
                                          << 1 << "Ok";

        QTest::newRow("signal 18") << QStringList{QStringLiteral(">ML=18")} << "gsm.signal" << State::Pass << 1
                                   << "18";
        QTest::newRow("signal 10") << QStringList{QStringLiteral(">ML=10")} << "gsm.signal" << State::Pass << 1
                                   << "10";
        QTest::newRow("signal 9") << QStringList{QStringLiteral(">ML=9")} << "gsm.signal" << State::Warn << 1
                                  << "ниже 10";
        QTest::newRow("signal 4") << QStringList{QStringLiteral(">ML=4")} << "gsm.signal" << State::Fail << 1
                                  << "ниже 5";
        // This signal value is expected to fail with the raw number quoted, even though it is
        // above every threshold in the other rows.
        QTest::newRow("signal unknown") << QStringList{QStringLiteral(">ML=99")} << "gsm.signal" << State::Fail << 1
                                        << "99";

        // Traffic is judged between two frames; the same counters twice means the counter stands,
        // which only warns.
        QTest::newRow("traffic moving") << QStringList{QStringLiteral(">MT=100;10;5"), QStringLiteral(">MT=180;10;5")}
                                        << "gsm.traffic" << State::Pass << 2 << "растёт";
        QTest::newRow("traffic standing")
            << QStringList{QStringLiteral(">MT=100;10;5"), QStringLiteral(">MT=100;10;5")} << "gsm.traffic"
            << State::Warn << 2 << "стоит";

        QTest::newRow("memory 0 %") << QStringList{QStringLiteral(">RW=812;824")} << "memory" << State::Pass << 1
                                    << "0 %";
        QTest::newRow("memory 91 %") << QStringList{QStringLiteral(">RW=0;6000")} << "memory" << State::Warn << 1
                                     << "91 %";
        QTest::newRow("memory 99 %") << QStringList{QStringLiteral(">RW=0;6500")} << "memory" << State::Fail << 1
                                     << "99 %";

        QTest::newRow("thermometer sound") << QStringList{QStringLiteral(">OWT=28FF4C5A61150301;+21.5")}
                                           << "sensors.onewire" << State::Pass << 1 << "допустимых";
        QTest::newRow("thermometer 130")
            << QStringList{QStringLiteral(">OWT=28FF4C5A61150301;+21.5"), QStringLiteral(">OWT=28FF4C5A61150302;+130.0")}
            << "sensors.onewire" << State::Fail << 2 << "LL_OW1";
        // An unreadable temperature field and an out-of-range level both fail the fuel sensor
        // check, with the reason naming the problem.
        QTest::newRow("fuel temperature unreadable") << QStringList{QStringLiteral(">LLS=1;5;1024;700;x")}
                                                     << "sensors.fuel" << State::Fail << 1 << "Err";
        QTest::newRow("fuel level beyond 16 bits") << QStringList{QStringLiteral(">LLS=1;5;70000;700;25")}
                                                   << "sensors.fuel" << State::Fail << 1 << "0…65535";
        QTest::newRow("fuel sensor sound") << QStringList{QStringLiteral(">LLS=1;5;4095;700;25")} << "sensors.fuel"
                                           << State::Pass << 1 << "допустимых";
        // A check whose sensor never reported stays at None with no evidence line.
        QTest::newRow("no fuel sensor") << QStringList{QStringLiteral(">ML=18")} << "sensors.fuel" << State::None
                                        << 0 << "нет данных";

        // A clean link has no parse error to point at, so its evidence line is 0.
        QTest::newRow("link sound") << QStringList{QStringLiteral(">ML=18")} << "link" << State::Pass << 0
                                    << "ошибок разбора";
        QTest::newRow("link bad number") << QStringList{QStringLiteral(">ML=18"), QStringLiteral(">ML3=x;1")}
                                         << "link" << State::Warn << 2 << "ML3";

        // Every second, then nothing for five: three intervals have passed.
        QStringList stale(3, QStringLiteral(">GS=11;45;156;9;270"));
        stale += QStringList(5, QStringLiteral(">PB=13820;4160"));
        QTest::newRow("stale satellites") << stale << "navigation.fix" << State::Warn << 3 << "нет новых данных 5 с";
        QTest::newRow("steady power") << stale << "power" << State::Pass << 8 << "13.82";
        // A burst while connecting, then once every four seconds: judged by
        // the new pace, not the burst's.
        QStringList settled(6, QStringLiteral(">MS=7"));
        settled << QStringLiteral(">ML=18") << QStringLiteral(">ML=18") << QStringLiteral(">ML=18")
                << QStringLiteral(">MS=7");
        settled += QStringList(5, QStringLiteral(">ML=18"));
        QTest::newRow("slower after a burst") << settled << "gsm.server" << State::Pass << 10 << "Ok";
    }

    // Runs one row: feeds the frames, evaluates the board at the newest line's time and checks
    // state, evidence line and reason fragment.
    void judgesTheNewestValues()
    {
        QFETCH(QStringList, frames);
        QFETCH(QString, id);
        QFETCH(State, state);
        QFETCH(int, line);
        QFETCH(QString, reasonHas);

        Fed fed;
        fed.frames(frames);
        // Evaluating at the last line's time, not the wall clock, makes staleness depend only on
        // the stamps the test assigned.
        const QList<Checks::Result> results = Checks::evaluate(fed.board, fed.board.lastLineMs());
        const Checks::Result *result = find(results, id);
        QVERIFY2(result, qPrintable(id));
        // State words are compared instead of the enum values so that a mismatch prints readable
        // text.
        QCOMPARE(Checks::stateWord(result->state), Checks::stateWord(state));
        QCOMPARE(result->evidence.line, qint64(line));
        QVERIFY2(result->reason.contains(reasonHas), qPrintable(result->reason));
        if (line > 0) {
            const QString frame = frames.at(line - 1);
            QCOMPARE(result->evidence.text, frame);
            QCOMPARE(result->evidence.stamp, kStart.addMSecs(1000 * (line - 1)));
        }
    }

    // Sound status then a modem error: among all self-test checks exactly the modem one fails and
    // every other one does not.
    void onlyTheModemFailsOnAModemError()
    {
        Fed fed;
        fed.frames({kSoundStatus, QStringLiteral(">DS=69191")});
        for (const Checks::Result &result : Checks::evaluate(fed.board, fed.board.lastLineMs())) {
            if (!result.id.startsWith(QLatin1String("selftest.")))
                continue;
            // Equality of two booleans: a failing non-modem check or a non-failing modem check
            // both break it.
            QCOMPARE(result.state == State::Fail, result.id == QLatin1String("selftest.gsm_modem"));
        }
    }

    // The rows fix the boundaries: up to 60 s either way passes, 61 s up to an hour warns, more
    // than an hour fails.
    void terminalClockAgainstThePc_data()
    {
        QTest::addColumn<int>("offsetSeconds");
        QTest::addColumn<State>("state");
        QTest::newRow("same") << 0 << State::Pass;
        QTest::newRow("60 s ahead") << 60 << State::Pass;
        QTest::newRow("61 s behind") << -61 << State::Warn;
        QTest::newRow("an hour ahead") << 3600 << State::Warn;
        QTest::newRow("over an hour behind") << -3601 << State::Fail;
    }

    void terminalClockAgainstThePc()
    {
        QFETCH(int, offsetSeconds);
        QFETCH(State, state);
        const QDate date(2026, 12, 17);
        Fed fed;
        // The PC clock callback turns a line's time of day into a full date-time; without it the
        // clock check has nothing to compare against.
        fed.board.setPcClock([date](const QTime &stamp) { return std::optional<QDateTime>(QDateTime(date, stamp)); });
        // The line arrives at 08:00:00 by the PC.
        const qint64 terminal = QDateTime(date, kStart, Qt::UTC).toSecsSinceEpoch() + offsetSeconds;
        // The second field is filler; only the first field is the terminal clock.
        fed.frames({QStringLiteral(">TW=%1;100").arg(terminal)});
        const QList<Checks::Result> results = Checks::evaluate(fed.board, fed.board.lastLineMs());
        const Checks::Result *result = find(results, QStringLiteral("clock"));
        QVERIFY(result);
        QCOMPARE(Checks::stateWord(result->state), Checks::stateWord(state));
        QCOMPARE(result->evidence.line, qint64(1));
        // The reason must state the size of the difference in seconds, so 61 s behind shows 61.
        QVERIFY2(result->reason.contains(QString::number(qAbs(offsetSeconds))), qPrintable(result->reason));
    }

    // No PC clock callback is set, so the log line has no date to compare with: the check has no
    // data, yet still names the line that carried the clock.
    void clockWithoutTheLogsDateIsNoData()
    {
        Fed fed;
        fed.frames({QStringLiteral(">TW=1718000042;100")});
        const QList<Checks::Result> results = Checks::evaluate(fed.board, fed.board.lastLineMs());
        const Checks::Result *result = find(results, QStringLiteral("clock"));
        QVERIFY(result);
        QCOMPARE(result->state, State::None);
        QCOMPARE(result->evidence.line, qint64(1));
    }

    void evidenceMasksSecrets()
    {
        Fed fed;
        // One frame with two records: the signal's evidence is the whole frame, and the PIN inside
        // it must come out masked.
        fed.frames({QStringLiteral(">ML=18;>PIN1=1234")});
        const QList<Checks::Result> results = Checks::evaluate(fed.board, fed.board.lastLineMs());
        const Checks::Result *result = find(results, QStringLiteral("gsm.signal"));
        QVERIFY(result);
        QVERIFY(!result->evidence.text.contains(QLatin1String("1234")));
        QVERIFY(result->evidence.text.contains(QLatin1String("****")));
    }

    // The check table must have unique ids, and evaluating an empty board yields one result per
    // entry, each with no data.
    void atLeastFourteenChecksWithUniqueIds()
    {
        const auto table = Checks::table();
        QVERIFY(table.size() >= 14);
        QSet<QString> ids;
        for (const auto &entry : table)
            ids.insert(entry.id);
        // Duplicate ids would collapse in the set and make its size smaller than the table.
        QCOMPARE(ids.size(), int(table.size()));
        Fed fed;
        // Time 0 with an empty board: nothing has been seen, so no check can pass or fail.
        QCOMPARE(Checks::evaluate(fed.board, 0).size(), qsizetype(table.size()));
        for (const Checks::Result &result : Checks::evaluate(fed.board, 0))
            QCOMPARE(result.state, State::None);
    }

    // Check-digit cases, plus a letter in place of a digit and a 16-digit string, which must both
    // be rejected.
    void luhn_data()
    {
        QTest::addColumn<QString>("imei");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sound") << "352099001761481" << true;
        QTest::newRow("another sound") << "490154203237518" << true;
        QTest::newRow("bad digit") << "490154203237519" << false;
        QTest::newRow("letters") << "49015420323751A" << false;
        QTest::newRow("16 digits") << "4901542032375180" << false;
    }

    void luhn()
    {
        QFETCH(QString, imei);
        QFETCH(bool, valid);
        QCOMPARE(Checks::imeiValid(imei), valid);
    }

    // After reset the board forgets values and lines alike: the modem check returns to None and
    // the tail is empty.
    void resetForgetsTheSession()
    {
        Fed fed;
        fed.frames({QStringLiteral(">DS=69191")});
        fed.board.reset();
        // Dereferencing without a null check relies on the table always holding the modem
        // self-test.
        QCOMPARE(find(Checks::evaluate(fed.board, 0), QStringLiteral("selftest.gsm_modem"))->state, State::None);
        QCOMPARE(fed.board.tail().size(), 0);
    }

    void tailKeepsTheLastFiftyLines()
    {
        Fed fed;
        QStringList frames;
        for (int i = 0; i < 70; ++i)
            frames << QStringLiteral(">ML=%1").arg(i);
        fed.frames(frames);
        const QList<Evidence> tail = fed.board.tail();
        QCOMPARE(tail.size(), CheckBoard::kTailLines);
        QCOMPARE(tail.first().line, qint64(21));
        QCOMPARE(tail.last().text, QStringLiteral(">ML=69"));
    }

    // Evidence is kept by reference to pooled frame buffers that are taken
    // again once nothing names them: a value set long ago, a decoding
    // problem and the newest value must each still show their own line,
    // whether that line is still in the tail or long out of it.
    void evidenceOutlivesTheTail_data()
    {
        QTest::addColumn<int>("linesAfter");
        QTest::newRow("next line") << 1;
        QTest::newRow("tail minus one") << CheckBoard::kTailLines - 1;
        QTest::newRow("tail") << CheckBoard::kTailLines;
        QTest::newRow("four tails") << 4 * CheckBoard::kTailLines + 3;
    }

    // Four fixed frames, then linesAfter pairs of signal and satellite frames, so there are 4 + 2
    // × linesAfter lines.
    void evidenceOutlivesTheTail()
    {
        QFETCH(int, linesAfter);
        Fed fed;
        // A very long line among them: its slot is taken again by short ones.
        const QString longLine = QStringLiteral(">SA=") + QString(6000, QLatin1Char('Z'));
        QStringList frames{QStringLiteral(">DN=V3-000001"), QStringLiteral(">GAS=1480;1.5"),
                           QStringLiteral(">PB=12450;4120"), longLine};
        // The modulo keeps the values varying, so every frame text differs from its neighbours.
        for (int i = 0; i < linesAfter; ++i)
            frames << QStringLiteral(">ML=%1").arg(i % 31) << QStringLiteral(">GS=%1;45;120;12;270").arg(i % 13);
        fed.frames(frames);

        struct Expected
        {
            Evidence evidence;
            qint64 line;
            QString text;
        };
        const qint64 last = frames.size();
        // Evidence is copied out of the board after all frames arrived, so each entry shows what
        // survived the pool's reuse.
        const Expected expected[] = {
            {fed.board.evidence(Control::LL_DN), 1, frames.at(0)},
            {fed.board.lastDecodeError(), 2, frames.at(1)},
            {fed.board.evidence(Control::LL_PB0), 3, frames.at(2)},
            {fed.board.evidence(Control::LL_SA), 4, longLine},
            {fed.board.evidence(Control::LL_GS0), last, frames.last()},
            {fed.board.evidence(Control::LL_ML), last - 1, frames.at(int(last - 2))},
        };
        for (const Expected &e : expected) {
            QCOMPARE(e.evidence.line, e.line);
            QCOMPARE(e.evidence.text, e.text);
            // Line n was stamped n − 1 seconds after kStart by Fed::frames.
            QCOMPARE(e.evidence.stamp, kStart.addSecs(int(e.line - 1)));
        }
        // The tail still names its own lines after the pool's slots were
        // taken again and again.
        const QList<Evidence> tail = fed.board.tail();
        // The tail holds the last kTailLines lines, or all of them when fewer arrived.
        QCOMPARE(tail.size(), int(qMin<qint64>(last, CheckBoard::kTailLines)));
        for (int i = 0; i < tail.size(); ++i) {
            const qint64 line = last - tail.size() + 1 + i;
            QCOMPARE(tail.at(i).line, line);
            QCOMPARE(tail.at(i).text, frames.at(int(line - 1)));
        }
    }

    // The terminal's restart record resets the session in the middle of
    // its own frame: that line starts the new session as its evidence.
    void restartKeepsItsOwnLine()
    {
        Fed fed;
        fed.frames({QStringLiteral(">DN=V3-000001"), QStringLiteral(">ML=9"), QStringLiteral(">SERV=0"),
                    QStringLiteral(">ML=17")});
        QVERIFY(!fed.board.has(Control::LL_DN));
        QCOMPARE(fed.board.evidence(Control::LL_ML).line, qint64(4));
        const QList<Evidence> tail = fed.board.tail();
        // Only the restart line and the one after it remain in the tail.
        QCOMPARE(tail.size(), 2);
        QCOMPARE(tail.first().line, qint64(3));
        QCOMPARE(tail.first().text, QStringLiteral(">SERV=0"));
        QCOMPARE(tail.last().text, QStringLiteral(">ML=17"));
    }

    // The terminal clock is read from the frame that set LL_TW0 exactly as
    // the decoders' field scanner reads a number field.
    void terminalClockReadAsTheDecoderReadsIt_data()
    {
        QTest::addColumn<QString>("frame");
        // A value of −1 marks rows where the frame has no clock tag and no clock is expected.
        QTest::addColumn<qint64>("clock"); // -1: none
        QTest::newRow("clock and uptime") << QStringLiteral(">TW=1718000042;100\r\n") << qint64(1718000042);
        // Without ';' the field runs to the last character: the CR stays in.
        QTest::newRow("no second field, CR LF") << QStringLiteral(">TW=12345\r\n") << qint64(0);
        QTest::newRow("no second field, LF") << QStringLiteral(">TW=12345\n") << qint64(12345);
        // The field is read as an unsigned 32-bit value, so −1 wraps to 2^32 − 1.
        QTest::newRow("negative wraps") << QStringLiteral(">TW=-1;5\r\n") << qint64(4294967295);
        QTest::newRow("not a number") << QStringLiteral(">TW=abc;5\r\n") << qint64(0);
        QTest::newRow("empty field") << QStringLiteral(">TW=;5\r\n") << qint64(0);
        QTest::newRow("tag at the end") << QStringLiteral(">TW=") << qint64(0);
        QTest::newRow("after another record") << QStringLiteral(">ML=3>TW=77;1\r\n") << qint64(77);
        // No TW tag in the frame: no clock, even though LL_TW0 was noted for this line.
        QTest::newRow("no tag") << QStringLiteral(">ML=3\r\n") << qint64(-1);
    }

    void terminalClockReadAsTheDecoderReadsIt()
    {
        QFETCH(QString, frame);
        QFETCH(qint64, clock);
        CheckBoard board;
        // Sets the line's raw frame text directly, bypassing the receive path, so that text is
        // exactly the row's frame.
        board.beginLine(1, kStart, frame);
        // The noted value is a placeholder; the clock must come from the frame text, not from this
        // value.
        board.noteValue(Control::LL_TW0, QStringLiteral("x"), StatusColor::clBlack);
        const std::optional<quint32> read = board.terminalClock();
        QCOMPARE(read.has_value(), clock >= 0);
        if (clock >= 0)
            QCOMPARE(qint64(*read), clock);
        // The same field through the decoders' scanner.
        FieldScanner scanner(frame);
        // The scanner must find the tag exactly when the board found a clock, and then read the
        // same number from the field up to ';'.
        QCOMPARE(scanner.FindTag(QLatin1String(">TW=")), clock >= 0);
        if (clock >= 0)
            QCOMPARE(quint32(scanner.ReadIntField(QLatin1Char(';'))), *read);
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
