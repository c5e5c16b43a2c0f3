/*
 * Checks the conversion of a MIDI file into a display with one program for each channel in use, up
 * to 13. The fixture writes a built MIDI file to a temporary folder and calls convertMidiFile with
 * a read record and a FakeUi, which logs the calls and answers the mapping dialog. The tests then
 * compare envelope nodes, names, messages and progress with values worked out by hand. The record
 * is emptied by the end of a conversion, so its tempo list can be seen only through the copy
 * FakeUi takes while the dialog is open.
 */
#include "midiimport/MidiConversion.h"

#include "messages/MessageTable.h"
#include "midifile/SmfBuilder.h"
#include "model/ProgramFile.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace glimra::midiimport;
using glimra::model::CDisplay;
using glimra::model::CEnvelope;
using glimra::model::CProgram;
using glimra::test::SmfBuilder;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

//! Writes the user interface calls down and answers the mapping dialog with a set mapping.
class FakeUi : public MidiConversionUi
{
public:
    // The record is borrowed and must outlive the FakeUi. Without one, tempos stays empty and the
    // rest works the same.
    explicit FakeUi(const MidiReadRecord* record = nullptr) : m_record(record) {}

    std::vector<std::string> calls;
    // Texts and positions are kept apart from calls, so calls shows where a message came but not
    // where the progress moved.
    std::vector<std::string> messages;
    std::vector<int> positions;
    MidiMapping answer;                  // what the mapping dialog ends with
    // Starts at -1, so a test can tell that the dialog was opened with real targets.
    MidiMapping preset{-1, -1};          // what it was opened with
    std::vector<MidiTempoChange> tempos; // the record's tempo list while the dialog is up

    void openProgress() override { calls.push_back("open"); }
    void setProgress(int position) override { positions.push_back(position); }
    void closeProgress() override { calls.push_back("close"); }
    void setBusy(bool busy) override { calls.push_back(busy ? "busy" : "idle"); }
    void showMessage(const glimra::report::Report& report) override
    {
        calls.push_back("message");
        messages.push_back(glimra::messages::messageText(report));
    }
    MidiMapping chooseMapping(MidiMapping opened) override
    {
        calls.push_back("mapping");
        preset = opened;
        // The conversion clears the record before it returns, so the list is copied here, at the
        // one moment the tests can see it filled. Each dialog replaces the copy from the
        // conversion before.
        if (m_record != nullptr)
            tempos = m_record->tempos;
        return answer;
    }

private:
    const MidiReadRecord* m_record;
};

using Node = std::pair<int, int>;

// Plain pairs let a whole envelope be compared in one matcher and printed when it differs.
std::vector<Node> nodesOf(const CEnvelope& envelope)
{
    std::vector<Node> nodes;
    for (const auto& n : envelope.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

class MidiConversionTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // The error code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    std::filesystem::path write(const std::string& name, const std::string& bytes)
    {
        // The folder is made on the first write, so a test that writes no file leaves none behind.
        std::filesystem::create_directories(m_folder);
        const auto path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Uses the fixture's record and ui, so several conversions in one test add to the same calls,
    // messages and positions. Set ui.answer before the call to choose another mapping.
    std::unique_ptr<CDisplay> convert(const SmfBuilder& smf, const std::string& name = "song.mid")
    {
        return convertMidiFile(write(name, smf.bytes()), record, ui);
    }

    MidiReadRecord record;
    FakeUi ui{&record};

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("glimra-midi-conversion-" + std::to_string(::getpid()));
};

//! One channel, tempo 500 000 us at tick 0, division 96: 192 ticks are 1 000 ms.
SmfBuilder oneNoteFile(int channel, int note, int velocity, std::uint32_t tick)
{
    // A tick becomes a time as tick / 96 x 500 ms: tick 384 is 4 quarters, or 2000 ms.
    SmfBuilder smf(0, 96);
    smf.track().tempo(0, 500000).noteOn(tick, channel, note, velocity).end(tick);
    return smf;
}

} // namespace

TEST_F(MidiConversionTest, buildsTheDisplayAroundTheFileWithTheDefaultMapping)
{
    // Note 60 at velocity 100 at 2 000 ms on MIDI channel 3.
    auto display = convert(oneNoteFile(2, 60, 100, 384));
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(ui.messages.empty());
    // The dialog opens with pitch on flicker and velocity on colour; the envelopes below show that
    // the untouched answer drives the same targets.
    EXPECT_EQ(ui.preset.pitchTarget, kTargetFlicker);
    EXPECT_EQ(ui.preset.velocityTarget, kTargetColour);

    EXPECT_EQ(display->name, "song");
    // The last note at 2000 ms and 10000 ms after it.
    EXPECT_EQ(display->duration, 12000);
    EXPECT_EQ(display->reserved1, 1);
    // Eight columns, and one row for the one channel in use.
    EXPECT_EQ(std::make_pair(display->columns, display->rows), std::make_pair(8, 1));
    EXPECT_EQ(std::make_pair(display->cellWidth, display->cellHeight), std::make_pair(32, 32));
    EXPECT_EQ(display->padding, 0);
    EXPECT_FALSE(display->constrain);
    EXPECT_EQ(display->soundOptions, glimra::model::kSoundMidi);
    EXPECT_EQ(display->soundPattern, -1);
    EXPECT_EQ(display->reserved2, 1);
    EXPECT_TRUE(std::filesystem::path(display->midiFile).is_absolute());
    EXPECT_EQ(std::filesystem::path(display->midiFile).filename(), "song.mid");
    EXPECT_EQ(display->oggFile, "");
    EXPECT_EQ(display->waveVolume, 0);
    EXPECT_EQ(display->midiVolume, 65535);

    ASSERT_EQ(display->programCount(), 1u);
    const CProgram& p = display->program(0);
    // Names count channels from 0, so MIDI channel 3 becomes "Channel 2".
    EXPECT_EQ(p.name, "Channel 2");
    EXPECT_EQ(p.duration, 12000);
    EXPECT_EQ(p.reverse, 0);
    EXPECT_EQ(p.mute, 0);
    ASSERT_NE(p.pattern, nullptr);
    EXPECT_EQ(p.pattern->name, "Channel 2");
    EXPECT_EQ(p.pattern->border, 1);
    ASSERT_EQ(p.pattern->cells.size(), 8u);
    // The pattern fills its whole row, one cell in each column.
    for (int column = 0; column < 8; ++column) {
        EXPECT_EQ(p.pattern->cells[column].column, column);
        EXPECT_EQ(p.pattern->cells[column].row, 0);
    }
    // The pattern of a single note: a resting value at 0, a return to rest 10 ms before the note
    // so that the change is steep, the note's value, and rest again at the end. Pitch 60 gives
    // 1000 / (60 x 19 / 127 + 1) = 100.2, cut to 100.
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kFlicker)),
                ElementsAre(Node{0, 128}, Node{1990, 128}, Node{2000, 100}, Node{12000, 128}));
    // Velocity 100 as colour has no red, yet the note still puts its nodes here: the three colour
    // envelopes are driven together.
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kRed)),
                ElementsAre(Node{0, 0}, Node{1990, 0}, Node{2000, 0}, Node{12000, 0}));
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kGreen)),
                ElementsAre(Node{0, 0}, Node{1990, 0}, Node{2000, 255}, Node{12000, 0}));
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kBlue)),
                ElementsAre(Node{0, 0}, Node{1990, 0}, Node{2000, 223}, Node{12000, 0}));
    // Nothing drives contrast under this mapping, so it keeps the two end nodes.
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kContrast)), ElementsAre(Node{0, 0}, Node{12000, 0}));

    // The record serves one conversion and is handed back empty, ready for the next.
    EXPECT_TRUE(record.tempos.empty());
    EXPECT_TRUE(record.notes.empty());
    // The program survives a trip through its file.
    const auto back = glimra::model::readProgramBytes(glimra::model::programBytes(*display));
    // Writing, reading and writing again must give the same bytes, so a value the file format
    // cannot hold would show here.
    EXPECT_EQ(glimra::model::programBytes(*back), glimra::model::programBytes(*display));
}

TEST_F(MidiConversionTest, reportsProgressAndTheWaitCursorInOrder)
{
    SmfBuilder smf(0, 96);
    smf.track().tempo(0, 500000).noteOn(0, 0, 60, 1).noteOn(96, 0, 60, 0).end(96);
    ASSERT_NE(convert(smf), nullptr);
    // The fixed steps come first, with 70 twice; then the 16 channels give 70 to 85, whether or
    // not they hold notes, and 85 comes once more before 92.
    std::vector<int> expected = {10, 25, 50, 60, 70, 70};
    for (int c = 0; c < 16; ++c)
        expected.push_back(70 + c);
    expected.insert(expected.end(), {85, 92});
    EXPECT_EQ(ui.positions, expected);
    // The wait cursor is switched on twice. The mapping is asked for during the second stretch,
    // and the progress window closes last.
    EXPECT_THAT(ui.calls, ElementsAre("open", "busy", "idle", "busy", "mapping", "idle", "close"));
}

TEST_F(MidiConversionTest, failedChecksEachShowTheirMessageAndLeaveNoProgram)
{
    SmfBuilder noNotes(0, 96);
    noNotes.track().tempo(0, 500000).event(0, {0xB0, 7, 100}).end(0);
    SmfBuilder neither(0, 96);
    neither.track().text(0, "empty").end(0);
    SmfBuilder damaged(0, 96);
    // 0x99 is a status byte where the note off needs data. A tempo and a note were read before it,
    // so the read failure is the one message.
    damaged.track().tempo(0, 500000).noteOn(0, 0, 60, 1).raw({0x00, 0x80, 0x99});

    const std::string readFailed = "Failed to parse MIDI File; MIDIFile.dll found data it could not process";
    const std::string noNotesText = "Failed to parse MIDI File; no NoteOn events found";
    // The read and the search for notes are checked separately, so a file that fails both shows
    // two messages, the read failure first. A missing tempo gives none.
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {"no notes", noNotes.bytes(), {noNotesText}},
        {"neither a tempo nor a note", neither.bytes(), {noNotesText}},
        {"damaged after a tempo and a note", damaged.bytes(), {readFailed}},
        {"not a MIDI file at all", "hello", {readFailed, noNotesText}},
    };
    for (const auto& c : cases) {
        MidiReadRecord fresh;
        // This FakeUi gets no record, since a failed check never reaches the mapping dialog.
        FakeUi watcher;
        EXPECT_EQ(convertMidiFile(write("x.mid", c.bytes), fresh, watcher), nullptr) << c.what;
        EXPECT_EQ(watcher.messages, c.messages) << c.what;
        // The window goes before the first message and only once; no mapping is asked for.
        std::vector<std::string> calls = {"open", "busy", "idle", "close"};
        // One "message" entry for each text expected, all after "close".
        calls.insert(calls.end(), c.messages.size(), "message");
        EXPECT_EQ(watcher.calls, calls) << c.what;
        // Progress stops at 25, before the steps that build the display.
        EXPECT_EQ(watcher.positions, (std::vector<int>{10, 25})) << c.what;
        EXPECT_TRUE(fresh.tempos.empty() && fresh.notes.empty()) << c.what;
    }
    // A path that cannot be opened ends like a file that is not MIDI: nothing was read, so no
    // notes were found either.
    EXPECT_EQ(convertMidiFile("/nonexistent/glimra/x.mid", record, ui), nullptr);
    EXPECT_EQ(ui.messages, (std::vector<std::string>{readFailed, noNotesText}));
}

TEST_F(MidiConversionTest, aFileWithoutATempoChangePlaysAt120BeatsAMinute)
{
    SmfBuilder smf(1, 96);
    smf.track().text(0, "no tempo anywhere").end(0);
    // The second note on has velocity 0 and therefore ends the note: it counts as the last event
    // for the duration but brings resting values.
    smf.track().noteOn(192, 0, 60, 100).noteOn(384, 0, 60, 0).end(384);
    auto display = convert(smf);
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(ui.messages.empty());
    // 500 ms a quarter note from tick 0, closed 4 quarters after the last note.
    ASSERT_EQ(ui.tempos.size(), 2u);
    // No change stands in the file, so this entry at tick 0 is the conversion's own.
    EXPECT_EQ(std::make_tuple(ui.tempos[0].tick, ui.tempos[0].time, ui.tempos[0].quarterLength),
              std::make_tuple(0, 0, 500));
    // Tick 384 + 4 x 96 = 768, which is 8 quarters of 500 ms, or 4000 ms.
    EXPECT_EQ(std::make_tuple(ui.tempos[1].tick, ui.tempos[1].time, ui.tempos[1].quarterLength),
              std::make_tuple(768, 4000, 500));
    EXPECT_EQ(display->duration, 12000);
    // The note at 1000 ms takes 100. Its end at 2000 ms gets a node 10 ms ahead as well, though
    // both hold 128.
    EXPECT_THAT(nodesOf(display->program(0).envelope(glimra::model::kFlicker)),
                ElementsAre(Node{0, 128}, Node{990, 128}, Node{1000, 100}, Node{1990, 128}, Node{2000, 128},
                            Node{12000, 128}));
}

TEST_F(MidiConversionTest, timesANoteBeforeTheFirstTempoChangeAtTheDefaultTempo)
{
    // The notes have velocity 0, so their nodes stay at the resting value and the test is about
    // times alone.
    SmfBuilder smf(0, 96);
    // 96 ticks at the default 500 ms, then 96 ticks at 1 000 ms from the change at tick 96.
    smf.track().noteOn(48, 0, 60, 0).tempo(96, 1000000).noteOn(96, 0, 61, 0).noteOn(192, 0, 62, 0).end(192);
    auto display = convert(smf);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->duration, 11500);
    // Tick 48 is 250 ms and tick 96 is 500 ms at the default; tick 192 adds 96 ticks at the slower
    // 1000 ms and comes to 1500 ms. Timing the first note by the later change would put it at 500
    // ms.
    EXPECT_THAT(nodesOf(display->program(0).envelope(glimra::model::kFlicker)),
                ElementsAre(Node{0, 128}, Node{240, 128}, Node{250, 128}, Node{490, 128}, Node{500, 128},
                            Node{1490, 128}, Node{1500, 128}, Node{11500, 128}));
}

TEST_F(MidiConversionTest, appendsAClosingTempoChangeOnlyWhenTheLastNoteComesAfterTheLastChange)
{
    SmfBuilder late(0, 96);
    late.track().tempo(0, 500000).tempo(96, 250000).noteOn(960, 0, 60, 1).end(960);
    ASSERT_NE(convert(late), nullptr);
    // 960 + 4 x 96 ticks: 1 248 ticks past the last change, at 250 ms a quarter, after 500 ms.
    ASSERT_EQ(ui.tempos.size(), 3u);
    // Four quarters after the last note: 960 + 384.
    EXPECT_EQ(ui.tempos[2].tick, 1344);
    // 500 ms up to tick 96, then 1248 / 96 = 13 quarters of 250 ms: 500 + 3250.
    EXPECT_EQ(ui.tempos[2].time, 3750);
    EXPECT_EQ(ui.tempos[2].quarterLength, 250);

    SmfBuilder early(0, 96);
    // The last change at tick 960 already lies beyond the note at tick 96, so no closing entry is
    // needed.
    early.track().tempo(0, 500000).noteOn(96, 0, 60, 1).tempo(960, 250000).end(960);
    auto display = convert(early);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(ui.tempos.size(), 2u);
    // The duration follows the note at 500 ms and not the later tempo change.
    EXPECT_EQ(display->duration, 10500);
}

TEST_F(MidiConversionTest, aFileOnChannelTenAloneGivesOnePatternWithTheChannelsRestingColour)
{
    // With colour left out, the colour envelopes show the channel's own resting colour instead of
    // the 0 they rest at when driven.
    ui.answer = {kTargetFlicker, kTargetContrast}; // colour is not a target
    auto display = convert(oneNoteFile(9, 36, 100, 96));
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->programCount(), 1u);
    const CProgram& p = display->program(0);
    EXPECT_EQ(p.name, "Channel 9");
    // Rows go by the order of the patterns, not by channel number, so channel 9 alone stands in
    // row 0.
    EXPECT_EQ(p.pattern->cells[0].row, 0);
    // Channel 9 rests at flicker 92 and red 183, where channel 0 under the same mapping rests at
    // 128 and 255.
    EXPECT_EQ(p.envelope(glimra::model::kFlicker).node(0).value, 128 - 36);
    EXPECT_EQ(p.envelope(glimra::model::kRed).node(0).value, 255 - 72);
    EXPECT_EQ(p.envelope(glimra::model::kGreen).node(0).value, 0);
}

TEST_F(MidiConversionTest, sixteenChannelsGiveThirteenPatternsAndTheHighestShareTheLast)
{
    SmfBuilder smf(1, 96);
    smf.track().tempo(0, 500000).end(0);
    // Tempo and notes are in separate tracks, so the tempo has to hold for the whole file and not
    // just for its own track.
    auto& notes = smf.track();
    for (int c = 0; c < 16; ++c)
        notes.noteOn(static_cast<std::uint32_t>(96 * (c + 1)), c, 60, 1); // channel c at (c + 1) x 500 ms
    notes.end(96 * 16);
    auto display = convert(smf);
    ASSERT_NE(display, nullptr);
    // One notice for the file, however many channels are over the limit.
    EXPECT_EQ(ui.messages,
              (std::vector<std::string>{"The MIDI File contains note data on more than 13 channels.\n"
                                        "Glimra can only display 13 patterns, so the data from the\n"
                                        "higher MIDI channels will be combined into one pattern"}));
    EXPECT_EQ(display->rows, 13);
    ASSERT_EQ(display->programCount(), 13u);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(display->program(i).name, "Channel " + std::to_string(i));
        // The last cell of the row is checked here, so the pattern reaches column 7 in its own
        // row.
        EXPECT_EQ(display->program(i).pattern->cells[7].row, i);
    }
    // The 13th pattern holds its own note (at 6 500 ms) and those of channels 13 to 15.
    std::vector<int> times;
    // Resting and return nodes hold 128 and the notes, pitch 60, hold 100, so dropping 128 leaves
    // the note times.
    for (const auto& n : display->program(12).envelope(glimra::model::kFlicker).nodes())
        if (n.value != 128)
            times.push_back(n.time);
    EXPECT_THAT(times, ElementsAre(6500, 7000, 7500, 8000));
    // Channel 11 has kept clear of the merged ones: two end nodes, one return and one note.
    EXPECT_EQ(display->program(11).envelope(glimra::model::kFlicker).nodeCount(), 4u);
}

TEST_F(MidiConversionTest, aNoteInItsFirstTenMillisecondsGetsNoReturnNodes)
{
    // A return node 10 ms before this note would lie at -5 ms, before the envelope begins, so it
    // is left out.
    auto display = convert(oneNoteFile(0, 127, 1, 1)); // 1 tick = 5 ms
    ASSERT_NE(display, nullptr);
    const CProgram& p = display->program(0);
    // Pitch 127 gives the shortest flicker, 1000 / (19 + 1) = 50. The end is 5 + 10000 ms.
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kFlicker)),
                ElementsAre(Node{0, 128}, Node{5, 50}, Node{10005, 128}));
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kRed)),
                ElementsAre(Node{0, 0}, Node{5, 255}, Node{10005, 0}));
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kBlue)),
                ElementsAre(Node{0, 0}, Node{5, 7}, Node{10005, 0}));
}

TEST_F(MidiConversionTest, aNoteEndTakesTheRestingValuesAndTheLaterOfTwoNotesAtOneTimeWins)
{
    // The default is turned round so that velocity, which differs between the two notes, shows in
    // the flicker.
    ui.answer = {kTargetContrast, kTargetFlicker};
    SmfBuilder smf(0, 96);
    smf.track()
        .tempo(0, 500000)
        .noteOn(96, 0, 40, 127)
        .noteOn(96, 0, 70, 20) // same tick, later in the file: this one sets the nodes
        .noteOff(192, 0, 70, 50)
        .end(192);
    auto display = convert(smf);
    ASSERT_NE(display, nullptr);
    const CProgram& p = display->program(0);
    // Velocity 20 drives the flicker: trunc(1000 / (20 x 19 / 127 + 1)) = 250.
    EXPECT_THAT(nodesOf(p.envelope(glimra::model::kFlicker)),
                ElementsAre(Node{0, 128}, Node{490, 128}, Node{500, 250}, Node{990, 128}, Node{1000, 128},
                            Node{11000, 128}));
    // Contrast takes the pitch as it is: 70 from the later note, where the earlier would leave 40.
    // The note off at 1000 ms brings 0, and its velocity of 50 is not used.
    EXPECT_THAT(
        nodesOf(p.envelope(glimra::model::kContrast)),
        ElementsAre(Node{0, 0}, Node{490, 0}, Node{500, 70}, Node{990, 0}, Node{1000, 0}, Node{11000, 0}));
    // Two nodes mean that no note touched the colour.
    EXPECT_EQ(p.envelope(glimra::model::kRed).nodeCount(), 2u);
}

TEST_F(MidiConversionTest, everyMappingDrivesItsEnvelopesFromPitchOrVelocity)
{
    // Note 60 at velocity 100 at 2 000 ms. Pitch 60 as colour is red 31, green 0, blue 255;
    // velocity 100 as colour is 0, 255, 223; as flicker pitch 60 gives 100 ms, velocity 100
    // gives 62 ms.
    const struct
    {
        MidiMapping mapping;
        int flicker; // node at 2 000, or -1 for none
        int red;     // -1: colour untouched
        int green;
        int blue;
        // Contrast takes the pitch or velocity number unchanged, 60 or 100 here.
        int contrast; // -1 for none
        int restingFlicker;
        // 255 is the resting red of channel 0 when colour is no target; as a target it rests at 0.
        int restingRed;
    } cases[] = {
        {{kTargetFlicker, kTargetColour}, 100, 0, 255, 223, -1, 128, 0},
        {{kTargetFlicker, kTargetContrast}, 100, -1, -1, -1, 100, 128, 255},
        {{kTargetColour, kTargetFlicker}, 62, 31, 0, 255, -1, 128, 0},
        {{kTargetColour, kTargetContrast}, -1, 31, 0, 255, 100, 128, 0},
        {{kTargetContrast, kTargetFlicker}, 62, -1, -1, -1, 60, 128, 255},
        {{kTargetContrast, kTargetColour}, -1, 0, 255, 223, 60, 128, 0},
        {{kTargetColour, kTargetColour}, -1, 31, 0, 255, -1, 128, 0}, // pitch wins a shared target
    };
    for (const auto& c : cases) {
        const std::string what = "pitch " + std::to_string(c.mapping.pitchTarget) + ", velocity " +
                                 std::to_string(c.mapping.velocityTarget);
        // The dialog's answer has to be in place before convert runs, since the mapping is read
        // during the conversion.
        ui.answer = c.mapping;
        auto display = convert(oneNoteFile(0, 60, 100, 384));
        ASSERT_NE(display, nullptr) << what;
        const CProgram& p = display->program(0);
        // Checks one envelope whole. A negative value means no note may have touched it, so just
        // the end nodes at 0 and 12000 remain; otherwise the return at 1990 and the note at 2000
        // must stand between them.
        const auto expect = [&](int index, int value, int resting) {
            const std::vector<Node> nodes = nodesOf(p.envelope(index));
            if (value < 0) {
                EXPECT_THAT(nodes, ElementsAre(Node{0, resting}, Node{12000, resting}))
                    << what << ", envelope " << index;
            } else {
                const int back = index == glimra::model::kFlicker ? 128 : 0;
                EXPECT_THAT(nodes, ElementsAre(Node{0, resting}, Node{1990, back}, Node{2000, value},
                                               Node{12000, resting}))
                    << what << ", envelope " << index;
            }
        };
        // Five envelopes are checked for each mapping, so a value that drives a wrong target is
        // found as well as one that is missing. For colour on both, the pitch values 31, 0, 255
        // must appear and flicker and contrast stay untouched.
        expect(glimra::model::kFlicker, c.flicker, c.restingFlicker);
        expect(glimra::model::kRed, c.red, c.restingRed);
        expect(glimra::model::kGreen, c.green, 0);
        expect(glimra::model::kBlue, c.blue, 0);
        expect(glimra::model::kContrast, c.contrast, 0);
    }
}

TEST(MidiConversion, namesTheProgramAfterTheFileLessItsLastFourCharacters)
{
    // Four characters go, whatever they are: "x.midi" keeps its dot, and "ab.c" has nothing left.
    // In the last row a and three euro signs are four characters but ten bytes, so the cut must
    // come before the change to one byte per character or count the same way.
    const std::pair<const char*, std::string> cases[] = {
        {"/music/song.mid", "song"},
        {"x.midi", "x."},
        {"/music/ab.c", ""},
        {"caf\xC3\xA9.mid", "caf\xE9"}, // UTF-8 name, Windows-1252 program name
        {"/m/\xC3\xA9"
         "a\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         "\xE9"}, // characters cut, not bytes
    };
    // The folder is not part of the name, and the result is compared as Windows-1252 bytes: the
    // two UTF-8 bytes of é become the single byte 0xE9.
    for (const auto& [path, name] : cases)
        EXPECT_EQ(programNameFromMidiPath(path), name) << path;
}
