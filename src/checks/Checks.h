#pragma once

#include "checks/CheckBoard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class CheckBoard;

// The verdict on an installation: a standing list of checks over what the
// dashboard shows, each with its state, a one-line reason naming the value
// and its limit, and the log line that set the value it judges.
namespace Checks {

enum class State { Pass, Warn, Fail, None };

// "норма", "внимание", "ошибка", "нет данных".
QString stateWord(State state);
// "pass", "warn", "fail", "none" (probex-decode's JSON).
QString stateKey(State state);

struct Result
{
    QString id;
    QString title;
    State state = State::None;
    QString reason;
    QStringList controls; // the LL_ controls judged
    Evidence evidence;
};

// A kind of record that was seen and has not come again for this many of
// its usual intervals turns its check to a warning.
constexpr int kStaleIntervals = 3;

// Every check of the table, judged on the board now. `nowMs` is the
// session's time (CheckBoard::lastLineMs's clock) at which staleness is
// judged; the window passes the time of day now, the tools the last line.
QList<Result> evaluate(const CheckBoard &board, qint64 nowMs);

// The ids and titles of the table, in its order.
struct Entry
{
    QString id;
    QString title;
};
std::vector<Entry> table();

// Whether an IMEI is 15 digits whose last is the Luhn check digit of the
// first 14.
bool imeiValid(const QString &imei);
// The Luhn check digit of the digits, or -1 when one is not a digit.
int luhnCheckDigit(QStringView digits);

struct Counts
{
    int pass = 0;
    int warn = 0;
    int fail = 0;
    int none = 0;
};
Counts count(const QList<Result> &results);

} // namespace Checks
