/*
 * Checks what a record keeps of a MIDI file and how it dates tempo changes. Most tests build a
 * file in memory, pass its bytes to readBytes and compare the result, flattened to rows of
 * integers, with literal rows; one calls the tempo handler directly, with no file. Each tempo's
 * time builds on the change before it, so order and division decide the expected times.
 */
#include "midiimport/MidiReadRecord.h"

#include "midifile/SmfBuilder.h"

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using glimra::midiimport::MidiNoteEvent;
using glimra::midiimport::MidiReadRecord;
using glimra::midiimport::MidiTempoChange;
using glimra::test::SmfBuilder;

namespace {

using TempoRow = std::tuple<int, int, int>;     // tick, time, quarter length
using NoteRow = std::tuple<int, int, int, int>; // tick, channel, note, velocity

std::vector<TempoRow> temposOf(const MidiReadRecord& record)
{
    std::vector<TempoRow> rows;
    for (const MidiTempoChange& t : record.tempos)
        rows.emplace_back(t.tick, t.time, t.quarterLength);
    return rows;
}

std::vector<NoteRow> notesOf(const MidiReadRecord& record)
{
    std::vector<NoteRow> rows;
    for (const MidiNoteEvent& n : record.notes) {
        // Checked here so that each test comparing notes also proves that reading leaves their
        // times at 0.
        EXPECT_EQ(n.time, 0) << "note times are the conversion's";
        rows.emplace_back(n.tick, n.channel, n.note, n.velocity);
    }
    return rows;
}

} // namespace

TEST(MidiReadRecord, chainsTempoChangesFromTheFilesDivision)
{
    SmfBuilder smf(1, 480);
    smf.track().tempo(0, 500000).tempo(960, 250000).tempo(1920, 999999).end(1920);
    MidiReadRecord record;
    ASSERT_TRUE(record.readBytes(smf.bytes())) << record.error();
    EXPECT_EQ(record.division, 480);
    // 960 ticks at 250 ms a quarter of 480 ticks add 500 ms; 999 999 us truncate to 999 ms.
    EXPECT_EQ(temposOf(record), (std::vector<TempoRow>{{0, 0, 500}, {960, 1000, 250}, {1920, 1500, 999}}));
}

TEST(MidiReadRecord, timesTempoChangesWithDivision96UntilAHeaderArrives)
{
    MidiReadRecord record;
    record.tempo(192, 400000);
    record.tempo(288, 500000);
    // 192 ticks of 96 at the default 500 ms, then 96 ticks at 400 ms.
    EXPECT_EQ(temposOf(record), (std::vector<TempoRow>{{192, 1000, 400}, {288, 1400, 500}}));
}

// The note-off arrives with velocity 99 but is kept with 0, like a note-on of velocity 0, so both
// kinds of end look the same. The controller, program change, pitch bend and marker leave no row.
TEST(MidiReadRecord, keepsNoteOnsAndOffsOnlyWithVelocityZeroForEveryEnd)
{
    SmfBuilder smf(0, 96);
    smf.track()
        .noteOn(0, 9, 36, 127)
        .event(5, {0xB9, 7, 100}) // controller
        .event(6, {0xC9, 3})      // program change
        .event(7, {0xE9, 0, 64})  // pitch bend
        .text(8, "marker", 0x06)
        .noteOn(10, 9, 36, 0)
        .noteOff(20, 15, 127, 99)
        .end(20);
    MidiReadRecord record;
    ASSERT_TRUE(record.readBytes(smf.bytes()));
    EXPECT_EQ(notesOf(record), (std::vector<NoteRow>{{0, 9, 36, 127}, {10, 9, 36, 0}, {20, 15, 127, 0}}));
    EXPECT_TRUE(record.tempos.empty());
}

TEST(MidiReadRecord, startsEveryReadAfreshAndKeepsWhatCameBeforeAFailure)
{
    SmfBuilder first(0, 240);
    first.track().tempo(0, 500000).noteOn(1, 0, 60, 1).end(1);
    MidiReadRecord record;
    ASSERT_TRUE(record.readBytes(first.bytes()));

    SmfBuilder damaged(0, 48);
    // After the delta time 0x00, 0x3C has no status bit, so running status makes it note 60 of
    // another note-on; 0x80 is a status byte where the velocity belongs. The note at tick 3 was
    // already complete.
    damaged.track().noteOn(3, 1, 61, 2).raw({0x00, 0x3C, 0x80});
    EXPECT_FALSE(record.readBytes(damaged.bytes()));
    EXPECT_FALSE(record.readOk());
    EXPECT_FALSE(record.error().empty());
    EXPECT_EQ(record.division, 48);
    EXPECT_TRUE(record.tempos.empty());
    EXPECT_EQ(notesOf(record), (std::vector<NoteRow>{{3, 1, 61, 2}}));

    // The record still holds division 48 and a note here, so this shows the reset happens even
    // when the file cannot be opened.
    EXPECT_FALSE(record.readFile("/nonexistent/glimra/song.mid"));
    EXPECT_EQ(record.division, 96);
    EXPECT_TRUE(record.notes.empty());
}

TEST(MidiReadRecord, putsTempoChangesFromSeveralTracksInTimeOrderBeforeChaining)
{
    // Changes spread over two tracks arrive out of time order. Chained as read, the change at
    // tick 96 would count a wrapped difference of nearly 2^32 ticks.
    SmfBuilder smf(1, 96);
    smf.track().tempo(0, 500000).tempo(192, 1000000).end(192);
    // Both tracks change tempo at tick 192. No ticks lie between the two, so they share 500 + 250
    // = 750 ms, and the first track's change stays ahead of the second's.
    smf.track().tempo(96, 250000).tempo(192, 2000000).end(192);
    MidiReadRecord record;
    ASSERT_TRUE(record.readBytes(smf.bytes()));
    EXPECT_EQ(temposOf(record),
              (std::vector<TempoRow>{{0, 0, 500}, {96, 500, 250}, {192, 750, 1000}, {192, 750, 2000}}));
}
