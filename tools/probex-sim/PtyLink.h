#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The simulator's end of a pseudo-terminal. The tool opens the slave device
// like a serial port; this side writes to and reads from the master,
// asynchronously through socket notifiers.
class PtyLink : public QObject
{
    Q_OBJECT
public:
    explicit PtyLink(QObject *parent = nullptr);
    ~PtyLink() override;

    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }

    // Queues bytes and writes as much as the pty takes now; the rest goes out
    // when the pty has room again.
    void send(const QByteArray &bytes);
    qsizetype pendingBytes() const { return m_out.size(); }

    // Bytes written into the pty that no one has read yet.
    qsizetype unreadBytes() const;
    // Throws them away, as a serial line loses what nobody listens to; a
    // tool that connects later then starts with fresh lines.
    void discardUnread();

    // While set, `writable` is emitted whenever the queue is empty and the pty
    // can take more: the full-rate stream writes exactly as fast as the link
    // allows and sleeps while the pty is full.
    void setWantWritable(bool want);

signals:
    void received(const QByteArray &bytes);
    void writable();

private:
    void flush();
    void readMaster();
    void onWritable();
    void updateWriteNotifier();

    int m_master = -1;
    // Held open so that the master sees no hang-up while no tool is connected
    // (and between the tool's connections).
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QByteArray m_out;
    bool m_wantWritable = false;
};
