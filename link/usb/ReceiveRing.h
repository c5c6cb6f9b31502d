#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstring>
#include <vector>

// The host side of the bridge's receive queue: a fixed-size circular buffer of bytes. Bytes that do
// not fit are dropped, as a UART's receive buffer overruns; the count of dropped bytes says so.
// Not locked: the owner guards it.
class ReceiveRing
{
public:
    explicit ReceiveRing(std::size_t capacity) : m_bytes(capacity) {}

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_bytes.size(); }
    // Bytes dropped since the ring was made or last cleared.
    quint64 dropped() const { return m_dropped; }

    // Appends what fits; returns the number of bytes kept.
    std::size_t append(const quint8* data, std::size_t n)
    {
        const std::size_t keep = std::min(n, capacity() - m_size);
        m_dropped += n - keep;
        std::size_t tail = (m_head + m_size) % capacity();
        std::size_t done = 0;
        while (done < keep) {
            const std::size_t run = std::min(keep - done, capacity() - tail);
            std::memcpy(m_bytes.data() + tail, data + done, run);
            done += run;
            tail = (tail + run) % capacity();
        }
        m_size += keep;
        return keep;
    }

    // Takes up to n bytes from the front; returns how many were taken.
    std::size_t take(quint8* out, std::size_t n)
    {
        const std::size_t got = std::min(n, m_size);
        std::size_t done = 0;
        while (done < got) {
            const std::size_t run = std::min(got - done, capacity() - m_head);
            std::memcpy(out + done, m_bytes.data() + m_head, run);
            done += run;
            m_head = (m_head + run) % capacity();
        }
        m_size -= got;
        if (m_size == 0)
            m_head = 0;
        return got;
    }

    void clear()
    {
        m_head = 0;
        m_size = 0;
        m_dropped = 0;
    }

private:
    std::vector<quint8> m_bytes;
    std::size_t m_head = 0;
    std::size_t m_size = 0;
    quint64 m_dropped = 0;
};
