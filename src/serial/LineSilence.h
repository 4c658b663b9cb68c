#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Notices an open port that has delivered no line for a while: a cable
// pulled at the terminal's end or a wrong line speed look the same from
// here, a port that opens fine and then says nothing. Bytes that arrive but
// never end a line (a wrong speed, another device's protocol) are told
// apart. The message counts the quiet seconds and is empty while lines come.
class LineSilence : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 5000;
    static constexpr int kCheckMs = 1000;
    // Milliseconds on a steady clock; tests give their own.
    using Clock = std::function<qint64()>;

    explicit LineSilence(QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Whether bytes wait for their line's end now (the driver's held bytes):
    // a read that ends no line hands nothing on to count.
    void setHeldBytes(std::function<bool()> held) { m_held = std::move(held); }

    // The port opened: the quiet time counts from now.
    void start();
    // The port closed: nothing to say any more.
    void stop();
    bool isRunning() const { return m_running; }
    // After a read: whether it completed a line, and whether bytes came at
    // all (a line's start waiting for its end).
    void noteRead(bool completedLine, bool gotBytes);
    // Looks at the clock now (its own timer does this every second).
    void check();

    QString message() const { return m_message; }
    static QString messageFor(qint64 quietMs, bool bytesWithoutLine);

signals:
    void changed(const QString &message);

private:
    void setMessage(const QString &message);

    Clock m_clock;
    std::function<bool()> m_held;
    QTimer m_timer;
    bool m_running = false;
    bool m_bytesSinceLine = false;
    qint64 m_lastLineMs = 0;
    QString m_message;
};
