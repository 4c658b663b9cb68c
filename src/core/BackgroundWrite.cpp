#include "core/BackgroundWrite.h"

#include "core/CheckedFile.h"

#include <QThread>

BackgroundWrite::BackgroundWrite(QObject *parent) : QObject(parent) {}

BackgroundWrite::~BackgroundWrite()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
}

bool BackgroundWrite::start(const QString &path, std::function<QByteArray()> make, const QString &emptyReason)
{
    if (m_thread)
        return false;
    m_path = path;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    const int generation = ++m_generation;
    BackgroundWrite *owner = this; // the destructor waits for the thread
    m_thread = QThread::create([owner, generation, path, make = std::move(make), emptyReason, cancel = m_cancel] {
        const QByteArray bytes = make();
        bool written = false;
        QString error;
        const bool cancelled = cancel->load();
        if (!cancelled) {
            if (bytes.isEmpty())
                error = emptyReason;
            else
                written = CheckedFile::writeAll(path, bytes, &error);
        }
        QMetaObject::invokeMethod(
            owner, [owner, generation, path, written, cancelled, error] {
                owner->onDone(generation, path, written, cancelled, error);
            },
            Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("BackgroundWrite"));
    m_thread->start(QThread::LowPriority);
    return true;
}

void BackgroundWrite::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void BackgroundWrite::waitForFinished()
{
    if (m_thread)
        m_thread->wait();
}

void BackgroundWrite::onDone(int generation, const QString &path, bool written, bool cancelled, const QString &error)
{
    if (generation != m_generation || !m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_path.clear();
    emit finished(path, written, cancelled, error);
}
