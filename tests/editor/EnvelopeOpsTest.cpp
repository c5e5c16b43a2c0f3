/*
 * Runs the envelope editing operations on small hand-made curves and compares the resulting nodes
 * exactly. A test builds an envelope, applies an operation to a range of it, then looks at the
 * nodes, the clipboard or the returned outcome. Times are milliseconds. Levels run from 0 to 255,
 * but flicker is held as a period from 1000 down to 50, that is 1 to 20 Hz, so a faster rate is a
 * smaller number. The expected values rest on truncating arithmetic and, for the generated
 * transforms, on how many numbers were drawn before.
 */
#include "editor/EnvelopeOps.h"

#include <gtest/gtest.h>
#include <initializer_list>

using namespace glimra::editor;

namespace {

// Enters the nodes one by one through setNode. The lists in these tests are in ascending time, the
// order in which nodes() gives them back.
CEdEnvelope envelopeOf(std::int32_t duration, std::initializer_list<CEdEnvNode> nodes)
{
    CEdEnvelope e("Unnamed", duration);
    for (const CEdEnvNode& n : nodes)
        e.setNode(n.time, n.value);
    return e;
}

NodeList nodesOf(const CEdEnvelope& e)
{
    return e.nodes();
}

// The limits by kind, with true for flicker: levels 0 to 255, periods 50 to 1000.
const KindRange kLevel = kindRange(false);
const KindRange kFlicker = kindRange(true);

} // namespace

TEST(EnvelopeOps, copyTakesTheEndValuesAndTheInnerNodesAndPasteLandsItsFirstNodeOnTheCursor)
{
    CEdEnvelope e = envelopeOf(60000, {{0, 100}, {15000, 200}, {30000, 100}});
    NodeList clipboard;
    // The false copies and leaves e alone; true cuts. End values are interpolated with the signed
    // difference truncated toward zero: at 10000, 100 + 100 * 10000 / 15000 is 100 + 66 = 166, and
    // at 20000, 200 - 100 * 5000 / 15000 is 200 - 33 = 167.
    takeSelection(e, 10000, 20000, 60000, kLevel, false, clipboard);
    EXPECT_EQ(clipboard, (NodeList{{10000, 166}, {15000, 200}, {20000, 167}}));
    EXPECT_EQ(nodesOf(e), (NodeList{{0, 100}, {15000, 200}, {30000, 100}}));

    struct Case
    {
        std::int32_t cursor;
        NodeList after;
    };
    // Each time moves by the cursor less the first clipboard time. Cursor 40000 shifts by 30000,
    // so 15000 lands on 45000; cursor 55000 shifts by 45000, which would put the last node at
    // 65000.
    const Case cases[] = {
        // The nodes strictly inside the pasted range go.
        {40000, {{0, 100}, {15000, 200}, {30000, 100}, {40000, 166}, {45000, 200}, {50000, 167}}},
        // A node that would fall after the program's end is skipped.
        {55000, {{0, 100}, {15000, 200}, {30000, 100}, {55000, 166}, {60000, 200}}},
        // Pasting over the copied range itself gives the same curve with its ends pinned.
        {10000, {{0, 100}, {10000, 166}, {15000, 200}, {20000, 167}, {30000, 100}}},
    };
    for (const Case& c : cases) {
        // Pasting edits its target in place, so each case needs a fresh one, while the clipboard
        // serves all cases and has to survive each paste.
        CEdEnvelope target = envelopeOf(60000, {{0, 100}, {15000, 200}, {30000, 100}});
        ASSERT_TRUE(pasteNodes(target, clipboard, c.cursor, 60000));
        EXPECT_EQ(nodesOf(target), c.after) << "cursor " << c.cursor;
    }
    CEdEnvelope untouched = envelopeOf(60000, {{0, 1}});
    EXPECT_FALSE(pasteNodes(untouched, {}, 0, 60000)); // "Nothing to paste"
    EXPECT_EQ(nodesOf(untouched), (NodeList{{0, 1}}));
}

TEST(EnvelopeOps, cuttingAtTheProgramsEndsGivesThoseNodesTheKindsLeastValue)
{
    CEdEnvelope flicker = envelopeOf(60000, {{0, 200}, {20000, 100}, {60000, 300}});
    NodeList clipboard;
    // The nodes at time 0 and at the program's end stay when they are cut and take a new value
    // instead. For flicker that is 1000, the slowest rate although the largest number.
    takeSelection(flicker, 0, 60000, 60000, kFlicker, true, clipboard);
    EXPECT_EQ(nodesOf(flicker), (NodeList{{0, 1000}, {60000, 1000}}));
    EXPECT_EQ(clipboard, (NodeList{{0, 200}, {20000, 100}, {60000, 300}}));

    CEdEnvelope red = envelopeOf(60000, {{0, 200}, {20000, 100}, {60000, 50}});
    // Neither end of this range is an end of the program, so the cut just removes the node at
    // 20000.
    takeSelection(red, 10000, 30000, 60000, kLevel, true, clipboard);
    EXPECT_EQ(nodesOf(red), (NodeList{{0, 200}, {60000, 50}})); // no nodes added at S or E
}

TEST(EnvelopeOps, valueTransformsFollowTheirArithmetic)
{
    struct Case
    {
        const char* what;
        bool flicker;
        std::int32_t before;
        std::int32_t after;
        // A plain function pointer. invertRange fits it directly; the two lambdas supply the
        // direction for nudgeValues and convert only as long as they capture nothing.
        TransformOutcome (*apply)(CEdEnvelope&, const SelectionRange&, const KindRange&, NodeList&);
    };
    // The sign runs against the value: -1 raises a level or a rate, 1 lowers it.
    const auto up = [](CEdEnvelope& e, const SelectionRange& r, const KindRange& k, NodeList& cb) {
        return nudgeValues(e, r, k, -1, cb);
    };
    const auto down = [](CEdEnvelope& e, const SelectionRange& r, const KindRange& k, NodeList& cb) {
        return nudgeValues(e, r, k, 1, cb);
    };
    // Flicker is nudged as a rate, by 0.1 Hz: a period of 100 is 10 Hz, and 1000 / 10.1 gives 99.
    // Inverting takes 21 Hz less the rate, so 10 Hz becomes 11 Hz, and 1000 / 11 gives 90. Levels
    // step by 1 and invert to 255 less the value. Results are held within the kind's limits: 20.1
    // Hz would be a period of 49 and stays at 50.
    const Case cases[] = {
        {"nudge up 10 Hz", true, 100, 99, up},
        {"nudge up 1 Hz", true, 1000, 909, up},
        {"nudge down 1 Hz", true, 1000, 1000, down},
        {"nudge up at 20 Hz", true, 50, 50, up},
        {"nudge up red", false, 255, 255, up},
        {"nudge down red", false, 7, 6, down},
        {"invert red 0", false, 0, 255, invertRange},
        {"invert red 100", false, 100, 155, invertRange},
        {"invert red 255", false, 255, 0, invertRange},
        {"invert 20 Hz", true, 50, 1000, invertRange},
        {"invert 10 Hz", true, 100, 90, invertRange},
        {"invert 1 Hz", true, 1000, 50, invertRange},
        // Values no program of the editor makes stay defined.
        {"invert period 0", true, 0, 50, invertRange},
        {"nudge period 0", true, 0, 50, up},
    };
    for (const Case& c : cases) {
        // A flat curve with the range over the whole program keeps interpolation out of the
        // result.
        CEdEnvelope e = envelopeOf(60000, {{0, c.before}, {60000, c.before}});
        NodeList clipboard;
        const SelectionRange range{0, 60000, 0, 60000};
        // Done is also expected where the limit leaves the value as it was, as with 255 nudged up.
        EXPECT_EQ(c.apply(e, range, c.flicker ? kFlicker : kLevel, clipboard), TransformOutcome::Done)
            << c.what;
        EXPECT_EQ(nodesOf(e), (NodeList{{0, c.after}, {60000, c.after}})) << c.what;
    }
}

TEST(EnvelopeOps, rampReverseAndNudgeTimesReshapeTheRange)
{
    NodeList clipboard;
    CEdEnvelope ramp = envelopeOf(60000, {{0, 10}, {30000, 99}, {60000, 10}});
    // The inner node at 30000 goes, and only the two ends are written.
    rampRange(ramp, {0, 60000, 0, 60000}, kLevel, 0, 255, clipboard);
    EXPECT_EQ(nodesOf(ramp), (NodeList{{0, 0}, {60000, 255}}));
    EXPECT_EQ(clipboard, (NodeList{{0, 10}, {30000, 99}, {60000, 10}})); // the range as it was

    CEdEnvelope reverse = envelopeOf(60000, {{0, 0}, {5000, 10}, {6000, 50}, {9000, 90}, {60000, 0}});
    // A node at time t moves to start + end - t, so 6000 goes to 5000 + 9000 - 6000 = 8000, and
    // the end values 10 and 90 change places.
    reverseRange(reverse, {5000, 9000, 5000, 60000}, kLevel, clipboard);
    EXPECT_EQ(nodesOf(reverse), (NodeList{{0, 0}, {5000, 90}, {8000, 50}, {9000, 10}, {60000, 0}}));

    CEdEnvelope later = envelopeOf(60000, {{0, 0}, {12000, 40}, {19995, 80}, {60000, 0}});
    // For times, -1 means 10 ms later: 12000 becomes 12010. 19995 would pass the range's end, and
    // the result has a single node there, at 20000. The start gets the curve's value, 40 * 10000 /
    // 12000 = 33.
    EXPECT_EQ(nudgeTimes(later, {10000, 20000, 10000, 60000}, kLevel, -1, clipboard), TransformOutcome::Done);
    EXPECT_EQ(nodesOf(later), (NodeList{{0, 0}, {10000, 33}, {12010, 40}, {20000, 80}, {60000, 0}}));

    CEdEnvelope bare = envelopeOf(60000, {{0, 0}, {60000, 0}});
    // Without a node inside the range there is nothing to move, and no nodes are added at 10000
    // and 20000 either.
    EXPECT_EQ(nudgeTimes(bare, {10000, 20000, 10000, 60000}, kLevel, -1, clipboard),
              TransformOutcome::Unchanged);
    EXPECT_EQ(nodesOf(bare), (NodeList{{0, 0}, {60000, 0}}));
}

// The expected values of the generated transforms below are built on this sequence, so a change to
// the generator breaks those tests too.
TEST(EnvelopeOps, theSharedGeneratorGivesItsKnownSequence)
{
    EditorRandom random;
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected)
        EXPECT_EQ(random.next(), e);
}

TEST(EnvelopeOps, generatedTransformsPlaceTheirNodesAtEveryGrainAndKeepTheEnds)
{
    NodeList clipboard;
    EditorRandom random;
    CEdEnvelope randomized = envelopeOf(60000, {{0, 100}, {60000, 100}});
    // The grain is in seconds: nodes fall at 15000 and 20000, and the next, 25000, would lie past
    // the end. The range's ends keep the curve's 100 and use up no random number, as 15000 already
    // gets the first one.
    ASSERT_EQ(randomizeRange(randomized, {10000, 22000, 10000, 60000}, kLevel, 5, random, clipboard),
              TransformOutcome::Done);
    // 41 and 18467 are the generator's first numbers: 255 * 41 / 32767 and 255 * 18467 / 32767.
    EXPECT_EQ(nodesOf(randomized),
              (NodeList{{0, 100}, {10000, 100}, {15000, 0}, {20000, 143}, {22000, 100}, {60000, 100}}));

    // A grain of 15 s does not fit into 10 s. The walk has an outcome of its own for this, and
    // none of the three refusals leaves nodes behind.
    CEdEnvelope tooShort = envelopeOf(60000, {{0, 100}, {60000, 100}});
    EXPECT_EQ(randomizeRange(tooShort, {0, 10000, 0, 60000}, kLevel, 15, random, clipboard),
              TransformOutcome::GrainTooLarge);
    EXPECT_EQ(fractalizeRange(tooShort, {0, 10000, 0, 60000}, kLevel, 15, random, clipboard),
              TransformOutcome::GrainTooLarge);
    EXPECT_EQ(randomWalkRange(tooShort, {0, 10000, 0, 60000}, kLevel, 15, random, clipboard),
              TransformOutcome::WalkGrainTooLarge);
    EXPECT_EQ(nodesOf(tooShort), (NodeList{{0, 100}, {60000, 100}}));

    CEdEnvelope walk = envelopeOf(60000, {{0, 100}, {60000, 100}});
    randomWalkRange(walk, {10000, 20000, 10000, 60000}, kLevel, 2, random, clipboard);
    // The generator has already been used here, so only the times are compared; setting the values
    // to 0 lets whole lists be matched.
    NodeList times;
    for (const CEdEnvNode& n : walk.nodes())
        times.push_back({n.time, 0});
    EXPECT_EQ(
        times,
        (NodeList{
            {0, 0}, {10000, 0}, {12000, 0}, {14000, 0}, {16000, 0}, {18000, 0}, {20000, 0}, {60000, 0}}));
    EXPECT_EQ(walk.valueAt(20000), 100); // the walk's last node is replaced by (E, VE)

    for (int run = 0; run < 50; ++run) // from level 0 the two lowest bits always flip
        EXPECT_GE(nextFractalLevel(0, random), 3);
}

TEST(EnvelopeOps, randomWalkAndFractalizeGiveTheValuesOfTheirFormulas)
{
    // Each case starts a fresh generator (41, 18467, 6334, 26500, ...) on an envelope that
    // holds just (S, VS) and (E, VE). The values come from the written formulas, worked out
    // apart from this code: the walk's drift toward VE, its step turned to the drift's sign
    // and its move halfway between them; fractalize's level scaled by 127 from VS, its seven
    // bit flips against the doubling thresholds from 78 125, and each level scaled by 128.
    struct Case
    {
        const char* what;
        bool flicker;
        bool walk;
        SelectionRange range;
        std::int32_t from; // VS
        std::int32_t to;   // VE
        int grain;         // seconds
        NodeList nodes;
    };
    // In the fractal case VS 200 becomes level 200 * 127 / 255 = 99. The first flips turn it into
    // 116, shown as 116 * 255 / 128 = 231; after that 127 and 120 alternate as 253 and 239. The
    // flicker case draws the same numbers and flips the same bits: 300 becomes (300 - 50) * 127 /
    // 950 = 33, then 54, shown as 50 + 950 * 54 / 128 = 450.
    const Case cases[] = {
        {"walk up over a part grain",
         false,
         true,
         {10000, 21000, 10000, 60000},
         100,
         200,
         2,
         {{10000, 100}, {12000, 112}, {14000, 125}, {16000, 137}, {18000, 153}, {20000, 170}, {21000, 200}}},
        {"walk down",
         false,
         true,
         {10000, 20000, 10000, 60000},
         200,
         20,
         2,
         {{10000, 200}, {12000, 184}, {14000, 161}, {16000, 142}, {18000, 116}, {20000, 20}}},
        {"walk of flicker periods",
         true,
         true,
         {0, 12000, 0, 60000},
         1000,
         50,
         3,
         {{0, 1000}, {3000, 905}, {6000, 764}, {9000, 640}, {12000, 50}}},
        {"fractal levels",
         false,
         false,
         {0, 16000, 0, 60000},
         200,
         50,
         2,
         {{0, 200},
          {2000, 231},
          {4000, 253},
          {6000, 239},
          {8000, 253},
          {10000, 239},
          {12000, 253},
          {14000, 239},
          {16000, 50}}},
        {"fractal flicker periods",
         true,
         false,
         {5000, 11000, 5000, 60000},
         300,
         1000,
         1,
         {{5000, 300}, {6000, 450}, {7000, 502}, {8000, 480}, {9000, 502}, {10000, 480}, {11000, 1000}}},
    };
    for (const Case& c : cases) {
        CEdEnvelope e = envelopeOf(60000, {{c.range.start, c.from}, {c.range.end, c.to}});
        EditorRandom random;
        NodeList clipboard;
        const KindRange kind = kindRange(c.flicker);
        // In the first walk 11 s hold five whole grains, so the walked node at 20000 stays and VE
        // follows 1 s later. In the second the last grain ends on E, where VE replaces the walked
        // value.
        const TransformOutcome outcome = c.walk
                                             ? randomWalkRange(e, c.range, kind, c.grain, random, clipboard)
                                             : fractalizeRange(e, c.range, kind, c.grain, random, clipboard);
        EXPECT_EQ(outcome, TransformOutcome::Done) << c.what;
        EXPECT_EQ(nodesOf(e), c.nodes) << c.what;
    }
}

TEST(EnvelopeOps, graphMappingsAndTheSwatchFollowTheirFormulas)
{
    // The plot starts at x 8 and is 288 - 16 = 272 pixels wide, so half the time lies at 8 + 136 =
    // 144, and 144 reads back as 30000.
    const GraphMapping g{288, 176, 0, 60000};
    EXPECT_EQ(g.timeToX(-1), 8);
    EXPECT_EQ(g.timeToX(0), 8);
    EXPECT_EQ(g.timeToX(30000), 8 + 136);
    EXPECT_EQ(g.timeToX(60001), 288 - 16);
    EXPECT_EQ(g.xToTime(7), 0);
    EXPECT_EQ(g.xToTime(280), 60000);
    EXPECT_EQ(g.xToTime(144), 30000);
    // y grows downward, so the highest level is at 8 and the lowest at 167. Flicker is drawn by
    // the logarithm of its distance from 50: for 51 that is the logarithm of 1, which is 0, the
    // top.
    EXPECT_EQ(g.valueToY(255, false, 255, 0), 8);
    EXPECT_EQ(g.valueToY(0, false, 255, 0), 176 - 9);
    EXPECT_EQ(g.valueToY(51, true, 50, 1000), 8);
    EXPECT_EQ(g.valueToY(50, true, 50, 1000), 8); // no logarithm: drawn at the top
    EXPECT_EQ(g.valueToY(-7, true, 50, 1000), 8);
    EXPECT_EQ(g.valueToY(1000, true, 50, 1000), 8 + 157);
    EXPECT_EQ(g.valueToY(100000, true, 50, 1000), 176 - 9); // kept on the graph

    // Each channel is scaled by (255 - amount) / 255 and truncated: 200 * 127 / 255 = 99. An
    // amount above 255 counts as 255, which keeps the channels from going negative.
    EXPECT_EQ(offColour({200, 100, 0}, 128), (Rgb{99, 49, 0}));
    EXPECT_EQ(offColour({200, 100, 0}, 0), (Rgb{200, 100, 0}));
    EXPECT_EQ(offColour({200, 100, 0}, 255), (Rgb{0, 0, 0}));
    EXPECT_EQ(offColour({200, 100, 0}, 300), (Rgb{0, 0, 0}));
}

TEST(EnvelopeOps, typedValuesAreReadAsRatesOrLevelsAndKeptInRange)
{
    struct Case
    {
        const char* text;
        bool flicker;
        std::optional<std::int32_t> value;
    };
    // Flicker is typed in Hz and stored as 1000 / rate, then limited: 0.5 Hz gives 2000, held at
    // 1000. A rate of 0 or text without a number gives no value. For a level, "x" reads as 0 and
    // just the empty text gives none.
    const Case cases[] = {
        {"4", true, 250}, {"25", true, 50},  {"0.5", true, 1000},  {"0", true, {}},
        {"", true, {}},   {"abc", true, {}}, {"300", false, 255},  {"-4", false, 0},
        {"x", false, 0},  {"", false, {}},   {"3.333", true, 300}, {"128", false, 128},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readValueText(c.text, c.flicker), c.value) << c.text;
    EXPECT_EQ(valueText(250, true), "4.000");
    EXPECT_EQ(valueText(300, true), "3.333");
    EXPECT_EQ(valueText(128, false), "128");
}
