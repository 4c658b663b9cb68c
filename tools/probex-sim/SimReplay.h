#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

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

// Reads the whole log once: empty when it can be replayed, else
// "FILE:LINE: reason" (or "FILE: reason" when the whole file is at fault).
QString checkReplayLog(const QString &file);

class SimReplay : public QObject
{
    Q_OBJECT
public:
    SimReplay(PtyLink &link, const ReplaySettings &settings, QObject *parent = nullptr);

    // Opens the log; the first line goes out at once and waits in the
    // pseudo-terminal until a tool reads it, then the pacing starts.
    bool start(QString *error);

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
    QFile m_file;
    QByteArray m_buffer;
    bool m_haveNext = false;
    Line m_next;
    int m_previousStamp = -1;
    qint64 m_dayOffset = 0;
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
