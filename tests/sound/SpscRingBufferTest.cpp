/*
 * Checks a ring buffer that passes items from one writer to one reader, first on a single thread
 * and then across two. The items are consecutive integers, so a lost, repeated or reordered one
 * shows up as a wrong value. Reads and writes may transfer fewer items than asked and return the
 * number moved, and the tests advance their counters by that number.
 */
#include "sound/SpscRingBuffer.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using glimra::sound::SpscRingBuffer;

namespace {

std::vector<int> counting(int from, std::size_t n)
{
    std::vector<int> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = from + static_cast<int>(i);
    return v;
}

} // namespace

TEST(SpscRingBuffer, fillsToItsLastSlotThenTakesNothingMoreAndEmptiesToNothing)
{
    // The full capacity is usable: all five slots can be filled, with none held back to tell full
    // from empty.
    SpscRingBuffer<int> ring(5);
    EXPECT_EQ(ring.readAvailable(), 0u);
    EXPECT_EQ(ring.writeAvailable(), 5u);
    std::vector<int> out(8, -1);
    EXPECT_EQ(ring.read(out.data(), 8), 0u) << "empty";
    EXPECT_EQ(out[0], -1);

    EXPECT_EQ(ring.write(counting(0, 3).data(), 3), 3u);
    // Two of the four items fit (5 - 3 = 2), so 3 and 4 are stored while 5 and 6 are refused and
    // must not appear in the read below.
    EXPECT_EQ(ring.write(counting(3, 4).data(), 4), 2u) << "only the room there is";
    EXPECT_EQ(ring.readAvailable(), 5u);
    EXPECT_EQ(ring.writeAvailable(), 0u);
    EXPECT_EQ(ring.write(counting(9, 1).data(), 1), 0u) << "full";

    EXPECT_EQ(ring.read(out.data(), 8), 5u);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 5), counting(0, 5));
    EXPECT_EQ(ring.readAvailable(), 0u);
    EXPECT_EQ(ring.writeAvailable(), 5u);

    ring.write(counting(0, 2).data(), 2);
    ring.clear();
    EXPECT_EQ(ring.read(out.data(), 8), 0u) << "cleared";
}

TEST(SpscRingBuffer, itemsComeOutInTheOrderTheyWentInAcrossEveryWrap)
{
    struct Case
    {
        std::size_t capacity;
        std::size_t writeChunk;
        std::size_t readChunk;
    };
    // Chunks that do and do not divide the capacity, so that reads and writes split at the
    // wrap at every offset.
    for (const Case c : {Case{7, 3, 2}, Case{7, 7, 7}, Case{8, 5, 3}, Case{16, 1, 16}, Case{5, 4, 5}}) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.writeChunk << " " << c.readChunk);
        SpscRingBuffer<int> ring(c.capacity);
        int nextIn = 0;
        int nextOut = 0;
        std::vector<int> out(c.readChunk);
        while (nextOut < 200) {
            // Counting only the accepted items means that refused ones are offered again on the
            // next turn. With capacity 8 and chunks of 5 and 3, the ring holds 2, then 4, and the
            // third write takes just 4 of its 5.
            nextIn += static_cast<int>(ring.write(counting(nextIn, c.writeChunk).data(), c.writeChunk));
            const std::size_t got = ring.read(out.data(), c.readChunk);
            ASSERT_EQ(std::vector<int>(out.begin(), out.begin() + static_cast<long>(got)),
                      counting(nextOut, got));
            nextOut += static_cast<int>(got);
            ASSERT_EQ(ring.readAvailable(), static_cast<std::size_t>(nextIn - nextOut));
        }
    }
}

TEST(SpscRingBuffer, aProducerAndAConsumerThreadPassEveryItemOnceAndInOrder)
{
    constexpr int kItems = 300000;
    SpscRingBuffer<int> ring(1000);
    std::thread producer([&] {
        int next = 0;
        std::size_t chunk = 1;
        while (next < kItems) {
            // Caps the last chunk so that exactly kItems are sent; the consumer's loop ends on
            // that same number.
            const std::size_t n = std::min<std::size_t>(chunk, static_cast<std::size_t>(kItems - next));
            next += static_cast<int>(ring.write(counting(next, n).data(), n));
            chunk = chunk % 700 + 37; // sizes that drift across the wrap
            std::this_thread::yield();
        }
    });
    // Drains everything even after a wrong item, so that the producer always finishes.
    int received = 0;
    int firstWrong = -1;
    std::vector<int> out(512);
    std::size_t chunk = 512;
    while (received < kItems) {
        const std::size_t got = ring.read(out.data(), chunk);
        // The items count up from 0, so the number received so far is also the value expected
        // next.
        for (std::size_t i = 0; i < got; ++i, ++received) {
            if (out[i] != received && firstWrong < 0)
                firstWrong = received;
        }
        // Runs through 512, 2, 3 and so on to 511, then from 1 again. It never exceeds the 512
        // elements of out and never becomes 0, which would stop the draining.
        chunk = chunk % 511 + 1;
        if (got == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(firstWrong, -1);
    EXPECT_EQ(ring.readAvailable(), 0u);
}
