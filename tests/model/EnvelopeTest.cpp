#include "model/CEnvelope.h"

#include <gtest/gtest.h>
#include <vector>

using namespace glimra::model;

namespace {

CEnvelope envelopeOf(std::int32_t duration, std::vector<CEnvNode> nodes)
{
    CEnvelope e("Unnamed", duration);
    e.setNodes(std::move(nodes));
    return e;
}

std::vector<std::pair<int, int>> nodesOf(const CEnvelope& e)
{
    std::vector<std::pair<int, int>> out;
    for (const CEnvNode& n : e.nodes())
        out.emplace_back(n.time, n.value);
    return out;
}

} // namespace

TEST(Envelope, addingOutsideTheDurationIsRefusedAndTheEndsAreTaken)
{
    CEnvelope e("Unnamed", 1000);
    EXPECT_FALSE(e.addNode(-1, 5));
    EXPECT_FALSE(e.addNode(1001, 5));
    EXPECT_EQ(e.nodeCount(), 0u);
    EXPECT_TRUE(e.addNode(1000, 2));
    EXPECT_TRUE(e.addNode(0, 1));
    EXPECT_EQ(nodesOf(e), (std::vector<std::pair<int, int>>{{0, 1}, {1000, 2}}));
}

TEST(Envelope, addingAtAnInnerNodesTimeReplacesIt)
{
    CEnvelope e("Unnamed", 1000);
    for (int t : {0, 500, 1000})
        e.addNode(t, 1);
    EXPECT_TRUE(e.addNode(500, 9));
    EXPECT_TRUE(e.addNode(0, 8));
    EXPECT_TRUE(e.addNode(250, 7));
    EXPECT_EQ(nodesOf(e), (std::vector<std::pair<int, int>>{{0, 8}, {250, 7}, {500, 9}, {1000, 1}}));
}

TEST(Envelope, addingAtTheLastNodesTimeKeepsBothNodesTheNewOneFirst)
{
    CEnvelope e("Unnamed", 1000);
    e.addNode(0, 1);
    e.addNode(1000, 2);
    EXPECT_TRUE(e.addNode(1000, 3));
    EXPECT_EQ(nodesOf(e), (std::vector<std::pair<int, int>>{{0, 1}, {1000, 3}, {1000, 2}}));
    // The value at the shared time is the last node's, since t equals the duration.
    EXPECT_EQ(e.valueAt(1000), 2);
}

TEST(Envelope, anUnorderedEnvelopeFromAFileAddsByWalking)
{
    // The walk takes the first node at or after the time among all but the last.
    CEnvelope e = envelopeOf(1000, {{0, 1}, {600, 2}, {300, 3}, {1000, 4}});
    EXPECT_TRUE(e.addNode(300, 9));
    EXPECT_EQ(nodesOf(e),
              (std::vector<std::pair<int, int>>{{0, 1}, {300, 9}, {600, 2}, {300, 3}, {1000, 4}}));
}

TEST(Envelope, valueAtTimeInterpolatesAndTruncatesTowardZero)
{
    struct Case
    {
        std::vector<CEnvNode> nodes;
        std::int32_t duration, t, expected;
    };
    const Case cases[] = {
        {{{0, 500}, {60000, 500}}, 60000, 0, 500},
        {{{0, 500}, {60000, 500}}, 60000, 31234, 500},
        {{{0, 500}, {60000, 500}}, 60000, 60000, 500},
        {{{0, 500}, {60000, 500}}, 60000, -1, 0},
        {{{0, 500}, {60000, 500}}, 60000, 60001, 0},
        {{{0, 500}, {60000, 50}}, 60000, 1000, 493},
        {{{0, 0}, {3, 10}}, 3, 1, 3},
        {{{0, 0}, {3, 10}}, 3, 2, 6},
        {{{0, 10}, {3, 0}}, 3, 1, 7},
        {{{0, 10}, {3, 0}}, 3, 2, 4},
        // Two nodes at one inner time: the first of them at that time, the line after it
        // starts from the second.
        {{{0, 0}, {10, 100}, {10, 200}, {20, 0}}, 20, 10, 100},
        {{{0, 0}, {10, 100}, {10, 200}, {20, 0}}, 20, 15, 100},
        {{{0, 0}, {10, 100}, {10, 200}, {20, 0}}, 20, 5, 50},
        // Both ends at time 0 and duration 0: the last node wins.
        {{{0, 1}, {0, 2}}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        const CEnvelope e = envelopeOf(c.duration, c.nodes);
        EXPECT_EQ(e.valueAt(c.t), c.expected) << "t = " << c.t;
    }
}

TEST(Envelope, orderedSearchAgreesWithTheWalkOnDuplicates)
{
    // The same nodes, once ordered (searched) and once with an out-of-order tail node that
    // forces the walk; times before the disorder must agree.
    const std::vector<CEnvNode> ordered = {{0, 0}, {5, 50}, {5, 70}, {5, 90}, {8, 10}, {100, 1000}};
    std::vector<CEnvNode> walked = ordered;
    walked.insert(walked.end() - 1, CEnvNode(99, 7));
    walked.insert(walked.end() - 1, CEnvNode(98, 7));
    const CEnvelope a = envelopeOf(100, ordered);
    const CEnvelope b = envelopeOf(100, walked);
    for (int t = 0; t <= 8; ++t)
        EXPECT_EQ(a.valueAt(t), b.valueAt(t)) << t;
}

TEST(Envelope, degenerateEnvelopesEvaluateWithoutFault)
{
    EXPECT_EQ(envelopeOf(1000, {}).valueAt(0), 0);
    EXPECT_EQ(envelopeOf(1000, {}).valueAt(500), 0);
    EXPECT_EQ(envelopeOf(1000, {{200, 7}}).valueAt(500), 7); // one node holds everywhere
    EXPECT_EQ(envelopeOf(1000, {{200, 7}}).valueAt(0), 7);
    // Two nodes at one time, with t before them: no line between them, the first value.
    EXPECT_EQ(envelopeOf(1000, {{300, 7}, {300, 9}}).valueAt(100), 7);
    // Extreme values extrapolated from a damaged envelope stay defined.
    const CEnvelope wild = envelopeOf(1000, {{999, INT32_MIN}, {1000, INT32_MAX}});
    (void)wild.valueAt(1);
    const CEnvelope negative = envelopeOf(-5, {{0, 1}, {10, 2}});
    EXPECT_EQ(negative.valueAt(0), 0);
}
