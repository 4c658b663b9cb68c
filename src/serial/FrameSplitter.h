#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Cuts the byte stream from the port into frames. No port inside: the driver
// feeds what it reads, the splitter calls back once per complete frame.
//
// With an end byte, a frame is every byte up to and including the end byte;
// bytes after the last end byte wait at the front of the buffer for the next
// chunk. Without one (-1), every chunk is delivered once, as it came.
//
// The buffer holds at most capacity() bytes. When it fills up without an end
// byte, the held bytes go out as one frame (an overflow delivery) so that
// reception never stalls and nothing vanishes.
class FrameSplitter
{
public:
    // The frame stays valid only during the call: the buffer moves right after.
    using FrameHandler = std::function<void(const char *data, int size)>;

    static constexpr int kDefaultCapacity = 2048;
    static constexpr int kMaxCapacity = 65535;
    static constexpr int kNoFraming = -1;

    struct FeedResult
    {
        int frames = 0;     // frames handed to the handler (failed ones included)
        int overflows = 0;  // of those, deliveries of a full buffer without end byte
        QStringList errors; // one message per frame whose handler threw
    };

    explicit FrameSplitter(int capacity = kDefaultCapacity, int endByte = kNoFraming);

    int capacity() const { return m_capacity; }
    // Allocates a fresh, empty buffer: a partial frame is lost. 1..65535.
    void setCapacity(int capacity);

    int endByte() const { return m_endByte; }
    // Below 0 means no framing (-1); above 255 becomes 255.
    void setEndByte(int endByte);

    int heldSize() const { return m_fill; }
    QByteArray heldBytes() const { return QByteArray(m_buffer.data(), m_fill); }
    // How much the next chunk may hold before the splitter has to work.
    int freeSpace() const { return m_capacity - m_fill; }
    void clear();

    qint64 overflowCount() const { return m_overflowCount; }
    qint64 handlerFailureCount() const { return m_failureCount; }

    // Takes the chunk in pieces of at most the free room and delivers every
    // frame it completes, in order. A handler that throws does not stop the
    // stream: its frame counts as handled and the message is collected.
    // A feed from inside the handler is queued behind the current chunk.
    FeedResult feed(const char *data, int size, const FrameHandler &onFrame);
    FeedResult feed(const QByteArray &bytes, const FrameHandler &onFrame)
    {
        return feed(bytes.constData(), int(bytes.size()), onFrame);
    }

    static int clampEndByte(int endByte);
    static int clampCapacity(int capacity);

private:
    void feedPiece(const char *data, int size, const FrameHandler &onFrame, FeedResult &result);
    void deliver(const char *data, int size, bool overflow, const FrameHandler &onFrame, FeedResult &result);

    std::vector<char> m_buffer;
    int m_capacity = kDefaultCapacity;
    int m_endByte = kNoFraming;
    int m_fill = 0;
    int m_scanned = 0; // held bytes already known to hold no end byte
    quint64 m_generation = 0; // bumped whenever the held bytes are dropped
    bool m_feeding = false;
    QByteArray m_pending; // chunks fed from inside the handler
    qint64 m_overflowCount = 0;
    qint64 m_failureCount = 0;
};
