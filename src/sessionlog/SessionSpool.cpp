#include "sessionlog/SessionSpool.h"

#include "core/CheckedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

namespace {

constexpr qint64 kCopyChunk = 1024 * 1024;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QString tr(const char *text)
{
    return QCoreApplication::translate("SessionLog", text);
}

} // namespace

SessionSpool::SessionSpool() = default;
SessionSpool::~SessionSpool() = default;

bool SessionSpool::open(QString *reason)
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *reason = tr("нет временной папки");
        return false;
    }
    auto file = std::make_unique<QTemporaryFile>(folder + QLatin1String("/probex-session-XXXXXX.log"));
    // Unbuffered, so that a failed write leaves nothing behind in a buffer
    // that a later seek or close would try to write again.
    QFile &plain = *file;
    if (!plain.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        *reason = file->errorString();
        return false;
    }
    m_file = std::move(file);
    return true;
}

QString SessionSpool::flush()
{
    if (m_pending.isEmpty())
        return QString();
    QString reason;
    if (!m_failed && (m_file || open(&reason))) {
        if (m_file->write(m_pending) == m_pending.size()) {
            m_fileBytes += m_pending.size();
            m_pending.resize(0); // keeps its capacity for the next chunk
            return QString();
        }
        reason = m_file->errorString();
        // Only the first m_fileBytes of the file count; a partly written
        // chunk is cut off where possible and kept whole in memory.
        m_file->resize(m_fileBytes);
    }
    m_held += m_pending;
    m_pending.clear();
    if (m_failed)
        return QString();
    m_failed = true;
    return reason.isNull() ? QLatin1String("") : reason;
}

void SessionSpool::clear()
{
    m_pending.clear();
    m_held.clear();
    m_file.reset();
    m_fileBytes = 0;
    m_failed = false;
}

SessionSpool::Snapshot SessionSpool::snapshot()
{
    Snapshot snapshot;
    if (m_file && m_fileBytes > 0) {
#ifdef Q_OS_LINUX
        // The file has no name on Linux; its open handle still reaches it.
        snapshot.path = QStringLiteral("/proc/self/fd/%1").arg(m_file->handle());
#else
        snapshot.path = m_file->fileName();
#endif
        snapshot.bytes = m_fileBytes;
    }
    snapshot.tail = m_held + m_pending;
    return snapshot;
}

bool SessionSpool::writeSavedLog(CheckedFile &out, QString *error)
{
    QIODevice *source = nullptr;
    if (m_file && m_fileBytes > 0) {
        // Read back through the file's own handle: on Linux it has no name
        // at all (and vanishes with the process, even after a crash). Only
        // the read position moves; writing continues where it was.
        source = m_file.get();
        if (!m_file->seek(0)) {
            *error = m_file->errorString();
            return false;
        }
    }
    const auto restore = qScopeGuard([this] {
        if (m_file)
            m_file->seek(m_fileBytes);
    });
    return writeSavedLog(source, source ? m_fileBytes : 0, m_held + m_pending, out, nullptr, {}, error)
        == CopyResult::Written;
}

SessionSpool::CopyResult SessionSpool::writeSavedLog(QIODevice *source, qint64 bytes, const QByteArray &tail,
                                                     CheckedFile &out, const std::atomic<bool> *cancel,
                                                     const std::function<void(qint64)> &progress, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return CopyResult::Failed;
    };
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    qint64 written = 0;
    qint64 left = source ? bytes : 0;
    while (left > 0) {
        if (cancelled())
            return CopyResult::Cancelled;
        const QByteArray chunk = source->read(qMin(left, kCopyChunk));
        if (chunk.isEmpty()) {
            const auto *file = qobject_cast<const QFileDevice *>(source);
            return fail(file && file->error() != QFileDevice::NoError ? file->errorString()
                                                                     : tr("временный файл лога укорочен"));
        }
        if (!out.write(chunk))
            return fail(out.errorString());
        left -= chunk.size();
        written += chunk.size();
        if (progress)
            progress(written);
    }
    if (cancelled())
        return CopyResult::Cancelled;
    for (const QByteArray *piece : {&tail, &kLineEnd}) {
        if (!out.write(*piece))
            return fail(out.errorString());
    }
    if (progress)
        progress(written + tail.size() + kLineEnd.size());
    return CopyResult::Written;
}
