// A program copied into the editor model and built back from it.

#include "editor/EditCopy.h"

#include "model/CDisplay.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace glimra;
using namespace glimra::editor;
namespace fs = std::filesystem;

namespace {

using Nodes = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Cells = std::vector<std::pair<std::int32_t, std::int32_t>>;
using Bounds = std::array<std::int32_t, 4>;

// This and the overload below reduce the editor's and the program's envelopes to the same pairs in
// stored order, so that the two kinds can be compared directly.
Nodes nodesOf(const CEdEnvelope& e)
{
    Nodes nodes;
    for (const CEdEnvNode& n : e.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

Nodes nodesOf(const model::CEnvelope& e)
{
    Nodes nodes;
    for (const model::CEnvNode& n : e.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

// Keeps the stored order, so a comparison also notices cells that were reordered and not just
// lost.
Cells cellsOf(const model::CPattern& p)
{
    Cells cells;
    for (const model::CCell& c : p.cells)
        cells.emplace_back(c.column, c.row);
    return cells;
}

//! A program whose every field differs from the defaults and from the others.
std::unique_ptr<model::CDisplay> fullDisplay()
{
    // The name ends in the single byte 0xE9, which is not valid UTF-8 by itself: a copy that
    // converted the text instead of taking its bytes would show.
    auto d = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Caf\xe9",
                                                                    .duration = 90000,
                                                                    .reserved1 = 7,
                                                                    .columns = 5,
                                                                    .rows = 4,
                                                                    .cellWidth = 21,
                                                                    .cellHeight = 23,
                                                                    .padding = 3});
    d->constrain = true;
    d->soundOptions = model::kSoundBinaural | model::kSoundMidi;
    d->soundPattern = 1;
    d->rootOctave = -2;
    d->rootNote = 11;
    d->reserved2 = 13;
    d->midiFile = "tune.mid";
    d->oggFile = "music.ogg";
    d->waveFile = "wave.wav";
    // The editor model has no part in the volumes. They are set here so that the build-back test
    // can see them survive.
    d->waveVolume = 1234;
    d->midiVolume = 4321;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<model::CProgram>(i == 0 ? "First" : "Second", 90000);
        // Within one pattern reverse and mute are opposite, and both flip in the other pattern, so
        // neither swapped flags nor swapped patterns go unnoticed.
        p->reverse = i;
        p->mute = 1 - i;
        p->pattern = std::make_unique<model::CPattern>(i == 0 ? "Cells one" : "Cells two");
        p->pattern->border = i;
        // These bounds do not enclose the cells added next, and the program's own addCell leaves
        // them as they are. The second pattern keeps {2, 2, 3, 4} although it has a cell in column
        // 0, so bounds recomputed from the cells would differ.
        p->pattern->bounds = {1 + i, 2, 3, 3 + i};
        p->pattern->addCell(4, 3);
        p->pattern->addCell(0, i);
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            model::CEnvelope& env = p->envelope(e);
            env.setName("Env " + std::to_string(e));
            // Durations differ from envelope to envelope and, but for the first, from the
            // program's. Envelope 1 of the second pattern lasts 89000 ms, with nodes (0, 11),
            // (1000, 20) and (89000, 30).
            env.setDuration(90000 - 1000 * e);
            env.addNode(0, 10 * e + i);
            env.addNode(500 * (e + 1), 20 * e);
            env.addNode(90000 - 1000 * e, 30 * e);
        }
        d->appendProgram(std::move(p));
    }
    return d;
}

} // namespace

TEST(EditCopy, everyFieldIsCopiedIntoTheEditor)
{
    const auto d = fullDisplay();
    const EditCopy copy = copyForEditing(*d);
    const CEdDisplay& ed = *copy.model;
    EXPECT_EQ(ed.name, "Caf\xe9");
    EXPECT_EQ(ed.duration, 90000);
    EXPECT_EQ(ed.reserved1, 7);
    EXPECT_EQ(ed.columns, 5);
    EXPECT_EQ(ed.rows, 4);
    EXPECT_EQ(ed.cellWidth, 21);
    EXPECT_EQ(ed.cellHeight, 23);
    EXPECT_EQ(ed.padding, 3);
    const ProgramSettings& s = copy.settings;
    EXPECT_TRUE(s.constrain);
    // The values stand in the order of the members: sound options, sound pattern, root octave,
    // root note, then the MIDI, Ogg and wave file names.
    EXPECT_EQ(s.sound, (SoundSettings{model::kSoundBinaural | model::kSoundMidi, 1, -2, 11, "tune.mid",
                                      "music.ogg", "wave.wav"}));
    EXPECT_EQ(s.reserved2, 13);

    ASSERT_EQ(ed.patternCount(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CEdProgram& p = ed.pattern(i);
        const model::CProgram& from = d->program(i);
        EXPECT_EQ(p.name, from.name);
        EXPECT_EQ(p.duration, 90000);
        EXPECT_EQ(p.reverse, from.reverse);
        EXPECT_EQ(p.mute, from.mute);
        EXPECT_EQ(p.pattern.name, from.pattern->name);
        EXPECT_EQ(p.pattern.border, from.pattern->border);
        EXPECT_EQ(p.pattern.bounds, from.pattern->bounds) << "copied, not recomputed from the cells";
        EXPECT_EQ(p.pattern.cells, (std::vector<CEdCell>{{4, 3}, {0, static_cast<std::int32_t>(i)}}));
        // One index serves both sides, so this also requires the editor's envelopes to be in the
        // same order as the program's.
        for (int e = 0; e < kEdEnvelopeCount; ++e) {
            EXPECT_EQ(p.envelope(e).name(), from.envelope(e).name());
            EXPECT_EQ(p.envelope(e).duration(), from.envelope(e).duration());
            EXPECT_EQ(nodesOf(p.envelope(e)), nodesOf(from.envelope(e)));
        }
    }
}

TEST(EditCopy, everyFieldIsBuiltBackButReservedOneAndTheVolumes)
{
    auto d = fullDisplay();
    EditCopy copy = copyForEditing(*d);
    CEdDisplay& ed = *copy.model;
    ed.name = "Other";
    ed.duration = 120000;
    // Changed in the editor on purpose: the display must still hold 7 after the build-back.
    ed.reserved1 = 99;
    ed.columns = 9;
    ed.rows = 8;
    ed.cellWidth = 10;
    ed.cellHeight = 11;
    ed.padding = 0;
    copy.settings = {false, {model::kSoundOgg, -1, 2, 3, "", "other.ogg", "other.wav"}, 17};
    // The pattern that was second moves to index 0, so the reference below has to be taken after
    // the removal.
    ed.removePattern(0);
    CEdProgram& p = ed.pattern(0);
    p.name = "Renamed";
    p.reverse = 0;
    p.mute = 1;
    p.pattern.name = "Renamed cells";
    p.pattern.border = 0;
    // Cell (8, 7) lies on the grid only because that was enlarged to 9 by 8 above; on the old 5 by
    // 4 grid the build-back would drop it. It also widens the bounds from {2, 2, 3, 4} to {2, 2,
    // 8, 7}.
    p.pattern.addCell(8, 7);
    p.envelope(kEdRed).setName("Reds");
    // The red envelope already has a node at 1000, so this replaces its value 20 by 77 and adds no
    // node.
    p.envelope(kEdRed).setNode(1000, 77);

    // Writes into the display the copy came from. What the editor does not carry, such as the
    // volumes, therefore keeps its old value.
    const BuildBackChanges changes = buildBack(*d, ed, copy.settings);

    EXPECT_TRUE(changes.duration);
    EXPECT_TRUE(changes.layout);
    EXPECT_EQ(d->name, "Other");
    EXPECT_EQ(d->duration, 120000);
    EXPECT_EQ(d->reserved1, 7) << "never written back";
    EXPECT_EQ(d->columns, 9);
    EXPECT_EQ(d->rows, 8);
    EXPECT_EQ(d->cellWidth, 10);
    EXPECT_EQ(d->cellHeight, 11);
    EXPECT_EQ(d->padding, 0);
    EXPECT_FALSE(d->constrain);
    EXPECT_EQ(d->soundOptions, model::kSoundOgg);
    EXPECT_EQ(d->soundPattern, -1);
    EXPECT_EQ(d->rootOctave, 2);
    EXPECT_EQ(d->rootNote, 3);
    EXPECT_EQ(d->reserved2, 17);
    EXPECT_EQ(d->midiFile, "");
    EXPECT_EQ(d->oggFile, "other.ogg");
    EXPECT_EQ(d->waveFile, "other.wav");
    EXPECT_EQ(d->waveVolume, 1234) << "the editor leaves the volumes alone";
    EXPECT_EQ(d->midiVolume, 4321);

    // The editor's patterns replace the display's programs and are not added to them: two before,
    // one left after the removal.
    ASSERT_EQ(d->programCount(), 1U);
    const model::CProgram& back = d->program(0);
    EXPECT_EQ(back.name, "Renamed");
    // The editor pattern itself still says 90000, since just the display's duration was changed.
    EXPECT_EQ(back.duration, 120000) << "the program's duration, not the pattern's";
    EXPECT_EQ(back.reverse, 0);
    EXPECT_EQ(back.mute, 1);
    ASSERT_NE(back.pattern, nullptr);
    EXPECT_EQ(back.pattern->name, "Renamed cells");
    EXPECT_EQ(back.pattern->border, 0);
    EXPECT_EQ(back.pattern->bounds, (Bounds{2, 2, 8, 7})) << "widened only by the editor's own add cell";
    EXPECT_EQ(cellsOf(*back.pattern), (Cells{{4, 3}, {0, 1}, {8, 7}}));
    for (int e = 0; e < model::kEnvelopeCount; ++e) {
        EXPECT_EQ(back.envelope(e).name(), e == model::kRed ? "Reds" : "Env " + std::to_string(e));
        // Lengthening the program to 120000 does not stretch the envelopes; the red one still ends
        // at 89000, where its last node lies.
        EXPECT_EQ(back.envelope(e).duration(), 90000 - 1000 * e) << "the envelope's own duration";
    }
    EXPECT_EQ(nodesOf(back.envelope(model::kRed)), (Nodes{{0, 11}, {1000, 77}, {89000, 30}}));
}

TEST(EditCopy, documentNodesComeInThroughSetNode)
{
    struct Case
    {
        const char* name;
        Nodes file; // as a damaged or hand-made file holds them
        Nodes editor;
    };
    // The nodes are taken in list order, so of two at one time the later wins: (100, 2) then (100,
    // 3) leaves (100, 3). Late arrivals are sorted in, and times outside the envelope are refused.
    const Case cases[] = {
        {"in order", {{0, 1}, {40, 2}, {100, 3}}, {{0, 1}, {40, 2}, {100, 3}}},
        {"out of order", {{0, 1}, {50, 2}, {20, 3}, {100, 4}}, {{0, 1}, {20, 3}, {50, 2}, {100, 4}}},
        {"two at the end", {{0, 1}, {100, 2}, {100, 3}}, {{0, 1}, {100, 3}}},
        {"two inside", {{0, 1}, {40, 2}, {40, 3}, {100, 4}}, {{0, 1}, {40, 3}, {100, 4}}},
        {"a later one before the first", {{50, 1}, {0, 2}, {100, 3}}, {{0, 2}, {50, 1}, {100, 3}}},
        {"outside the duration", {{-5, 1}, {0, 2}, {100, 3}, {150, 4}}, {{0, 2}, {100, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::CDisplay d;
        auto p = std::make_unique<model::CProgram>("P", 60000);
        p->pattern = std::make_unique<model::CPattern>("P");
        // The envelope's own 100 ms set the limit, not the program's 60000: the node at 150 is
        // dropped although the program is still running then.
        p->envelope(model::kGreen).setDuration(100);
        std::vector<model::CEnvNode> nodes;
        for (const auto& [time, value] : c.file)
            nodes.emplace_back(time, value);
        // Hands the list over whole, in the order of the case, where going through the editor's
        // setNode would already have sorted and merged it.
        p->envelope(model::kGreen).setNodes(std::move(nodes));
        d.appendProgram(std::move(p));

        const EditCopy copy = copyForEditing(d);
        EXPECT_EQ(nodesOf(copy.model->pattern(0).envelope(kEdGreen)), c.editor);
    }
}

TEST(EditCopy, buildBackDropsCellsOutsideTheGridAndNodesAfterTheirEnvelopesEnd)
{
    model::CDisplay d;
    CEdDisplay ed;
    ed.columns = 4;
    ed.rows = 3;
    auto p = std::make_unique<CEdProgram>("P", 60000);
    // The grid is 4 by 3, so (4, 0), (0, 3) and (7, 9) are to be dropped. Column -1 stays, as the
    // check has no lower limit, and the remaining cells keep their order.
    for (const auto& [column, row] : Cells{{0, 0}, {4, 0}, {3, 2}, {0, 3}, {-1, 1}, {7, 9}, {2, 1}})
        p->pattern.addCell(column, row);
    CEdEnvelope& blue = p->envelope(kEdBlue);
    // The longer duration has to come first, because setNode would refuse the node at 1000 under a
    // duration of 800.
    blue.setDuration(1000);
    for (const auto& [time, value] : Nodes{{0, 1}, {400, 2}, {800, 3}, {1000, 4}})
        blue.setNode(time, value);
    blue.setDuration(800); // shortened without fitting its nodes
    ed.appendPattern(std::move(p));

    buildBack(d, ed, {});

    const model::CProgram& back = d.program(0);
    // Only columns and rows at or beyond the grid's count are outside it.
    EXPECT_EQ(cellsOf(*back.pattern), (Cells{{0, 0}, {3, 2}, {-1, 1}, {2, 1}}));
    EXPECT_EQ(back.pattern->bounds, (Bounds{-1, 0, 7, 9})) << "the editor's bounds, cells dropped or not";
    EXPECT_EQ(back.envelope(model::kBlue).duration(), 800);
    // The node exactly at the end, 800, stays; the one at 1000 goes, and no new node is put in its
    // place.
    EXPECT_EQ(nodesOf(back.envelope(model::kBlue)), (Nodes{{0, 1}, {400, 2}, {800, 3}}));
}

TEST(EditCopy, buildBackTellsOfANewDurationAndOfALayoutChangeABorderIncluded)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*edit)(CEdDisplay&);
        std::int32_t borderInFile; // of the second pattern
        bool duration;
        bool layout;
    };
    const auto nothing = [](CEdDisplay&) {};
    // For a border, layout tells whether a pattern has one after the edit, not whether it changed:
    // an untouched border of 1 gives true, while one cleared from 1 to 0 gives false. The sizes
    // count when they differ from the display's, so the edited values must not equal the defaults.
    const Case cases[] = {
        {"nothing", nothing, 0, false, false},
        {"reserved 1", [](CEdDisplay& ed) { ed.reserved1 = 5; }, 0, false, false},
        {"names and cells",
         [](CEdDisplay& ed) {
             ed.name = "X";
             ed.pattern(0).name = "Y";
             ed.pattern(0).pattern.addCell(1, 1);
         },
         0, false, false},
        {"duration", [](CEdDisplay& ed) { ed.duration = 30000; }, 0, true, false},
        {"columns", [](CEdDisplay& ed) { ed.columns = 9; }, 0, false, true},
        {"rows", [](CEdDisplay& ed) { ed.rows = 9; }, 0, false, true},
        {"cell width", [](CEdDisplay& ed) { ed.cellWidth = 13; }, 0, false, true},
        {"cell height", [](CEdDisplay& ed) { ed.cellHeight = 13; }, 0, false, true},
        {"padding", [](CEdDisplay& ed) { ed.padding = 0; }, 0, false, true},
        {"a border set", [](CEdDisplay& ed) { ed.pattern(1).pattern.border = 1; }, 0, false, true},
        {"a border the file had", nothing, 1, false, true},
        {"a border cleared", [](CEdDisplay& ed) { ed.pattern(1).pattern.border = 0; }, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::CDisplay d;
        for (const char* name : {"A", "B"}) {
            auto p = std::make_unique<model::CProgram>(name, d.duration);
            p->pattern = std::make_unique<model::CPattern>(name);
            d.appendProgram(std::move(p));
        }
        // Has to be set before the copy is made, so that the editor starts with the file's border.
        d.program(1).pattern->border = c.borderInFile;
        EditCopy copy = copyForEditing(d);
        c.edit(*copy.model);
        const BuildBackChanges changes = buildBack(d, *copy.model, copy.settings);
        EXPECT_EQ(changes.duration, c.duration);
        EXPECT_EQ(changes.layout, c.layout);
        EXPECT_EQ(d.reserved1, 1);
    }
}

TEST(EditCopy, aPresetCopiedAndBuiltBackWritesTheSameFile)
{
    model::CPresets presets;
    std::string error;
    ASSERT_GE(model::LoadPresets(presets, fs::path(GLIMRA_PRESETS_DAT).parent_path(), error), 0) << error;
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("glimra-editcopy-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // Writes the display and returns the file's bytes, read in binary mode so that no line end is
    // translated. The comparison thus covers whatever the file format stores.
    const auto bytes = [&](const model::CDisplay& d, const char* name) {
        model::writeProgramFile(d, folder / name);
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The copy and the build-back give back what the program's own builders make: envelopes
    // whose nodes rise strictly in time within their duration, and patterns as long as the
    // program with their cells on the grid.
    const auto wellFormed = [](const model::CDisplay& d) {
        // Presets that fail this are skipped, because the copy would sort, merge or drop parts of
        // them and the files would rightly differ. A negative column or row passes, since the
        // build-back keeps such cells.
        for (const auto& p : d.programs) {
            if (!p || !p->pattern || p->duration != d.duration)
                return false;
            for (const model::CCell& c : p->pattern->cells)
                if (c.column >= d.columns || c.row >= d.rows)
                    return false;
            for (const model::CEnvelope& e : p->envelopes) {
                // Starting from -1 lets a first node at 0 pass and turns away a negative time; the
                // test with <= also turns away two nodes at one time.
                std::int32_t last = -1;
                for (const model::CEnvNode& n : e.nodes()) {
                    if (n.time <= last || n.time > e.duration())
                        return false;
                    last = n.time;
                }
            }
        }
        return true;
    };
    // Without this flag the test would pass without comparing anything if all presets were
    // skipped.
    bool compared = false;
    for (int i = 0; i < static_cast<int>(presets.displays.size()); ++i) {
        const auto d = model::DisplayFromPreset(presets, i);
        SCOPED_TRACE(d->name);
        if (!wellFormed(*d))
            continue;
        // Must be taken before the build-back, which overwrites this same display.
        const std::string before = bytes(*d, "before.glm");
        const EditCopy copy = copyForEditing(*d);
        buildBack(*d, *copy.model, copy.settings);
        EXPECT_EQ(bytes(*d, "after.glm"), before);
        compared = true;
    }
    // The loop uses EXPECT and not ASSERT, so a mismatch does not leave the test early and the
    // folder is still removed.
    fs::remove_all(folder);
    EXPECT_TRUE(compared) << "no preset is well formed";
}
