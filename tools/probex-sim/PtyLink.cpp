/*
 * Owns both ends of a pseudo-terminal: open creates the master, opens the slave, makes it raw at
 * 115200 and sets the master non-blocking before attaching the notifiers. Outgoing bytes collect
 * in m_out, and flush writes only what the master accepts. The write notifier stays enabled while
 * bytes wait or writable is wanted, so onWritable either finishes the queue or asks for more.
 * Incoming bytes are read until the master would block and are passed on through received.
 */
#include "PtyLink.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const char *what)
{
    // Reads errno, so it must run straight after the failing call, before anything else can change
    // it.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyLink::PtyLink(QObject *parent) : QObject(parent) {}

PtyLink::~PtyLink()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool PtyLink::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // Short-circuiting keeps grantpt and unlockpt off a failed descriptor, and all three failures
    // share one label.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (!name) {
        *error = systemError("ptsname");
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);

    // Opening the slave here lets the raw settings be applied before any tool connects.
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        *error = systemError("open slave");
        return false;
    }
    // Raw: no echo of the tool's commands, CR and LF pass as they are.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    // Non-blocking mode is what lets flush and readMaster stop on EAGAIN instead of stalling the
    // event loop.
    if (flags < 0 || ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        *error = systemError("fcntl");
        return false;
    }

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyLink::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    // A write notifier left on would fire constantly on a writable descriptor, so it starts off
    // until something is queued or wanted.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyLink::onWritable);
    return true;
}

void PtyLink::send(const QByteArray &bytes)
{
    if (m_master < 0)
        return;
    m_out += bytes;
    flush();
}

qsizetype PtyLink::unreadBytes() const
{
    int count = 0;
    // FIONREAD on the slave counts what was written and not yet read, and an error counts as zero.
    if (m_slave < 0 || ::ioctl(m_slave, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void PtyLink::discardUnread()
{
    if (m_slave >= 0)
        ::tcflush(m_slave, TCIFLUSH);
}

void PtyLink::setWantWritable(bool want)
{
    m_wantWritable = want;
    updateWriteNotifier();
}

void PtyLink::flush()
{
    qsizetype written = 0;
    while (written < m_out.size()) {
        const ssize_t n = ::write(m_master, m_out.constData() + written, size_t(m_out.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The pty is gone; nothing queued can reach anyone.
            m_out.clear();
            // m_out is already empty, so the remove below must take nothing.
            written = 0;
        }
        break;
    }
    // Only the written prefix is dropped, so after a partial write the tail stays in order for the
    // next writable event.
    m_out.remove(0, written);
    updateWriteNotifier();
}

void PtyLink::onWritable()
{
    flush();
    // writable fires only once the queue is empty, so new lines are produced only after the
    // earlier ones are all in the pty.
    if (m_out.isEmpty() && m_wantWritable)
        emit writable();
}

void PtyLink::updateWriteNotifier()
{
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_out.isEmpty() || m_wantWritable);
}

void PtyLink::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            emit received(QByteArray(buffer, qsizetype(n)));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // End of file or EIO: with our own slave fd open this should not
        // happen; stop listening rather than spin on a dead descriptor.
        m_readNotifier->setEnabled(false);
        return;
    }
}
