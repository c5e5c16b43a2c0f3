/*
 * Checks the editor's envelopes and patterns on their own, without a program behind them. Tables
 * of cases give a start state, one step and the state expected after it; the envelope cases are
 * built through setNode itself, so the value tests rest on the node tests. Refused nodes, rounding
 * and the bounds of a pattern are pinned down to exact numbers.
 */
#include "editor/EdModel.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

using namespace glimra::editor;

namespace {

using Nodes = std::vector<std::pair<std::int32_t, std::int32_t>>;

Nodes nodesOf(const CEdEnvelope& e)
{
    Nodes out;
    for (const CEdEnvNode& n : e.nodes())
        out.emplace_back(n.time, n.value);
    return out;
}

// The nodes go in one by one through setNode, so a start list with a time outside 0 to duration is
// reported as a failure here, before the case itself is tried.
CEdEnvelope envelopeWith(std::int32_t duration, const Nodes& nodes)
{
    CEdEnvelope e("Unnamed", duration);
    for (const auto& [t, v] : nodes)
        EXPECT_TRUE(e.setNode(t, v));
    return e;
}

} // namespace

TEST(EdEnvelope, setNodeReplacesAtAnEqualTimeTheLastNodeIncluded)
{
    const Nodes three{{0, 500}, {30000, 400}, {60000, 300}};
    struct Case
    {
        Nodes start;
        std::int32_t time, value;
        bool taken;
        Nodes after;
    };
    // Times run from 0 to the duration, both included. A node at -1 or 60001 is refused with false
    // and the list stays as it was; an accepted one lands in time order.
    const Case cases[] = {
        {three, -1, 9, false, three},
        {three, 60001, 9, false, three},
        {three, 0, 9, true, {{0, 9}, {30000, 400}, {60000, 300}}},
        {three, 30000, 9, true, {{0, 500}, {30000, 9}, {60000, 300}}},
        // The end node is replaced, not doubled as the program's own envelopes would do.
        {three, 60000, 9, true, {{0, 500}, {30000, 400}, {60000, 9}}},
        {three, 15000, 9, true, {{0, 500}, {15000, 9}, {30000, 400}, {60000, 300}}},
        {three, 59999, 9, true, {{0, 500}, {30000, 400}, {59999, 9}, {60000, 300}}},
        {{}, 60000, 9, true, {{60000, 9}}},
        {{{0, 1}, {20000, 2}}, 40000, 9, true, {{0, 1}, {20000, 2}, {40000, 9}}},
        {{{20000, 2}}, 0, 9, true, {{0, 9}, {20000, 2}}},
    };
    for (const Case& c : cases) {
        CEdEnvelope e = envelopeWith(60000, c.start);
        EXPECT_EQ(e.setNode(c.time, c.value), c.taken) << c.time;
        EXPECT_EQ(nodesOf(e), c.after) << c.time;
    }
}

TEST(EdEnvelope, valueAtTimeFollowsTheLinesBetweenNodesTruncatingTowardZero)
{
    struct Case
    {
        std::int32_t duration;
        Nodes nodes;
        std::int32_t t, value;
    };
    // The change since the left node is truncated, not the result: from 500 to 50 over 60000 ms,
    // time 1000 gives -7.5, cut to -7, hence 493 and not 492. A time outside the duration gives 0.
    const Case cases[] = {
        {60000, {{0, 500}, {60000, 500}}, 0, 500},
        {60000, {{0, 500}, {60000, 500}}, 30000, 500},
        {60000, {{0, 500}, {60000, 500}}, 60000, 500},
        {60000, {{0, 500}, {60000, 500}}, -1, 0},
        {60000, {{0, 500}, {60000, 500}}, 60001, 0},
        {60000, {{0, 500}, {60000, 50}}, 1000, 493},
        {3, {{0, 0}, {3, 10}}, 1, 3},
        {3, {{0, 0}, {3, 10}}, 2, 6},
        {3, {{0, 10}, {3, 0}}, 1, 7},
        {3, {{0, 10}, {3, 0}}, 2, 4},
        {60000, {{0, 10}, {20000, 40}, {60000, 0}}, 20000, 40},
        {60000, {{0, 10}, {20000, 40}, {60000, 0}}, 30000, 30},
        // Nodes that stop short of the duration: the last pair's line runs on to it.
        {60000, {{0, 0}, {10000, 10}}, 20000, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(envelopeWith(c.duration, c.nodes).valueAt(c.t), c.value) << c.t;
}

TEST(EdPattern, addCellWidensTheBoundsItStartsFromAndRemovingNeverNarrowsThem)
{
    using Bounds = std::array<std::int32_t, 4>;
    struct Case
    {
        Bounds start;
        std::vector<CEdCell> added;
        Bounds after;
    };
    // Bounds are lowest column, lowest row, highest column, highest row. Cell (1, 6) on {2, 3, 4,
    // 5} lowers the first to 1 and raises the last to 6.
    const Case cases[] = {
        // A new pattern's bounds are 0: they take in the origin whatever the cells.
        {{0, 0, 0, 0}, {{3, 5}}, {0, 0, 3, 5}},
        {{0, 0, 0, 0}, {{3, 5}, {7, 2}}, {0, 0, 7, 5}},
        // Bounds copied from a program are widened, never recomputed.
        {{2, 3, 4, 5}, {{3, 4}}, {2, 3, 4, 5}},
        {{2, 3, 4, 5}, {{1, 6}}, {1, 3, 4, 6}},
        {{2, 3, 4, 5}, {{9, 0}}, {2, 0, 9, 5}},
    };
    for (const Case& c : cases) {
        CEdPattern p;
        p.bounds = c.start;
        for (const CEdCell& cell : c.added)
            p.addCell(cell.column, cell.row);
        EXPECT_EQ(p.bounds, c.after);
        EXPECT_EQ(p.cells, c.added);
        p.removeCell(0);
        EXPECT_EQ(p.bounds, c.after);
        p.removeAllCells();
        EXPECT_TRUE(p.cells.empty());
        EXPECT_EQ(p.bounds, c.after);
    }
}
