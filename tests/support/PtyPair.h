#pragma once

// A pseudo-terminal pair standing in for a terminal on a serial line: the
// driver opens the slave like any serial device, the test plays the terminal
// on the master.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

class PtyPair
{
public:
    PtyPair() = default;
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
    ~PtyPair()
    {
#ifdef Q_OS_UNIX
        if (m_master >= 0)
            ::close(m_master);
#endif
        releaseNumber();
    }

    // False with the reason when this machine cannot make a pair.
    bool open(QString *error)
    {
#ifdef Q_OS_UNIX
        if (::access("/dev/ptmx", R_OK | W_OK) != 0) {
            *error = QStringLiteral("/dev/ptmx is missing or not accessible: mount devpts to run these tests");
            return false;
        }
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            *error = QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            closeMaster();
            return false;
        }
        const char *name = ::ptsname(m_master);
        if (!name) {
            *error = QStringLiteral("ptsname failed");
            closeMaster();
            return false;
        }
        m_slavePath = QString::fromLocal8Bit(name);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Raw from the start: QSerialPort puts back the settings it found when
        // it closes, and a cooked line would echo and hold back bytes.
        const int slave = ::open(name, O_RDWR | O_NOCTTY);
        if (slave >= 0) {
            termios settings {};
            if (::tcgetattr(slave, &settings) == 0) {
                ::cfmakeraw(&settings);
                ::tcsetattr(slave, TCSANOW, &settings);
            }
            ::close(slave);
        }
        return true;
#else
        *error = QStringLiteral("pseudo-terminals exist on Unix only");
        return false;
#endif
    }

    QString slavePath() const { return m_slavePath; }

    // Writes everything, letting the event loop drain the other side while
    // the pty's queue is full.
    bool write(const QByteArray &bytes, int timeoutMs = 5000)
    {
#ifdef Q_OS_UNIX
        QDeadlineTimer deadline(timeoutMs);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
#else
        Q_UNUSED(bytes);
        Q_UNUSED(timeoutMs);
        return false;
#endif
    }

    // What the tool wrote, collected while the event loop runs, until
    // `expected` bytes arrived or `timeoutMs` passed.
    QByteArray read(int expected, int timeoutMs = 3000)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(timeoutMs);
        while (bytes.size() < expected && !deadline.hasExpired()) {
            bytes += readAvailable();
            if (bytes.size() < expected)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return bytes;
    }

    // What the driver wrote so far, without waiting.
    QByteArray readAvailable()
    {
        QByteArray bytes;
#ifdef Q_OS_UNIX
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n <= 0)
                break;
            bytes.append(chunk, n);
        }
#endif
        return bytes;
    }

    // The terminal goes away, as when an adapter is unplugged: its device
    // node goes. The pair keeps its number until it is destroyed, so that
    // no other program's new pseudo-terminal takes it and turns up under the
    // path a window still waits on (tests run side by side).
    void closeMaster()
    {
#ifdef Q_OS_UNIX
        if (m_master >= 0) {
            if (m_heldSlave < 0 && !m_slavePath.isEmpty())
                m_heldSlave = ::open(m_slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ::close(m_master);
        }
#endif
        m_master = -1;
    }

private:
    void releaseNumber()
    {
#ifdef Q_OS_UNIX
        if (m_heldSlave >= 0)
            ::close(m_heldSlave);
#endif
        m_heldSlave = -1;
    }

    int m_master = -1;
    int m_heldSlave = -1; // a hung-up slave end: the number stays ours
    QString m_slavePath;
};
