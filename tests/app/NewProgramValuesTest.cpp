/*
 * Exercises the step that turns a template into a new program. Each test builds a fresh template,
 * reads its values with of(), changes some of them, applies them and checks both the returned flag
 * and the template, which is edited in place. The flag is not the same as "something differs": an
 * empty name replaces the template's name yet returns false. fitEnvelope is also called directly,
 * for envelopes the shared template does not contain.
 */
#include "dialogs/NewProgramValues.h"

#include "TemplateDisplay.h"
#include "model/CDisplay.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace glimra;
using app::NewProgramValues;

namespace {

using Nodes = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Flattens the nodes into (time, value) pairs, so one comparison covers their number, order, times
// and values.
Nodes nodesOf(const model::CEnvelope& e)
{
    Nodes nodes;
    for (const auto& n : e.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

//! The template with every envelope from 10 + e at 0 to 200 + e at 2:00.
std::unique_ptr<model::CDisplay> twoMinuteTemplate()
{
    return test::twoMinuteTemplate(10);
}

} // namespace

TEST(NewProgramValues, unchangedValuesLeaveTheTemplateAsItIs)
{
    auto d = twoMinuteTemplate();
    EXPECT_FALSE(app::applyNewProgramValues(*d, NewProgramValues::of(*d)));
    EXPECT_EQ(d->name, "New program");
    EXPECT_EQ(d->duration, 120000);
    // Times are in milliseconds, so 2:00 is 120000. Values 13 and 203 are 10 + e and 200 + e for
    // the blue envelope, which has index 3.
    EXPECT_EQ(nodesOf(d->program(1).envelope(model::kBlue)), (Nodes{{0, 13}, {120000, 203}}));
}

TEST(NewProgramValues, theNameRule)
{
    const struct
    {
        const char* entered;
        const char* name;
        bool modified;
    } cases[] = {{"My show", "My show", true},       {"", "New program", false},
                 {"NEW PROGRAM", "Template", false}, // the template keeps its own name
                 {"new Program", "Template", false}, {"New programme", "New programme", true},
                 {"Caf\xc3\xa9", "Caf\xe9", true}}; // stored in the files' 8-bit character set
    for (const auto& c : cases) {
        auto d = twoMinuteTemplate();
        // Renaming the template first tells three outcomes apart: the entered name, the kept
        // "Template" and the default "New program".
        d->name = "Template";
        NewProgramValues v = NewProgramValues::of(*d);
        v.name = c.entered;
        EXPECT_EQ(app::applyNewProgramValues(*d, v), c.modified) << c.entered;
        EXPECT_EQ(d->name, c.name) << c.entered;
    }
}

TEST(NewProgramValues, shorteningCutsEveryEnvelopeAtTheNewDurationWithTheValueOfTheNodeItLost)
{
    auto d = twoMinuteTemplate();
    NewProgramValues v = NewProgramValues::of(*d);
    v.duration = 60000;
    EXPECT_TRUE(app::applyNewProgramValues(*d, v));
    EXPECT_EQ(d->duration, 60000);
    for (const auto& program : d->programs) {
        EXPECT_EQ(program->duration, 60000) << "every pattern runs for the new duration";
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            EXPECT_EQ(program->envelope(e).duration(), 60000);
            // The node at 120000 is pulled back to 60000 with its value unchanged. Interpolating
            // along the old ramp would give 105 + e there instead.
            EXPECT_EQ(nodesOf(program->envelope(e)), (Nodes{{0, 10 + e}, {60000, 200 + e}}));
        }
    }
}

TEST(NewProgramValues, lengtheningMovesEveryEnvelopesLastNode)
{
    auto d = twoMinuteTemplate();
    NewProgramValues v = NewProgramValues::of(*d);
    v.duration = 180000;
    EXPECT_TRUE(app::applyNewProgramValues(*d, v));
    for (const auto& program : d->programs) {
        EXPECT_EQ(program->duration, 180000);
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            EXPECT_EQ(program->envelope(e).duration(), 180000);
            EXPECT_EQ(nodesOf(program->envelope(e)), (Nodes{{0, 10 + e}, {180000, 200 + e}}));
        }
    }
}

TEST(NewProgramValues, durationsOutsideHalfAMinuteToAnHourAreNotApplied)
{
    // The first two durations lie one millisecond outside the accepted range of 30000 to 3600000.
    for (std::int32_t duration : {29999, 3600001, -1}) {
        auto d = twoMinuteTemplate();
        NewProgramValues v = NewProgramValues::of(*d);
        v.duration = duration;
        EXPECT_FALSE(app::applyNewProgramValues(*d, v)) << duration;
        EXPECT_EQ(d->duration, 120000);
    }
}

TEST(NewProgramValues, shorteningAnEnvelopeWithoutNodesBeyondEndsItOnAHundred)
{
    model::CEnvelope e("Flicker", 120000);
    e.addNode(0, 300);
    e.addNode(50000, 400);
    app::fitEnvelope(e, 60000);
    // The last node, at 50000, is inside the new duration, so no node is lost whose value could be
    // reused. The end node is added with the value 100.
    EXPECT_EQ(nodesOf(e), (Nodes{{0, 300}, {50000, 400}, {60000, 100}}));
    model::CEnvelope empty("Empty", 30000);
    app::fitEnvelope(empty, 60000);
    // An envelope without nodes takes the new duration, but no end node is made for it.
    EXPECT_EQ(empty.duration(), 60000);
    EXPECT_TRUE(empty.nodes().empty());
}

TEST(NewProgramValues, aNewGridPutsTheTemplatesCellsInItsCorners)
{
    auto d = twoMinuteTemplate();
    NewProgramValues v = NewProgramValues::of(*d);
    v.columns = 10;
    v.rows = 6;
    EXPECT_TRUE(app::applyNewProgramValues(*d, v));
    EXPECT_EQ(d->columns, 10);
    EXPECT_EQ(d->rows, 6);
    const auto cell = [&](int p, int c) {
        const auto& x = d->program(p).pattern->cells[c];
        return std::make_pair(x.column, x.row);
    };
    // With 10 columns and 6 rows the last cell is (9, 5). Pattern 0 takes the top left and bottom
    // right corners, pattern 1 the other two.
    EXPECT_EQ(cell(0, 0), std::make_pair(0, 0));
    EXPECT_EQ(cell(0, 1), std::make_pair(9, 5));
    EXPECT_EQ(cell(1, 0), std::make_pair(9, 0));
    EXPECT_EQ(cell(1, 1), std::make_pair(0, 5));

    // A template short of patterns or cells moves what it has.
    auto lean = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Lean",
                                                                       .duration = 60000,
                                                                       .reserved1 = 1,
                                                                       .columns = 8,
                                                                       .rows = 8,
                                                                       .cellWidth = 12,
                                                                       .cellHeight = 14,
                                                                       .padding = 1});
    auto only = std::make_unique<model::CProgram>("Only", 60000);
    only->pattern = std::make_unique<model::CPattern>("Only");
    only->pattern->addCell(3, 3);
    lean->appendProgram(std::move(only));
    v = NewProgramValues::of(*lean);
    // Changing the cell width alone also places the cells again: the single cell moves from column
    // 3 to column 0, and the absent second pattern must not be reached for.
    v.cellWidth = 20;
    EXPECT_TRUE(app::applyNewProgramValues(*lean, v));
    EXPECT_EQ(lean->program(0).pattern->cells.size(), 1u);
    EXPECT_EQ(lean->program(0).pattern->cells[0].column, 0);
}
