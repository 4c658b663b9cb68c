#pragma once

#include "SimTerminal.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class PtyLink;
struct SimOptions;

// The simulated terminal on the link: command lines are answered as they
// arrive; stream lines go out at the configured rate, or as fast as the link
// takes them, until --count lines have gone. Everything written passes the
// scripted faults.
class LiveStream : public QObject
{
public:
    LiveStream(PtyLink &link, SimOptions &options);

    void start();

private:
    QByteArray nextLine();
    bool countReached() const;
    void answer(const QByteArray &bytes);
    // Full rate: fills the link whenever it has room.
    void writeWhileLinkTakes();
    // Paced: writes the lines due since the pacing's base.
    void writeDueLines();
    void restartPacing(qint64 now);

    PtyLink &m_link;
    SimOptions &m_options;
    SimTerminal m_terminal;
    QElapsedTimer m_clock;
    qint64 m_streamed = 0;
    // Lines are due at the rate since m_baseMs; while the link is backed up
    // or the logs are off, due lines are skipped, not saved up.
    qint64 m_baseMs = 0;
    qint64 m_sentSinceBase = 0;
    QTimer m_pacer;
};
