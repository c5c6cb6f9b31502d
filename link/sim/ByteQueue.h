#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

// A FIFO of bytes with a capacity: appends past the capacity are dropped, as a chip's receive
// buffer overflows, and the buffer then counts as overrun until it is cleared. Taking from the front
// is amortised O(1).
class ByteQueue
{
public:
    explicit ByteQueue(std::size_t capacity = 65536) : m_capacity(capacity) {}

    std::size_t size() const { return m_bytes.size() - m_head; }
    std::size_t capacity() const { return m_capacity; }
    // Bytes dropped since the queue was made.
    std::size_t dropped() const { return m_dropped; }
    // Bytes were dropped since the queue was last cleared.
    bool overrun() const { return m_overrun; }

    void append(const quint8* data, std::size_t n)
    {
        const std::size_t room = m_capacity - std::min(m_capacity, size());
        const std::size_t take = std::min(room, n);
        m_dropped += n - take;
        m_overrun = m_overrun || take < n;
        m_bytes.insert(m_bytes.end(), data, data + take);
    }
    void append(quint8 byte) { append(&byte, 1); }

    std::size_t take(quint8* out, std::size_t n)
    {
        const std::size_t got = std::min(n, size());
        if (got > 0)
            std::memcpy(out, m_bytes.data() + m_head, got);
        m_head += got;
        if (m_head == m_bytes.size()) {
            m_bytes.clear();
            m_head = 0;
        } else if (m_head > 4096 && m_head * 2 > m_bytes.size()) {
            m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(m_head));
            m_head = 0;
        }
        return got;
    }

    void clear()
    {
        m_bytes.clear();
        m_head = 0;
        m_overrun = false;
    }

private:
    std::vector<quint8> m_bytes;
    std::size_t m_head = 0;
    std::size_t m_capacity;
    std::size_t m_dropped = 0;
    bool m_overrun = false;
};
