// The presets.dat that the build generates from resources/presets.json.

#include "ToolsTestSupport.h"
#include "model/Archive.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"
#include "presets/PresetSource.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using glimra::model::CDisplay;
using glimra::model::CPresets;

namespace {

// Each test gets its own fixture object, so SetUp loads the presets anew and no test sees what
// another did to m_presets.
class GeneratedPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // LoadPresets is given the folder that holds GLIMRA_PRESETS_DAT, not the file itself.
        m_last = glimra::model::LoadPresets(m_presets,
                                            std::filesystem::path(GLIMRA_PRESETS_DAT).parent_path(), error);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use m_presets
        // without checking the load again.
        ASSERT_GE(m_last, 0) << error;
    }

    CPresets m_presets;
    int m_last = -1;
};

// Gives the cell as (column, row). Nothing here checks the indexes or the pattern pointer, so
// callers first assert that the program and the cell exist.
std::pair<int, int> cellAt(const CDisplay& d, std::size_t pattern, std::size_t cell)
{
    const auto& c = d.program(pattern).pattern->cells[cell];
    return {c.column, c.row};
}

} // namespace

TEST_F(GeneratedPresets, holdAtLeastSixDisplaysAndEndWithTheNewProgramTemplate)
{
    // The assertion must stop the test here, because back() on an empty list is undefined.
    ASSERT_GE(m_presets.displays.size(), 6u);
    const CDisplay& t = *m_presets.displays.back();
    EXPECT_EQ(t.name, "New program");
    ASSERT_GE(t.programCount(), 2u);
    ASSERT_GE(t.program(0).pattern->cells.size(), 2u);
    ASSERT_GE(t.program(1).pattern->cells.size(), 2u);
    // The New flow moves these four cells to the corners of the new grid; sitting there
    // already, the template looks the same at any size.
    const int right = t.columns - 1;
    const int bottom = t.rows - 1;
    // Program 0 holds one diagonal and program 1 the other, and the order within each pattern
    // counts. With 10 columns and 8 rows the four cells are (0,0), (9,7), (9,0) and (0,7).
    EXPECT_EQ(cellAt(t, 0, 0), std::make_pair(0, 0));
    EXPECT_EQ(cellAt(t, 0, 1), std::make_pair(right, bottom));
    EXPECT_EQ(cellAt(t, 1, 0), std::make_pair(right, 0));
    EXPECT_EQ(cellAt(t, 1, 1), std::make_pair(0, bottom));
}

TEST_F(GeneratedPresets, keepTheRulesThePlayerAndTheEditorRelyOn)
{
    // Flicker values are periods in milliseconds, so the largest is the slowest. The start values
    // lie at or beyond the ends of the allowed range, so the first value found replaces them or
    // equals them.
    int slowest = 0;
    int fastest = 1000;
    int binaural = 0;
    for (const auto& d : m_presets.displays) {
        SCOPED_TRACE(d->name);
        EXPECT_GE(d->duration, 60000);
        EXPECT_LE(d->duration, 1200000);
        EXPECT_EQ(d->reserved1, 1);
        EXPECT_EQ(d->reserved2, 0);
        EXPECT_EQ(d->waveVolume, -1);
        EXPECT_EQ(d->midiVolume, -1);
        EXPECT_TRUE(d->midiFile.empty() && d->oggFile.empty() && d->waveFile.empty());
        if (d->soundOptions == glimra::model::kSoundBinaural) {
            ++binaural;
            EXPECT_GE(d->soundPattern, 0);
            EXPECT_LT(d->soundPattern, static_cast<int>(d->programCount()));
            EXPECT_GE(d->rootOctave, -2);
            EXPECT_LE(d->rootOctave, 2);
            EXPECT_GE(d->rootNote, 0);
            EXPECT_LE(d->rootNote, 11);
        }
        // One set serves all patterns of a display, so a cell listed twice fails even within a
        // single pattern.
        std::set<std::pair<int, int>> used;
        for (std::size_t p = 0; p < d->programCount(); ++p) {
            const auto& program = d->program(p);
            ASSERT_NE(program.pattern, nullptr);
            for (const auto& c : program.pattern->cells) {
                EXPECT_TRUE(c.column >= 0 && c.column < d->columns && c.row >= 0 && c.row < d->rows);
                EXPECT_TRUE(used.emplace(c.column, c.row).second) << "cell in two patterns";
            }
            for (int e = 0; e < glimra::model::kEnvelopeCount; ++e) {
                const auto& nodes = program.envelope(e).nodes();
                // front() and back() need nodes to look at. Being an assertion, a failure here
                // ends the whole test and leaves later displays unchecked.
                ASSERT_GE(nodes.size(), 2u);
                EXPECT_EQ(nodes.front().time, 0);
                EXPECT_EQ(nodes.back().time, program.envelope(e).duration());
                EXPECT_EQ(program.envelope(e).duration(), d->duration);
                // The comparison is strict: two nodes at the same time fail too.
                for (std::size_t i = 1; i < nodes.size(); ++i)
                    EXPECT_LT(nodes[i - 1].time, nodes[i].time);
                for (const auto& n : nodes) {
                    EXPECT_GE(n.value, e == glimra::model::kFlicker ? 50 : 0);
                    EXPECT_LE(n.value, e == glimra::model::kFlicker ? 1000 : 255);
                    if (e == glimra::model::kFlicker) {
                        slowest = std::max(slowest, n.value);
                        fastest = std::min(fastest, n.value);
                    }
                }
            }
        }
    }
    // These totals span all displays, so no single preset has to meet them.
    EXPECT_GE(binaural, 2);
    EXPECT_GE(slowest, 500); // 2 Hz or slower somewhere
    EXPECT_LE(fastest, 62);  // 16 Hz or faster somewhere
}

TEST_F(GeneratedPresets, dumpedAsJsonTheyRebuildTheSameFile)
{
    const glimra::test::CliResult r = glimra::test::runCli({"dump", "--presets", GLIMRA_PRESETS_DAT});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rebuilt = glimra::cli::presetsFromSource(QByteArray::fromStdString(r.out));
    glimra::model::MemorySink sink;
    glimra::model::Archive ar(sink);
    rebuilt->serialize(ar);
    // The bytes are compared only after the flush, so nothing the archive may still hold is left
    // out.
    ar.flush();
    std::ifstream in(GLIMRA_PRESETS_DAT, std::ios::binary);
    const std::string original((std::istreambuf_iterator<char>(in)), {});
    // A plain truth check reports only that the bytes differ, where EXPECT_EQ would print both
    // binary strings.
    EXPECT_TRUE(sink.bytes() == original);
}
