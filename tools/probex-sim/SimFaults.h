#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class PtyLink;

// Scripted failures of the line, for testing the tool against a terminal that
// misbehaves (like a mock link that drops out on cue). Each "--fault" switch
// adds one:
//   unplug-after=N  the cable goes after N bytes, wherever that falls in a
//                   line: the simulator writes exactly N bytes, waits until
//                   they are read (while reading goes on) and exits
//   garbage         NUL, 0x98, bytes above 127 and stray CRs between and
//                   inside the lines
//   no-lf           lines end with CR only, never with a line feed
//   burst=BYTES     once a second, BYTES of stream lines in one write, on
//                   top of the paced stream
//   answer-late=MS  answers to command lines come MS milliseconds late (the
//                   commands still act at once)
//   no-answer       command lines act but are never answered
class SimFaults : public QObject
{
    Q_OBJECT
public:
    static QCommandLineOption option();

    // False with the reason for a switch it does not know.
    bool parse(const QStringList &switches, QString *error);

    // A burst or a counted cut must reach the tool whole: the paced stream
    // then keeps what nobody has read yet instead of throwing it away.
    bool keepsEveryByte() const { return m_unplugAfter >= 0 || m_burstBytes > 0; }

    // Everything bound for the link passes through here.
    QByteArray shape(const QByteArray &bytes);

    // Answers to a command line go out through send now, later or never,
    // as the answer switches say.
    void answer(const QByteArray &answers, const std::function<void(const QByteArray &)> &send);

    // Starts the bursts and watches for the unplug; `nextLine` hands out the
    // stream's lines (empty while the stream is off).
    void attach(PtyLink &link, std::function<QByteArray()> nextLine);

private:
    QByteArray garbageRun();
    void burst();

    bool m_garbage = false;
    bool m_noLineFeed = false;
    qint64 m_unplugAfter = -1;
    qint64 m_burstBytes = 0;
    qint64 m_answerLateMs = 0;
    bool m_noAnswer = false;

    qint64 m_sent = 0;
    bool m_unplugged = false;
    int m_unplugWaitedMs = 0;
    qsizetype m_unplugUnread = -1;
    qsizetype m_unplugPending = -1;
    int m_drainedMs = 0;
    quint32 m_noise = 0x9e3779b9u; // fixed seed: the same garbage every run
    int m_lines = 0;

    PtyLink *m_link = nullptr;
    std::function<QByteArray()> m_nextLine;
    QTimer m_burstTimer;
    QTimer m_unplugWatch;
};
