#include "sound/FluidMidiPlayer.h"

#include "MidiTestSupport.h"
#include "OggTestFile.h"
#include "messages/MessageTable.h"
#include "model/InstallFolder.h"
#include "sound/FakeAudioOutput.h"
#include "sound/MidiSynthSource.h"
#include "sound/MidiTempoMap.h"
#include "sound/PortAudioOutput.h"
#include "sound/VolumeService.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMRA_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLIMRA_LEAK_CHECKED 1
#endif
#ifdef GLIMRA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

using namespace glimra;
using glimra::sound::FakeAudioOutput;
using glimra::sound::FluidMidiPlayer;
using glimra::sound::kMidiNotifyAborted;
using glimra::sound::kMidiNotifyFailure;
using glimra::sound::kMidiNotifySuccessful;
using glimra::sound::kMidiNotifySuperseded;
using glimra::sound::MidiNotice;
using glimra::sound::VolumeService;
using glimra::test::FakeMidiHost;
using glimra::test::rms;
using glimra::test::SmfBuilder;
using glimra::test::TempFolder;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int kChannels = 2;
constexpr std::size_t kBuffer = FluidMidiPlayer::kFramesPerBuffer;

// Middle C held for 2 s from the start, at 120 bpm and 96 ticks per quarter.
std::string longNote()
{
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 60, 100).noteOff(384, 0, 60).end(384);
    return smf.bytes();
}

// A piece of 250 ms: one short note.
std::string shortPiece()
{
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 72, 100).noteOff(48, 0, 72).end(48);
    return smf.bytes();
}

// Silent for 1 s, a note from 1 s to 3 s, silent again until 5 s, then a short note.
std::string noteBetweenSilences()
{
    SmfBuilder smf(0, 96);
    smf.track()
        .noteOn(192, 0, 67, 110)
        .noteOff(576, 0, 67)
        .noteOn(960, 0, 72, 100)
        .noteOff(1008, 0, 72)
        .end(1008);
    return smf.bytes();
}

// Three tempos (see MidiTempoMapTest): tick 2348 is the tick playing at 12 345 ms. A note
// sounds from 0 to 1 s; another starts exactly at tick 2348, after a controller one tick
// earlier.
std::string tempoChangesWithNoteAt2348()
{
    SmfBuilder smf(1, 96);
    smf.track().tempo(0, 500000).tempo(960, 400000).tempo(1920, 750000).end(1920);
    smf.track()
        .noteOn(0, 0, 60, 100)
        .noteOff(192, 0, 60)
        .event(2347, {0xB0, 7, 120})
        .noteOn(2348, 0, 64, 110)
        .noteOff(2600, 0, 64)
        .end(2700);
    return smf.bytes();
}

class FluidMidiPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (test::systemSoundFont().empty())
            GTEST_SKIP() << "no General MIDI SoundFont installed (timgm6mb-soundfont)";
        player.initialize();
    }

    std::string midiFile(const std::string& name, const std::string& bytes)
    {
        test::writeFile(folder / name, bytes);
        return (folder / name).string();
    }

    //! Pulls n buffers and returns how loud they were (both channels).
    double pullLoudness(int n)
    {
        output.clearRendered();
        output.pull(n);
        const auto& r = output.rendered();
        return rms(r, kChannels, 0, 0, r.size() / kChannels) + rms(r, kChannels, 1, 0, r.size() / kChannels);
    }

    //! Pulls n buffers and returns the largest sample in them.
    int pullPeak(int n)
    {
        output.clearRendered();
        output.pull(n);
        int peak = 0;
        for (const std::int16_t s : output.rendered())
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    }

    //! Plays until the piece has ended (at most `seconds` of sound).
    bool playToTheEnd(int seconds = 6)
    {
        const int buffers = seconds * FluidMidiPlayer::kSampleRate / static_cast<int>(kBuffer);
        for (int i = 0; i < buffers && !player.synth().hasEnded(); ++i)
            output.pull(1);
        return player.synth().hasEnded();
    }

    TempFolder folder;
    FakeAudioOutput output;
    VolumeService volume;
    FakeMidiHost host;
    FluidMidiPlayer player{output, &volume, host, [] { return test::systemSoundFont(); }};
};

} // namespace

TEST_F(FluidMidiPlayerTest, notesSoundAtTheMidiVolumeInTheirOwnStream)
{
    ASSERT_TRUE(player.prepare(midiFile("a.mid", longNote())));
    EXPECT_THAT(output.calls(), ElementsAre("initialize", "open 44100 2 512"));
    EXPECT_THAT(host.messages, IsEmpty());
    ASSERT_TRUE(player.start());
    EXPECT_GT(pullLoudness(20), 500.0);

    volume.setValue(VolumeService::Line::Midi, 0);
    EXPECT_EQ(pullLoudness(5), 0.0);
    volume.setValue(VolumeService::Line::Midi, VolumeService::kMaximum / 4);
    EXPECT_GT(pullLoudness(5), 100.0);
}

TEST_F(FluidMidiPlayerTest, pauseStopsTheStreamAndEveryNoteAndResumeDoesNotStrikeThemAgain)
{
    ASSERT_TRUE(player.prepare(midiFile("a.mid", longNote())));
    ASSERT_TRUE(player.start());
    output.pull(40); // about 460 ms into the 2 s note
    ASSERT_GT(player.synth().activeVoices(), 0);

    ASSERT_TRUE(player.pause());
    EXPECT_FALSE(output.isRunning());
    EXPECT_EQ(player.synth().activeVoices(), 0);
    EXPECT_EQ(output.pull(1), 0);

    // The note began before 460 ms and is not struck again: nothing sounds until 2 s but
    // the last trace of the reverberation, far below hearing (-66 dB).
    ASSERT_TRUE(player.resumeAt(460));
    EXPECT_TRUE(output.isRunning());
    EXPECT_LE(pullPeak(20), 16);
}

TEST_F(FluidMidiPlayerTest, theNoteThatWasSoundingIsNotHeardAgainAfterStopOrAJump)
{
    ASSERT_TRUE(player.prepare(midiFile("b.mid", noteBetweenSilences())));
    struct Case
    {
        const char* name;
        std::function<bool()> then; // leaves the piece playing where it is silent
    };
    const Case cases[] = {
        {"stop, then play from the start", [&] { return player.stop() && player.start(); }},
        {"a jump while playing", [&] { return player.resumeAt(3500); }},
        {"pause, then resume elsewhere", [&] { return player.pause() && player.resumeAt(3500); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(player.stop());
        ASSERT_TRUE(player.start());
        output.pull(130); // 1.5 s: half a second into the note
        ASSERT_GT(player.synth().activeVoices(), 0) << c.name;
        ASSERT_TRUE(c.then()) << c.name;
        // Nothing of the note, nor of its reverberation, in the next 460 ms.
        EXPECT_LE(pullPeak(40), 16) << c.name;
    }
}

TEST_F(FluidMidiPlayerTest, resumingAt12345MsPlaysOnFromTheTickOfThatTime)
{
    const std::string path = midiFile("tempo.mid", tempoChangesWithNoteAt2348());
    ASSERT_TRUE(player.prepare(path));
    ASSERT_TRUE(player.start());
    output.pull(10);
    ASSERT_TRUE(player.pause());

    ASSERT_TRUE(player.resumeAt(12345));
    EXPECT_EQ(player.synth().positionTick(), 2348u);
    EXPECT_EQ(player.synth().frame(), 12345u * 441 / 10);
    // Events in time order: note on, note off, controller (2347), note on (2348), note off.
    EXPECT_EQ(player.synth().nextEvent(), 3u);
    // The note at tick 2348 sounds at once.
    EXPECT_GT(pullLoudness(4), 500.0);

    // Beyond the end of the piece there is nothing to seek to: the file stays open, silent.
    output.clearCalls();
    EXPECT_FALSE(player.resumeAt(60000));
    EXPECT_TRUE(player.isOpen());
    EXPECT_FALSE(output.isRunning());
    EXPECT_THAT(output.calls(), ElementsAre("abort"));
}

TEST_F(FluidMidiPlayerTest, eachPlayEndedByAnotherCallIsReportedAbortedOrSuperseded)
{
    ASSERT_TRUE(player.prepare(midiFile("a.mid", longNote())));
    struct Case
    {
        const char* name;
        std::function<void()> then;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"pause", [&] { player.pause(); }, kMidiNotifyAborted},
        {"seek", [&] { player.resumeAt(100); }, kMidiNotifyAborted},
        {"stop", [&] { player.stop(); }, kMidiNotifyAborted},
        {"new play", [&] { player.start(); }, kMidiNotifySuperseded},
    };
    for (const Case& c : cases) {
        player.stop();
        host.takeNotices();
        ASSERT_TRUE(player.start());
        const std::uint64_t play = player.currentPlay();
        c.then();
        const std::vector<MidiNotice> notices = host.takeNotices();
        ASSERT_EQ(notices.size(), 1u) << c.name;
        EXPECT_EQ(notices[0].flags, c.flags) << c.name;
        EXPECT_EQ(notices[0].play, play) << c.name;
    }
    // A pause with no play outstanding reports nothing.
    player.stop();
    host.takeNotices();
    player.pause();
    EXPECT_THAT(host.takeNotices(), IsEmpty());
}

TEST_F(FluidMidiPlayerTest, theEndOfThePieceIsNoticedAndStopsTheDeviceForReopening)
{
    const std::string path = midiFile("short.mid", shortPiece());
    ASSERT_TRUE(player.prepare(path));
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(playToTheEnd());
    const auto notice = host.waitForNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->flags, kMidiNotifySuccessful);
    EXPECT_EQ(notice->play, player.currentPlay());

    // While the program is paused or stopped the notice changes nothing.
    EXPECT_FALSE(player.handleNotice(*notice, false));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(player.rememberedName(), path);

    output.clearCalls();
    EXPECT_TRUE(player.handleNotice(*notice, true));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(output.isRunning());
    EXPECT_EQ(player.rememberedName(), FluidMidiPlayer::kNotifiedMarker);
    EXPECT_THAT(output.calls(), ElementsAre("abort"));

    // Stop and start play the piece again from the beginning.
    ASSERT_TRUE(player.stop());
    ASSERT_TRUE(player.start());
    EXPECT_EQ(player.synth().frame(), 0u);
    EXPECT_GT(pullLoudness(10), 500.0);

    // The marker differs from the name: the next preparation opens the file afresh.
    output.clearCalls();
    ASSERT_TRUE(player.prepare(path));
    EXPECT_THAT(output.calls(), ElementsAre("close", "open 44100 2 512"));
    EXPECT_EQ(player.rememberedName(), path);
}

TEST_F(FluidMidiPlayerTest, noticesThatReportNoSuccessfulEndOfWhatPlaysNowChangeNothing)
{
    ASSERT_TRUE(player.prepare(midiFile("a.mid", longNote())));
    ASSERT_TRUE(player.start());
    const std::uint64_t play = player.currentPlay();
    for (const std::uint32_t flags :
         {0u, std::uint32_t{kMidiNotifyAborted}, std::uint32_t{kMidiNotifyFailure},
          std::uint32_t{kMidiNotifySuperseded}, kMidiNotifySuccessful | kMidiNotifyAborted,
          kMidiNotifySuccessful | kMidiNotifyFailure}) {
        EXPECT_FALSE(player.handleNotice({flags, play}, true)) << "flags " << flags;
        EXPECT_TRUE(player.isPlaying());
    }
    // The end of a play that a seek has since replaced.
    ASSERT_TRUE(player.resumeAt(500));
    EXPECT_FALSE(player.handleNotice({kMidiNotifySuccessful, play}, true));
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NE(player.rememberedName(), FluidMidiPlayer::kNotifiedMarker);
}

TEST_F(FluidMidiPlayerTest, aFileThatCannotBePlayedIsReportedByItsFullPathAndTriedAgainNextTime)
{
    const std::string missing = (folder / "missing.mid").string();
    EXPECT_FALSE(player.prepare(missing));
    EXPECT_FALSE(player.prepare(missing));
    const std::string damaged = midiFile("damaged.mid", "MThd but not really");
    EXPECT_FALSE(player.prepare(damaged));
    EXPECT_THAT(host.messages,
                ElementsAre("Failed to open MIDI file " + missing, "Failed to open MIDI file " + missing,
                            "Failed to open MIDI file " + damaged));
    EXPECT_FALSE(player.isOpen());
    EXPECT_TRUE(player.start()); // nothing open: nothing to do

    host.messages.clear();
    output.failOpen = "Device unavailable";
    const std::string good = midiFile("a.mid", longNote());
    EXPECT_FALSE(player.prepare(good));
    EXPECT_THAT(host.messages, ElementsAre("Failed to open MIDI file " + good));
    EXPECT_TRUE(player.rememberedName().empty());
}

TEST_F(FluidMidiPlayerTest, aPlayThatCannotStartClosesTheDeviceAndTheNextPreparationReopensIt)
{
    const std::string path = midiFile("a.mid", longNote());
    ASSERT_TRUE(player.prepare(path));
    output.failStart = "Device unavailable";
    EXPECT_FALSE(player.start());
    EXPECT_FALSE(player.isOpen());
    EXPECT_TRUE(player.stop()); // nothing open any more

    output.failStart.clear();
    output.clearCalls();
    ASSERT_TRUE(player.prepare(path));
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 512"));
    EXPECT_TRUE(player.start());
}

TEST_F(FluidMidiPlayerTest, aBareNameIsFoundInTheInstallationFolder)
{
    test::writeFile(folder / "presets.dat", "");
    midiFile("tune.mid", longNote());
    model::setExecutableFolder(folder.path());
    const bool prepared = player.prepare("tune.mid");
    std::error_code ec;
    model::setExecutableFolder(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path());
    EXPECT_TRUE(prepared);
    EXPECT_THAT(host.messages, IsEmpty());
    EXPECT_TRUE(player.isOpen());
}

TEST(FluidMidiPlayer, withoutASoundFontTheUserIsToldOnceHowToGetOneAndMidiStaysSilent)
{
    TempFolder folder;
    test::writeFile(folder / "a.mid", longNote());
    test::writeFile(folder / "broken.sf2", "not a SoundFont");
    struct Case
    {
        std::filesystem::path soundFont;
        std::string message;
    };
    const Case cases[] = {
        {{},
         "MIDI music cannot be played because no General MIDI SoundFont was found.\n"
         "Install one with: sudo apt-get install timgm6mb-soundfont"},
        {folder / "broken.sf2",
         "MIDI music cannot be played because the SoundFont " + (folder / "broken.sf2").string() +
             " could not be loaded.\nInstall another with: sudo apt-get install timgm6mb-soundfont"},
    };
    for (const Case& c : cases) {
        FakeAudioOutput output;
        FakeMidiHost host;
        FluidMidiPlayer player(output, nullptr, host, [&] { return c.soundFont; });
        player.initialize();
        // The light show and the wave sound must go on: preparing succeeds.
        EXPECT_TRUE(player.prepare((folder / "a.mid").string()));
        EXPECT_TRUE(player.prepare((folder / "b.mid").string()));
        EXPECT_TRUE(player.start());
        EXPECT_TRUE(player.pause());
        EXPECT_TRUE(player.resumeAt(1000));
        EXPECT_TRUE(player.stop());
        EXPECT_THAT(host.messages, ElementsAre(c.message));
        EXPECT_THAT(output.calls(), ElementsAre("initialize"));
    }
    EXPECT_EQ(messages::messageText({report::Cause::NoSoundFont, {}}),
              "MIDI music cannot be played because no General MIDI SoundFont was found.\n"
              "Install one with: sudo apt-get install timgm6mb-soundfont");
}

TEST(FluidMidiPlayer, playsAPieceToItsEndOnTheDefaultDeviceAndPostsTheSuccessfulNotice)
{
    if (test::systemSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont installed (timgm6mb-soundfont)";
    TempFolder folder;
    test::writeFile(folder / "short.mid", shortPiece());
    sound::PortAudioOutput output;
    FakeMidiHost host;
    FluidMidiPlayer player(output, nullptr, host, [] { return test::systemSoundFont(); });
    {
#ifdef GLIMRA_LEAK_CHECKED
        // The audio library's plugins keep memory they never free; that is theirs.
        __lsan::ScopedDisabler notOurs;
#endif
        player.initialize();
    }
    if (!player.prepare((folder / "short.mid").string()))
        GTEST_SKIP() << "no audio device: " << testing::PrintToString(host.messages);
    ASSERT_TRUE(player.start());
    const auto notice = host.waitForNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->flags, kMidiNotifySuccessful);
    EXPECT_TRUE(player.handleNotice(*notice, true));
    EXPECT_EQ(player.rememberedName(), FluidMidiPlayer::kNotifiedMarker);
}

// The synthesizer opens its SoundFont itself: only a regular file is ever handed to it, so a
// FIFO or a folder with a SoundFont's name cannot make it wait or fail.
TEST(SoundFontSearch, takesOnlyRegularFilesFromTheInstallationFolder)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "glimra-sf2-search";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "a.sf2");
    ASSERT_EQ(::mkfifo((folder / "default.sf2").c_str(), 0600), 0);
    EXPECT_NE(sound::MidiSynthSource::findSoundFont(folder).parent_path(), folder);
    std::ofstream(folder / "b.sf2") << "RIFF";
    EXPECT_EQ(sound::MidiSynthSource::findSoundFont(folder), folder / "b.sf2");
    std::filesystem::remove_all(folder);
}
