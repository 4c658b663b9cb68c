#include "serial/FrameSplitter.h"

#include <algorithm>
#include <cstring>
#include <exception>

FrameSplitter::FrameSplitter(int capacity, int endByte)
    : m_capacity(clampCapacity(capacity))
    , m_endByte(clampEndByte(endByte))
{
    m_buffer.assign(size_t(m_capacity), 0);
}

int FrameSplitter::clampEndByte(int endByte)
{
    if (endByte < 0)
        return kNoFraming;
    return std::min(endByte, 255);
}

int FrameSplitter::clampCapacity(int capacity)
{
    // A buffer of no bytes could never take a byte in: keep at least one.
    return std::clamp(capacity, 1, kMaxCapacity);
}

void FrameSplitter::setCapacity(int capacity)
{
    m_capacity = clampCapacity(capacity);
    m_buffer.assign(size_t(m_capacity), 0);
    clear();
}

void FrameSplitter::setEndByte(int endByte)
{
    endByte = clampEndByte(endByte);
    if (endByte == m_endByte)
        return;
    m_endByte = endByte;
    // The held bytes were searched for the old end byte only.
    m_scanned = 0;
}

void FrameSplitter::clear()
{
    m_fill = 0;
    m_scanned = 0;
    ++m_generation;
}

FrameSplitter::FeedResult FrameSplitter::feed(const char *data, int size, const FrameHandler &onFrame)
{
    FeedResult result;
    if (!data || size <= 0)
        return result;
    if (m_feeding) {
        // A handler that pumps events may feed again; keep the order of the
        // stream by finishing the current chunk first.
        m_pending.append(data, size);
        return result;
    }

    struct FeedingGuard
    {
        bool &flag;
        ~FeedingGuard() { flag = false; }
    } guard{m_feeding};
    m_feeding = true;

    feedPiece(data, size, onFrame, result);
    while (!m_pending.isEmpty()) {
        const QByteArray queued = std::move(m_pending);
        m_pending.clear();
        feedPiece(queued.constData(), int(queued.size()), onFrame, result);
    }
    return result;
}

void FrameSplitter::feedPiece(const char *data, int size, const FrameHandler &onFrame, FeedResult &result)
{
    while (size > 0) {
        if (m_endByte == kNoFraming) {
            // Bytes held from a time with framing are received bytes too:
            // they go out first, on their own.
            if (m_fill > 0) {
                const QByteArray held = heldBytes();
                m_fill = 0;
                m_scanned = 0;
                deliver(held.constData(), int(held.size()), false, onFrame, result);
                continue;
            }
            const int n = std::min(size, m_capacity);
            deliver(data, n, false, onFrame, result);
            data += n;
            size -= n;
            continue;
        }

        const int n = std::min(size, freeSpace());
        std::memcpy(m_buffer.data() + m_fill, data, size_t(n));
        m_fill += n;
        data += n;
        size -= n;

        const quint64 generation = m_generation;
        int start = 0;
        int scanFrom = m_scanned;
        while (m_endByte != kNoFraming) {
            const void *hit = std::memchr(m_buffer.data() + scanFrom, m_endByte, size_t(m_fill - scanFrom));
            if (!hit)
                break;
            const int end = int(static_cast<const char *>(hit) - m_buffer.data());
            deliver(m_buffer.data() + start, end + 1 - start, false, onFrame, result);
            if (m_generation != generation)
                break; // the handler dropped the held bytes
            start = end + 1;
            scanFrom = start;
        }
        if (m_generation != generation)
            continue;

        if (start > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + start, size_t(m_fill - start));
            m_fill -= start;
        }
        if (m_endByte == kNoFraming) {
            m_scanned = 0;
            continue;
        }
        m_scanned = m_fill;

        if (m_fill == m_capacity) {
            // Full and no end byte in sight: hand the bytes on rather than
            // stall or drop them.
            deliver(m_buffer.data(), m_fill, true, onFrame, result);
            if (m_generation == generation) {
                m_fill = 0;
                m_scanned = 0;
            }
        }
    }
}

void FrameSplitter::deliver(const char *data, int size, bool overflow, const FrameHandler &onFrame,
                            FeedResult &result)
{
    ++result.frames;
    if (overflow) {
        ++result.overflows;
        ++m_overflowCount;
    }
    if (!onFrame)
        return;
    QString failure;
    try {
        onFrame(data, size);
        return;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("неизвестная ошибка");
    }
    if (failure.isEmpty())
        failure = QStringLiteral("неизвестная ошибка");
    ++m_failureCount;
    result.errors.append(failure);
}
