/*
 * Writes files through raw descriptors so that each step's failure is seen. writeFully loops over
 * partial writes. CheckedFile writes into a temporary beside the target, then syncs, closes and
 * renames it over the target; a failed step stores a message from SystemError::text and removes
 * the temporary. CheckedAppendFile keeps one descriptor open in append mode and counts its size,
 * and writeStream and flushStream check stdio streams. Windows and POSIX differ only behind
 * writeSome, closeFd, syncFd, openTemporaryBeside and renameOver.
 */
#include "core/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
int writeSome(int fd, const char *data, qint64 size)
{
    // Each call asks for at most 1 << 30 bytes, which fits the unsigned count _write takes;
    // writeFully calls again for the rest.
    return _write(fd, data, unsigned(qMin<qint64>(size, 1 << 30)));
}
int closeFd(int fd) { return _close(fd); }
int syncFd(int fd) { return _commit(fd); }
#else
qint64 writeSome(int fd, const char *data, qint64 size)
{
    return ::write(fd, data, size_t(qMin<qint64>(size, 1 << 30)));
}
int closeFd(int fd) { return ::close(fd); }
int syncFd(int fd) { return ::fsync(fd); }
#endif

// Writes everything or returns the errno that stopped it (0 on success).
int writeFully(int fd, const char *data, qint64 size)
{
    // A 3 GiB buffer, for example, goes out in at least three calls of at most 1 GiB each,
    // advancing by what each call took.
    while (size > 0) {
        const qint64 n = writeSome(fd, data, size);
        if (n < 0) {
            // A call interrupted by a signal before writing anything is retried instead of
            // reported.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // a write that takes nothing cannot make progress
        data += n;
        size -= n;
    }
    return 0;
}

#ifndef Q_OS_WIN
// The umask can only be read by setting it, which for a moment gives every
// other thread's new files the wrong mode; files are written from worker
// threads, so it is read once, before main() starts any thread.
mode_t readUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
const mode_t kProcessUmask = readUmask();

mode_t processUmask()
{
    return kProcessUmask;
}
#endif

int openTemporaryBeside(const QString &target, QString *tempPath)
{
    const QFileInfo info(target);
    const QByteArray base = QFile::encodeName(
        QDir(info.absolutePath()).filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".part")));
#ifdef Q_OS_WIN
    // Tries names ending ".part0" to ".part99"; _O_EXCL makes a taken name fail with EEXIST so the
    // next number is tried, any other error ends the search, and 100 taken names give EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = base + QByteArray::number(attempt);
        int fd = -1;
        if (_sopen_s(&fd, name.constData(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYNO,
                     _S_IREAD | _S_IWRITE) == 0) {
            *tempPath = QFile::decodeName(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
#else
    // mkstemp replaces the trailing XXXXXX in the buffer itself and creates the file exclusively,
    // which is why the temporary path is decoded from `pattern` afterwards.
    QByteArray pattern = base + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // mkstemp makes the file private; a new file gets the usual mode, a
    // replaced one keeps its own.
    struct stat old {};
    // & 07777 keeps the permission and setuid/setgid/sticky bits and drops the type bits: a 0640
    // target gives a 0640 temporary; with no target and a umask of 022, 0666 & ~022 gives 0644.
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    } else {
        ::fchmod(fd, 0666 & ~processUmask());
    }
    *tempPath = QFile::decodeName(pattern);
    return fd;
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // REPLACE_EXISTING lets the move replace the target; WRITE_THROUGH returns only after the move
    // has reached the disk.
    return MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    // The temporary lies in the target's directory, so rename replaces the target in one step: a
    // reader sees the old file or the new one.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

QString SystemError::text(int errnum)
{
    // The glibc wording of the reasons a save meets, so the message reads the
    // same whatever locale the machine's C library was left in.
    struct Reason {
        int errnum;
        const char *text;
    };
    // Searched in order; an errno not listed falls back to the library's generic wording, and
    // EDQUOT is listed only where the platform defines it.
    static const Reason kReasons[] = {
        {ENOSPC, "Нет места на устройстве"},
#ifdef EDQUOT
        {EDQUOT, "Превышена дисковая квота"},
#endif
        {EACCES, "Отказано в доступе"},
        {EPERM, "Операция не позволена"},
        {EROFS, "Файловая система доступна только для чтения"},
        {ENOENT, "Нет такого файла или каталога"},
        {ENOTDIR, "Это не каталог"},
        {EISDIR, "Это каталог"},
        {EIO, "Ошибка ввода/вывода"},
        {EFBIG, "Файл слишком велик"},
        {ENAMETOOLONG, "Слишком длинное имя файла"},
        {EMFILE, "Слишком много открытых файлов"},
        {EEXIST, "Файл существует"},
        {EPIPE, "Обрыв канала"},
        {EBADF, "Неверный дескриптор файла"},
        {EINVAL, "Недопустимый аргумент"},
        {ENXIO, "Нет такого устройства или адреса"},
        {ENODEV, "Нет такого устройства"},
        {EBUSY, "Устройство или ресурс занято"},
    };
    for (const Reason &reason : kReasons)
        if (reason.errnum == errnum)
            return QString::fromUtf8(reason.text);
    // std::strerror may share one buffer between threads; this does not.
    return QString::fromLocal8Bit(std::generic_category().message(errnum));
}

CheckedFile::CheckedFile(const QString &path) : m_path(path) {}

CheckedFile::~CheckedFile()
{
    cancel();
}

bool CheckedFile::fail(int errnum)
{
    // Only the first reason is kept, so a close error after a failed write does not hide the
    // write's reason; returning false lets callers write `return fail(...)`.
    if (!m_failed)
        m_error = SystemError::text(errnum);
    m_failed = true;
    return false;
}

bool CheckedFile::open()
{
    // A second open drops the earlier temporary and clears an earlier failure, starting over.
    cancel();
    m_failed = false;
    m_error.clear();
    // A directory target is refused before any temporary is made.
    if (QFileInfo(m_path).isDir())
        return fail(EISDIR);
    m_fd = openTemporaryBeside(m_path, &m_tempPath);
    if (m_fd < 0)
        return fail(errno);
    return true;
}

bool CheckedFile::write(const char *data, qint64 size)
{
    // After a failure every write is refused, so a caller may write many pieces and check only
    // commit, which refuses too.
    if (m_failed)
        return false;
    if (m_fd < 0)
        return fail(EBADF);
    if (const int errnum = writeFully(m_fd, data, size))
        return fail(errnum);
    return true;
}

bool CheckedFile::commit()
{
    // A commit without an open or after a failure stores EBADF only when no reason is stored yet,
    // then removes the temporary and leaves the target alone.
    if (m_fd < 0 || m_failed) {
        if (!m_failed)
            fail(EBADF);
        cancel();
        return false;
    }
    int errnum = 0;
    // Sync comes before close and rename so the data is on the device before the target is
    // replaced; a close error counts only when the sync succeeded, and the rename is skipped when
    // either failed.
    if (syncFd(m_fd) != 0 && errno != EINVAL)
        errnum = errno; // EINVAL: a special file that cannot be synced
    if (closeFd(m_fd) != 0 && !errnum)
        errnum = errno;
    // Cleared before the failure path so cancel does not close the descriptor again.
    m_fd = -1;
    if (!errnum && !renameOver(m_tempPath, m_path))
        errnum = errno;
    if (errnum) {
        fail(errnum);
        cancel();
        return false;
    }
    // With the path cleared, the destructor's cancel has nothing to remove.
    m_tempPath.clear();
    return true;
}

void CheckedFile::cancel()
{
    if (m_fd >= 0) {
        closeFd(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        QFile::remove(m_tempPath);
        m_tempPath.clear();
    }
}

bool CheckedFile::writeAll(const QString &path, const QByteArray &bytes, QString *error)
{
    CheckedFile file(path);
    // && stops at the first failing step; the destructor then removes any temporary.
    const bool written = file.open() && file.write(bytes) && file.commit();
    if (!written && error)
        *error = file.errorString();
    return written;
}

bool CheckedAppendFile::open(const QString &path)
{
    close();
    m_error.clear();
    const QByteArray name = QFile::encodeName(path);
#ifdef Q_OS_WIN
    // _SH_DENYNO lets other processes open the file while it is held here.
    if (_sopen_s(&m_fd, name.constData(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _SH_DENYNO,
                 _S_IREAD | _S_IWRITE) != 0)
        m_fd = -1;
#else
    // O_APPEND puts each write at the file's current end; the 0666 mode is narrowed by the umask
    // for a new file.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
#endif
    if (m_fd < 0) {
        m_error = SystemError::text(errno);
        return false;
    }
    // The count starts at the file's existing size: appending 10 bytes to a 90-byte file makes
    // size() 100.
    m_size = QFileInfo(path).size();
    return true;
}

bool CheckedAppendFile::write(const QByteArray &bytes)
{
    if (m_fd < 0) {
        m_error = SystemError::text(EBADF);
        return false;
    }
    if (const int errnum = writeFully(m_fd, bytes.constData(), bytes.size())) {
        m_error = SystemError::text(errnum);
        return false;
    }
    // Grows only after every byte of the write went through.
    m_size += bytes.size();
    return true;
}

bool CheckedAppendFile::sync()
{
    // A closed file reports false without setting an error text.
    if (m_fd < 0)
        return false;
    // As in commit, EINVAL from a file that cannot be synced counts as success.
    if (syncFd(m_fd) != 0 && errno != EINVAL) {
        m_error = SystemError::text(errno);
        return false;
    }
    return true;
}

void CheckedAppendFile::close()
{
    if (m_fd >= 0) {
        closeFd(m_fd);
        m_fd = -1;
    }
}

bool writeStream(std::FILE *stream, const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty())
        return true;
    // Cleared first so that a short fwrite leaving errno at 0 is reported as EIO instead of an
    // older, unrelated reason.
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size()))
        return true;
    if (error)
        *error = SystemError::text(errno ? errno : EIO);
    return false;
}

bool flushStream(std::FILE *stream, QString *error)
{
    errno = 0;
    // ferror also catches an error from an earlier write on the stream that fflush itself does not
    // report.
    if (std::fflush(stream) == 0 && !std::ferror(stream))
        return true;
    if (error)
        *error = SystemError::text(errno ? errno : EIO);
    return false;
}
