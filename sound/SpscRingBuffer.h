#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace glimra::sound {

//! A fixed-size first-in first-out queue of plain values between exactly one producer thread
//! and one consumer thread, without locks: each side owns one counter and only reads the
//! other's. The counters count every item ever written and read, so the buffer can be filled
//! to its last slot; at 64 bits they do not wrap within any run.
//!
//! write() and writeAvailable() belong to the producer thread, read() and readAvailable() to the
//! consumer thread; neither allocates, locks or waits, so the consumer may be an audio callback.
//! reset() and clear() belong to whoever owns both sides while neither runs.
template <typename T> class SpscRingBuffer
{
    static_assert(std::is_trivially_copyable_v<T>, "items are moved with memcpy");
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

public:
    //! An empty buffer of `capacity` items, allocated now.
    explicit SpscRingBuffer(std::size_t capacity = 0) { reset(capacity); }
    SpscRingBuffer(const SpscRingBuffer&) = delete;
    SpscRingBuffer& operator=(const SpscRingBuffer&) = delete;

    //! Allocates room for `capacity` items (releasing the old room) and empties the buffer.
    //! Only while neither side runs.
    void reset(std::size_t capacity)
    {
        m_items = capacity > 0 ? std::make_unique<T[]>(capacity) : nullptr;
        m_capacity = capacity;
        clear();
    }
    //! Drops every item waiting. Only while neither side runs.
    void clear()
    {
        m_written.store(0, std::memory_order_relaxed);
        m_read.store(0, std::memory_order_relaxed);
    }

    std::size_t capacity() const { return m_capacity; }

    //! Items waiting to be read. Exact on the consumer thread; on any other thread a value
    //! the buffer had a moment ago.
    std::size_t readAvailable() const
    {
        return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
    }
    //! Free slots. Exact on the producer thread, a lower bound there while the consumer reads.
    std::size_t writeAvailable() const
    {
        return m_capacity -
               (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }

    //! Appends up to `count` items from `items`, as many as there is room for. Producer thread.
    //! Returns the number appended.
    std::size_t write(const T* items, std::size_t count)
    {
        const std::size_t written = m_written.load(std::memory_order_relaxed);
        const std::size_t room = m_capacity - (written - m_read.load(std::memory_order_acquire));
        const std::size_t n = std::min(count, room);
        if (n == 0)
            return 0;
        const std::size_t at = written % m_capacity;
        const std::size_t first = std::min(n, m_capacity - at);
        std::memcpy(m_items.get() + at, items, first * sizeof(T));
        std::memcpy(m_items.get(), items + first, (n - first) * sizeof(T));
        // Publishes the items to the consumer.
        m_written.store(written + n, std::memory_order_release);
        return n;
    }

    //! Takes up to `count` of the oldest items into `items`, as many as wait. Consumer thread.
    //! Returns the number taken.
    std::size_t read(T* items, std::size_t count)
    {
        const std::size_t read = m_read.load(std::memory_order_relaxed);
        const std::size_t waiting = m_written.load(std::memory_order_acquire) - read;
        const std::size_t n = std::min(count, waiting);
        if (n == 0)
            return 0;
        const std::size_t at = read % m_capacity;
        const std::size_t first = std::min(n, m_capacity - at);
        std::memcpy(items, m_items.get() + at, first * sizeof(T));
        std::memcpy(items + first, m_items.get(), (n - first) * sizeof(T));
        // Hands the slots back to the producer only once they are copied out.
        m_read.store(read + n, std::memory_order_release);
        return n;
    }

private:
    std::unique_ptr<T[]> m_items;
    std::size_t m_capacity = 0;
    // Apart, so that the two threads do not share a cache line while they move their counters.
    alignas(64) std::atomic<std::size_t> m_written{0}; // producer's
    alignas(64) std::atomic<std::size_t> m_read{0};    // consumer's
};

} // namespace glimra::sound
