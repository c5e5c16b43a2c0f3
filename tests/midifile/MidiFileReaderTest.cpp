/*
 * Checks how MidiFileReader turns the bytes of a MIDI file into handler calls, and how it refuses
 * bad input. SmfBuilder makes the bytes, sound or deliberately damaged, and EventLog writes each
 * call down as a line of text, so a test compares one list for order, ticks and values together.
 * Damaged files are made by patching single bytes of a valid one or by giving a track body whole.
 * The last tests go through readFile with real paths: a file, a missing file, a directory, a FIFO
 * and a device.
 */
#include "midifile/MidiFileReader.h"

#include "midifile/SmfBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using glimra::midifile::MidiFileReader;
using glimra::test::SmfBuilder;
using testing::ElementsAre;

namespace {

//! Writes every call down as a line of text.
class EventLog : public MidiFileReader::Handler
{
public:
    // Lines stand in the order of the calls, so comparing the list checks the order as well as the
    // values.
    std::vector<std::string> lines;

    void header(int format, int trackCount, std::uint16_t division) override
    {
        add("header %d %d %u", format, trackCount, unsigned{division});
    }
    void channelEvent(std::uint32_t tick, std::uint8_t status, std::uint8_t data1,
                      std::uint8_t data2) override
    {
        // Status is written in hex and data in decimal: note 60 at velocity 100 on channel 2 gives
        // "channel 92 60 100".
        add("%u channel %02X %u %u", tick, unsigned{status}, unsigned{data1}, unsigned{data2});
    }
    void tempo(std::uint32_t tick, std::uint32_t microsecondsPerQuarter) override
    {
        add("%u tempo %u", tick, microsecondsPerQuarter);
    }
    void other(std::uint32_t tick, std::uint8_t status, std::uint8_t type,
               std::span<const std::uint8_t> data) override
    {
        // Of the data only the length is kept; the span itself is not stored, so the log does not
        // depend on how long the reader keeps those bytes.
        add("%u other %02X %02X %zu", tick, unsigned{status}, unsigned{type}, data.size());
    }

private:
    template <class... Args> void add(const char* format, Args... args)
    {
        char line[96];
        // snprintf cuts at 95 characters; the formats used here stay far below that even with the
        // largest 32-bit numbers.
        std::snprintf(line, sizeof line, format, args...);
        lines.emplace_back(line);
    }
};

// Reads with a fresh reader and returns the log. The error text must be empty exactly when the
// read succeeds, so every test that comes through here checks that rule too.
std::vector<std::string> readAll(const std::string& bytes, bool expectOk = true)
{
    MidiFileReader reader;
    EventLog log;
    EXPECT_EQ(reader.read(bytes, log), expectOk) << reader.error();
    EXPECT_EQ(reader.error().empty(), expectOk);
    return log.lines;
}

} // namespace

TEST(MidiFileReader, deliversTheHeaderFirstThenEveryTrackInFileOrderWithAbsoluteTicks)
{
    SmfBuilder smf(1, 480);
    smf.track().tempo(0, 500000).text(0, "conductor", 0x03).tempo(960, 250000).end(960);
    // SmfBuilder does not count this chunk, so the header still announces 2 tracks. The reader has
    // to step over it by its length to find the second track.
    smf.chunk("XFIH", {1, 2, 3}); // a chunk of an unknown kind between the tracks
    // Ticks start again from 0 in this track. The bytes at tick 10 have no status and take 0x92
    // from the note before; the program change has one data byte, so its second is reported as 0.
    // End of Track produces no line in the log.
    smf.track()
        .noteOn(0, 2, 60, 100)
        .event(10, {62, 90})       // running status: another note on
        .event(20, {0xC2, 5})      // program change: one data byte
        .event(30, {0xB2, 7, 100}) // controller
        .event(40, {0xF0, 0x02, 0x43, 0xF7})
        .event(50, {0xF7, 0x01, 0x7F})
        .noteOff(100, 2, 60, 33)
        .end(120);

    EXPECT_THAT(readAll(smf.bytes()),
                ElementsAre("header 1 2 480", "0 tempo 500000", "0 other FF 03 9", "960 tempo 250000",
                            "0 channel 92 60 100", "10 channel 92 62 90", "20 channel C2 5 0",
                            "30 channel B2 7 100", "40 other F0 00 2", "50 other F7 00 1",
                            "100 channel 82 60 33"));
}

TEST(MidiFileReader, readsFormatsZeroAndTwoAndRefusesOthers)
{
    for (int format : {0, 2}) {
        SmfBuilder smf(format, 96);
        smf.track().noteOn(5, 0, 1, 2).end(5);
        EXPECT_THAT(readAll(smf.bytes()),
                    ElementsAre("header " + std::to_string(format) + " 1 96", "5 channel 90 1 2"));
    }
    // Format 3 is otherwise a complete file, so the format number alone makes the read fail.
    SmfBuilder three(3, 96);
    three.track().end(0);
    readAll(three.bytes(), false);
}

TEST(MidiFileReader, keepsRunningStatusAcrossMetaEventsAndIgnoresBytesAfterEndOfTrack)
{
    SmfBuilder smf(0, 96);
    // The bytes 61, 2 at tick 2 must still count as a note on although a lyric stands between. The
    // raw bytes after End of Track would be one more note at tick 3 if the reader went on.
    smf.track().noteOn(0, 0, 60, 1).text(1, "lyric", 0x05).event(2, {61, 2}).end(3).raw({0x00, 0x90, 1, 1});
    EXPECT_THAT(readAll(smf.bytes()),
                ElementsAre("header 0 1 96", "0 channel 90 60 1", "1 other FF 05 5", "2 channel 90 61 2"));
}

TEST(MidiFileReader, aTrackWithoutEndOfTrackEndsWithItsChunk)
{
    SmfBuilder smf(1, 96);
    smf.track().noteOn(7, 1, 60, 1);
    smf.track().noteOn(3, 2, 61, 1);
    EXPECT_THAT(readAll(smf.bytes()), ElementsAre("header 1 2 96", "7 channel 91 60 1", "3 channel 92 61 1"));
}

TEST(MidiFileReader, failsCleanlyOnDamagedData)
{
    // The patches below rely on this layout: header length in bytes 4 to 7, track count in 10 and
    // 11, the track's id from 14, its length in 18 to 21 and its 4 bytes from 22.
    const auto header = [](int division) {
        SmfBuilder smf(1, division);
        smf.track().end(0);
        return smf.bytes();
    };
    // A body given through chunk is not counted as a track, so the count is set to 1 by hand;
    // without it the header would announce none.
    const auto oneTrack = [](std::vector<std::uint8_t> body) {
        SmfBuilder smf(0, 96);
        smf.chunk("MTrk", std::move(body));
        return smf.trackCount(1).bytes();
    };
    // Eight of the longest delta times reach 2^31 - 8 ticks; eight more ticks go past 2^31 - 1.
    std::vector<std::uint8_t> farTrack;
    // Each delta time of FF FF FF 7F is 268435455 ticks, the most that four bytes hold; eight of
    // them make 2147483640.
    for (int i = 0; i < 8; ++i)
        farTrack.insert(farTrack.end(), {0xFF, 0xFF, 0xFF, 0x7F, 0x90, 1, 1});
    // Copied before farTrack gets its own last event. A delta of 8 then ends at 2147483648, one
    // too many, while 7 ends at 2147483647.
    std::vector<std::uint8_t> tooFarTrack = farTrack;
    tooFarTrack.insert(tooFarTrack.end(), {0x08, 0x90, 1, 1});
    farTrack.insert(farTrack.end(), {0x07, 0x90, 1, 1});
    const std::string valid = header(96);
    std::string shortHeader = valid;
    shortHeader[7] = 5; // header length 5
    std::string headerPastEnd = valid.substr(0, 14);
    headerPastEnd[7] = 100;
    std::string trackPastEnd = valid;
    trackPastEnd[21] = 9; // the track's 4 bytes claim 9
    std::string hugeTrackLength = valid;
    // The top byte of the length makes it 0xFF000004, which would wrap a 32-bit sum of position
    // and length.
    hugeTrackLength[18] = '\xFF';
    std::string missingTrack = valid;
    missingTrack[11] = 2; // two tracks announced, one present
    SmfBuilder unknownChunkPastEnd(1, 96);
    unknownChunkPastEnd.chunk("XXXX", {1, 2}).trackCount(1);
    std::string chunkPastEnd = unknownChunkPastEnd.bytes();
    chunkPastEnd[21] = 50;

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty data", ""},
        {"no MThd", "RIFF0000WAVEfmt 0000"},
        {"a header cut short", valid.substr(0, 10)},
        {"a header length below 6", shortHeader},
        {"a header length past the end", headerPastEnd},
        {"an SMPTE division", header(0xE728)},
        {"a division of 0", header(0)},
        {"a track length past the end", trackPastEnd},
        {"a track length near 4 GB", hugeTrackLength},
        {"an unknown chunk past the end", chunkPastEnd},
        {"fewer tracks than announced", missingTrack},
        {"a delta time past the chunk", oneTrack({0x81, 0x80})},
        {"a delta time of 5 bytes", oneTrack({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 1})},
        {"nothing after a delta time", oneTrack({0x00})},
        {"running status with no status before", oneTrack({0x00, 0x3C, 0x40})},
        {"a status byte where data belongs", oneTrack({0x00, 0x90, 0x3C, 0x80})},
        {"a channel event cut by the chunk", oneTrack({0x00, 0x90, 0x3C})},
        {"a meta event without a type", oneTrack({0x00, 0xFF})},
        {"a meta length past the chunk", oneTrack({0x00, 0xFF, 0x01, 0x05, 'a'})},
        {"a meta length of 5 bytes", oneTrack({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"a sysex length past the chunk", oneTrack({0x00, 0xF0, 0x7F, 0x01})},
        {"a sysex length past the chunk end", oneTrack({0x00, 0xF7, 0x81})},
        {"a short Set Tempo", oneTrack({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})},
        {"a system common status", oneTrack({0x00, 0xF2, 0x00, 0x00})},
        {"a real-time status", oneTrack({0x00, 0xF8})},
        {"a tick past 2^31 - 1", oneTrack(tooFarTrack)},
    };
    // A new reader for each case, so that an error text left from the case before cannot satisfy
    // the check.
    for (const auto& c : cases) {
        MidiFileReader reader;
        EventLog log;
        EXPECT_FALSE(reader.read(c.bytes, log)) << c.what;
        EXPECT_FALSE(reader.error().empty()) << c.what;
    }
    MidiFileReader reader;
    EventLog log;
    EXPECT_TRUE(reader.read(oneTrack(farTrack), log)) << "the last tick a signed 32-bit number holds";
    EXPECT_EQ(log.lines.back(), "2147483647 channel 90 1 1");
}

TEST(MidiFileReader, keepsWhatWasDeliveredBeforeAFault)
{
    SmfBuilder smf(0, 96);
    // The second note lacks its velocity. The first has been handed over by then, so a handler
    // must expect events from a file that fails later.
    smf.track().noteOn(1, 0, 60, 1).raw({0x00, 0x90, 0x3C});
    MidiFileReader reader;
    EventLog log;
    EXPECT_FALSE(reader.read(smf.bytes(), log));
    EXPECT_THAT(log.lines, ElementsAre("header 0 1 96", "1 channel 90 60 1"));
}

TEST(MidiFileReader, readsAFileByItsPathAndFailsForAMissingOne)
{
    SmfBuilder smf(0, 120);
    smf.track().tempo(0, 600000).end(0);
    const auto path = std::filesystem::temp_directory_path() / "glimra-midi-reader-test.mid";
    {
        // The block closes the stream, which writes the buffered bytes out before the file is
        // read.
        std::ofstream out(path, std::ios::binary);
        out << smf.bytes();
    }
    MidiFileReader reader;
    EventLog log;
    EXPECT_TRUE(reader.readFile(path, log)) << reader.error();
    EXPECT_THAT(log.lines, ElementsAre("header 0 1 120", "0 tempo 600000"));
    // With the file gone, the same path serves as the missing one below.
    std::filesystem::remove(path);

    EventLog none;
    EXPECT_FALSE(reader.readFile(path, none));
    EXPECT_FALSE(reader.error().empty());
    EXPECT_TRUE(none.lines.empty());
    EXPECT_FALSE(reader.readFile(path.parent_path(), none));
}

TEST(MidiFileReader, refusesAFifoAndADeviceBeforeReadingAByte)
{
    const auto fifo =
        std::filesystem::temp_directory_path() / ("glimra-midi-fifo-" + std::to_string(::getpid()));
    // mkfifo fails on a name that exists, so a leftover from an earlier process with this id goes
    // first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Neither waits for a writer nor reads the endless zeros.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero")}) {
        MidiFileReader reader;
        EventLog log;
        EXPECT_FALSE(reader.readFile(path, log)) << path;
        // The text shows that the refusal came at opening and not from a parse of what was read.
        EXPECT_NE(reader.error().find("cannot open"), std::string::npos) << reader.error();
    }
    std::filesystem::remove(fifo);
}
