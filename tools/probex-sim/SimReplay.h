#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QElapsedTimer>
#include <QIODevice>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class PtyLink;
class QCommandLineParser;

// Replay of a saved session log: each terminal line's text goes out on the
// pseudo-terminal followed by CR LF, as the terminal sent it, paced by the
// lines' stamps. The simulator keeps its own reader of the log format (it
// shares no code with the tool, so that it cross-checks it); bad input is
// refused with the same messages as probex-decode.
struct ReplaySettings
{
    QString file; // empty: no replay
    double speed = 1; // stamps' pace times this; 0: as fast as the reader takes them
};

struct ReplayOptions
{
    QCommandLineOption replay;
    QCommandLineOption speed;
};

ReplayOptions addReplayOptions(QCommandLineParser &parser);
// False with the reason when the values are refused.
bool readReplayOptions(const QCommandLineParser &parser, const ReplayOptions &options, ReplaySettings &settings,
                       QString *error);

// Opens the log to replay: a file, a FIFO or "-" (standard input). Refuses
// a missing or empty one and one whose first 64 KiB hold no stamped line
// (/dev/zero). A pipe is read whole once, so it is checked, then played.
std::unique_ptr<QIODevice> openReplayLog(const QString &path, QString *error);
// Reads the whole log once and goes back to its start: empty when it can be
// replayed, else "FILE:LINE: reason" (or "FILE: reason" for the whole file).
QString checkReplayLog(QIODevice &log, const QString &path);

class SimReplay : public QObject
{
    Q_OBJECT
public:
    // `log` is an opened, checked log (openReplayLog, checkReplayLog).
    SimReplay(PtyLink &link, const ReplaySettings &settings, QIODevice &log, QObject *parent = nullptr);

    // The first line goes out at once and waits in the pseudo-terminal until
    // a tool reads it, then the pacing starts.
    void start();

private:
    struct Line
    {
        QByteArray frame;  // the text plus CR LF
        qint64 logTimeMs;  // since the first day's midnight
    };

    bool readNext();
    void step();
    void sendNext();
    void finish();

    PtyLink &m_link;
    ReplaySettings m_settings;
    QIODevice &m_file;
    QByteArray m_buffer;
    bool m_haveNext = false;
    Line m_next;
    int m_previousStamp = -1;
    // Added to a stamp for its place in the log's time: a day per midnight
    // passed, and the steps back of a clock that was set.
    qint64 m_stampOffset = 0;
    // Pacing: the line with log time m_baseLogMs went out at m_baseWallMs.
    QElapsedTimer m_clock;
    qint64 m_baseWallMs = 0;
    qint64 m_baseLogMs = 0;
    qint64 m_lastSentLogMs = 0;
    bool m_rebase = true;
    bool m_readerSeen = false;
    qint64 m_sent = 0;
    bool m_finished = false;
    QTimer m_timer;
};
