/*
 * Drives sound control through fake audio, MIDI, window and light-show objects, and checks the
 * calls they record, the messages shown and the samples rendered. The fixture wires one control to
 * these fakes. A test typically installs a program with init, sets file names or failures, then
 * prepares, starts, pauses, resumes or stops the sound. The call lists accumulate within a test,
 * so an expectation later in a test covers what came before it as well, unless the list was
 * cleared. Music is checked by ear, so to speak: files whose pitch encodes the second let a test
 * tell from the samples where playback began.
 */
#include "sound/SoundControl.h"

#include "OggTestFile.h"
#include "SoundTestDoubles.h"
#include "model/InstallFolder.h"
#include "sound/FakeAudioOutput.h"
#include "sound/VolumeService.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>

using namespace glimra;
using glimra::sound::BinauralGenerator;
using glimra::sound::FakeAudioOutput;
using glimra::sound::SoundControl;
using glimra::sound::VolumeService;
using glimra::test::FakeLightShow;
using glimra::test::FakeSoundHost;
using glimra::test::programWithPeriods;
using glimra::test::RecordingMidiPlayer;
using glimra::test::TempFolder;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr std::int32_t kBinaural = model::kSoundBinaural;
constexpr std::int32_t kOgg = model::kSoundOgg;
constexpr std::int32_t kWave = model::kSoundWave;
constexpr std::int32_t kMidi = model::kSoundMidi;

// In the recorded output calls, the numbers after "open" are the sample rate, the channel count
// and the frames in one buffer. The tone uses buffers of 512 frames and music uses 2048, so the
// list also tells which source holds the stream.
class SoundControlTest : public testing::Test
{
protected:
    // Each buffer is pulled once the music is decoded that far ahead, as a device would find it.
    SoundControlTest()
    {
        output.waitForSource = [this](std::size_t frames) { control.ogg().waitUntilDecodedAhead(frames); };
    }

    //! Installs a program, each of its patterns at the flicker period it starts with, and
    //! runs InitSound as the view does when it is created.
    void init(std::unique_ptr<model::CDisplay> program)
    {
        // The control receives a plain pointer, so the fixture keeps the program alive in display.
        // The light show is filled from the program before the control can ask it for a flicker
        // period.
        display = std::move(program);
        show.showPeriodsOf(*display);
        control.setDisplay(display.get());
        control.setLightShow(&show);
        control.InitSound();
        // Drops the calls made by InitSound, so tests list only what they cause themselves. The
        // host's messages are kept, which lets a test see a failure reported during
        // initialisation; a test that calls init repeatedly must clear them itself if it expects a
        // fresh list.
        output.clearCalls();
        midi.calls.clear();
    }

    // The control is constructed with references to the fakes, so output, volume, midi and host
    // must stay declared above it.
    FakeAudioOutput output;
    VolumeService volume;
    RecordingMidiPlayer midi;
    FakeSoundHost host;
    FakeLightShow show;
    SoundControl control{output, volume, midi, host};
    std::unique_ptr<model::CDisplay> display;
};

// Ogg files whose tone tells the second it was recorded in: second k sounds at
// 100 * (k + 1) Hz, so the upward zero crossings over one second count the second.
constexpr long kMarkRate = 8000;

void writeSecondsMarkedFile(const std::filesystem::path& path, int seconds)
{
    // The phase is accumulated frame by frame, not computed from the frame number, so the wave
    // stays continuous where the pitch changes and no stray zero crossing appears there. Frame
    // 16000 gives 16000 / 8000 + 1 = 3, hence 300 Hz for second 2. Starting last at the largest
    // size_t makes frame 0 count as new, and the comparison keeps a repeated call for one frame
    // from advancing the phase twice.
    test::writeOggFile(path, 1, kMarkRate, static_cast<std::size_t>(seconds) * kMarkRate,
                       [phase = 0.0, last = std::size_t(-1)](std::size_t f, int) mutable {
                           if (f != last) {
                               last = f;
                               phase += 2.0 * std::numbers::pi * 100.0 *
                                        static_cast<double>(f / kMarkRate + 1) / kMarkRate;
                           }
                           return static_cast<float>(0.5 * std::sin(phase));
                       });
}

// Counts the steps from a negative sample to one that is zero or above, for neighbouring pairs
// inside [from, to). The range is not checked against the vector, so the caller must have rendered
// at least `to` samples.
int upwardCrossings(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0)
            ++n;
    }
    return n;
}

//! The second of the marked file heard in the first second of `samples`.
int secondHeard(const std::vector<std::int16_t>& samples)
{
    // Adding 50 before the division rounds to the nearest hundred, which absorbs a few crossings
    // lost or gained at the edges or through lossy coding: 1298 crossings give 1348 / 100 - 1 =
    // 12. Silence gives -1. The samples must be mono and number at least 8000, which is why
    // callers pull four buffers of 2048 frames (8192).
    return (upwardCrossings(samples, 0, kMarkRate) + 50) / 100 - 1;
}

} // namespace

TEST_F(SoundControlTest, initBuildsMiddleCAndOpensVolumesBeforeTheLibraryThenMidi)
{
    // Set up by hand instead of through init, because init clears the very "initialize" calls that
    // are checked here.
    display = programWithPeriods({200}, kBinaural, 0);
    control.setDisplay(display.get());
    EXPECT_TRUE(control.InitSound());
    EXPECT_THAT(output.calls(), ElementsAre("initialize"));
    EXPECT_THAT(midi.calls, ElementsAre("initialize"));
    EXPECT_TRUE(volume.isAvailable());
    EXPECT_TRUE(control.binaural().isBuiltFor(0, 0));
    EXPECT_EQ(control.binaural().oscillator(0).length(), 843);
    EXPECT_EQ(control.binaural().currentPair(), -1);
    // The fake adds one at beginWait and takes one away at endWait, so zero means that the calls
    // balance.
    EXPECT_EQ(host.waits, 0);
    EXPECT_THAT(host.messages, IsEmpty());
}

TEST_F(SoundControlTest, withoutTheLibrarySoundStaysUnavailableButMidiStillPlays)
{
    // Must be set before init, since InitSound is what initialises the library.
    output.failInitialize = "Host error";
    init(programWithPeriods({200}, kBinaural | kMidi, 0));
    EXPECT_FALSE(control.isAvailable());
    EXPECT_THAT(host.messages, ElementsAre("Failed to initialise sound:\nHost error"));

    EXPECT_FALSE(control.StartSound()) << "the binaural tone needs the library";
    EXPECT_THAT(host.messages, ElementsAre("Failed to initialise sound:\nHost error")) << "quietly";
    EXPECT_THAT(midi.calls, IsEmpty());

    // With the binaural bit gone nothing needs the library any more, so MIDI can start. The
    // recorded "prepare " ends in a blank because the program names no MIDI file.
    display->soundOptions = kMidi;
    control.programChanged();
    EXPECT_TRUE(control.StartSound());
    EXPECT_THAT(midi.calls, ElementsAre("prepare ", "start"));
}

TEST_F(SoundControlTest, withNoAudioDeviceEveryStartReportsTheFailureAndKeepsMidiSilent)
{
    init(programWithPeriods({200}, kBinaural | kMidi, 0));
    // Set after init, so the library itself initialises and the failure appears when the stream is
    // opened. MIDI is never asked to prepare, which shows that the wave side is prepared first and
    // that its failure ends the preparation.
    output.failOpen = "Device unavailable";
    EXPECT_FALSE(control.PrepareSound());
    EXPECT_FALSE(control.isPrepared());
    EXPECT_THAT(host.messages, ElementsAre("Failed to initialise sound:\nDevice unavailable"));

    EXPECT_FALSE(control.StartSound()); // retries the preparation
    EXPECT_THAT(host.messages, ElementsAre("Failed to initialise sound:\nDevice unavailable",
                                           "Failed to initialise sound:\nDevice unavailable"));
    EXPECT_FALSE(control.PauseSound());
    EXPECT_FALSE(control.ResumeSound());
    EXPECT_FALSE(control.StopSound());
    EXPECT_THAT(midi.calls, IsEmpty()) << "a failed wave output keeps MIDI from playing";
    EXPECT_FALSE(host.following);
}

TEST_F(SoundControlTest, optionsThatCannotPlayFailWithoutAMessage)
{
    struct Case
    {
        const char* what;
        std::int32_t options;
        std::int32_t soundPattern;
    };
    // The program has two patterns, with indices 0 and 1, so sound pattern 2 is the first index
    // past the list. Several cases add MIDI to show that it does not start in place of a wave
    // source that cannot play.
    const Case cases[] = {
        {"binaural without a sound pattern", kBinaural | kMidi, -1},
        {"binaural with a sound pattern past the list", kBinaural, 2},
        {"a wave file alone", kWave, 0},
        {"a wave file with MIDI", kWave | kMidi, 0},
        {"Ogg without a file name", kOgg | kMidi, 0},
    };
    for (const Case& c : cases) {
        init(programWithPeriods({200, 300}, c.options, c.soundPattern));
        EXPECT_FALSE(control.PrepareSound()) << c.what;
        EXPECT_FALSE(control.StartSound()) << c.what;
        EXPECT_THAT(host.messages, IsEmpty()) << c.what;
        EXPECT_THAT(midi.calls, IsEmpty()) << c.what << ": plays silently, MIDI included";
        EXPECT_FALSE(output.isRunning()) << c.what;
    }
}

TEST_F(SoundControlTest, theBinauralBeatWinsOverOggAndWaveAndMidiFollowsIt)
{
    // All the options are set at once to fix their precedence. The Ogg name refers to no real
    // file, so choosing music by mistake would show up as a message and a failed start. Sound
    // pattern 1 selects the second period, 700 ms.
    init(programWithPeriods({200, 700}, kBinaural | kOgg | kWave | kMidi, 1));
    display->oggFile = "never-opened.ogg";
    display->midiFile = "tune.mid";
    EXPECT_TRUE(control.StartSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 512", "start"));
    EXPECT_THAT(midi.calls, ElementsAre("prepare tune.mid", "start"));
    EXPECT_EQ(control.binaural().currentPair(), 2) << "pattern 1 flickers at 700 ms";
    EXPECT_TRUE(host.following);
    EXPECT_EQ(host.followInterval, 900);
    EXPECT_THAT(host.messages, IsEmpty());

    // A jump leaves the tone's stream alone: the music option is not the one playing.
    EXPECT_FALSE(control.restartOggAt(3000));
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 512", "start"));
    EXPECT_TRUE(output.isRunning());
}

TEST_F(SoundControlTest, noWaveSourcePlaysMidiAlone)
{
    init(programWithPeriods({200}, kMidi, -1));
    display->midiFile = "tune.mid";
    EXPECT_TRUE(control.StartSound());
    // The fake light show reports pause time minus start time as the program time: 13345 - 1000 =
    // 12345 ms, the value MIDI is resumed with.
    show.startTime = 1000;
    show.pauseTime = 13345;
    EXPECT_TRUE(control.PauseSound());
    EXPECT_TRUE(control.ResumeSound());
    EXPECT_TRUE(control.StopSound());
    EXPECT_THAT(output.calls(), IsEmpty());
    EXPECT_THAT(midi.calls, ElementsAre("prepare tune.mid", "start", "pause", "resume 12345", "stop"));
}

TEST(SoundControlLatency, theLightIsHeldBackByTheSlowerOfTheOutputsThatPlay)
{
    // Each case builds its own objects, so no prepared state or latency carries over from the case
    // before. The expected value is the larger latency among the outputs in use, rounded to the
    // nearest millisecond: 100.4 against 62.6 gives 100, and 62.6 alone gives 63.
    struct Case
    {
        const char* name;
        std::int32_t options;
        std::int32_t soundPattern;
        bool midiPrepares;
        std::int32_t expectedMs;
    };
    // Wave stream 100.4 ms, MIDI stream 62.6 ms.
    const Case cases[] = {
        {"tone and MIDI", kBinaural | kMidi, 0, true, 100},
        {"MIDI alone: the wave stream is never opened", kMidi, 0, true, 63},
        {"nothing to play", 0, 0, true, 0},
        {"a failed preparation plays nothing", kBinaural | kMidi, 0, false, 0},
    };
    for (const Case& c : cases) {
        FakeAudioOutput output;
        output.latency = 0.1004;
        VolumeService volume;
        RecordingMidiPlayer midi;
        midi.latency = 0.0626;
        midi.prepareSucceeds = c.midiPrepares;
        FakeSoundHost host;
        FakeLightShow show;
        SoundControl control{output, volume, midi, host};
        auto display = programWithPeriods({200}, c.options, c.soundPattern);
        display->midiFile = "tune.mid";
        show.showPeriodsOf(*display);
        control.setDisplay(display.get());
        control.setLightShow(&show);
        control.InitSound();
        // InitSound has already run at this point, yet the latency stays 0, because it depends on
        // a successful preparation and not on the library being ready.
        EXPECT_EQ(control.outputLatencyMs(), 0) << c.name << ": before any preparation";
        control.StartSound();
        EXPECT_EQ(control.outputLatencyMs(), c.expectedMs) << c.name;
    }
}

TEST_F(SoundControlTest, aFailedMidiPreparationKeepsTheBinauralToneSilentToo)
{
    init(programWithPeriods({200}, kBinaural | kMidi, 0));
    // The wave stream is opened before MIDI is prepared, so "open" is recorded, but the missing
    // "start" shows that nothing runs until both preparations have succeeded.
    midi.prepareSucceeds = false;
    EXPECT_FALSE(control.StartSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 512"));
    EXPECT_FALSE(output.isRunning());
}

TEST_F(SoundControlTest, binauralPauseAndResumeKeepThePairAndPositionsAndFollowAgain)
{
    init(programWithPeriods({1000}, kBinaural, 0));
    ASSERT_TRUE(control.StartSound());
    EXPECT_EQ(control.binaural().currentPair(), 0);
    output.pull(3);
    const std::int32_t left = control.binaural().oscillator(0).position();
    // Three buffers of 512 frames advance the oscillator by 1536 samples. Its table holds 843 and
    // wraps, which leaves it at 1536 - 843 = 693.
    EXPECT_EQ(left, (3 * 512) % 843);

    EXPECT_TRUE(control.PauseSound());
    EXPECT_FALSE(host.following);
    EXPECT_FALSE(output.isRunning());
    // These times put the pause at 2000 ms of program time. The tone does not seek to it: the
    // oscillator goes on from exactly where the pause left it, unlike music and MIDI, which resume
    // at a time.
    show.startTime = 500;
    show.pauseTime = 2500;
    EXPECT_TRUE(control.ResumeSound());
    EXPECT_TRUE(host.following);
    EXPECT_EQ(control.binaural().currentPair(), 0);
    EXPECT_EQ(control.binaural().oscillator(0).position(), left);
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 512", "start", "abort", "start"));

    // The flicker engine has moved the pattern to 100 ms: the next follow switches beat.
    show.periods[0] = 100;
    // Called directly because the fake host only records that the timer was started and never
    // fires it.
    control.followPattern();
    EXPECT_EQ(control.binaural().currentPair(), 13);
}

TEST_F(SoundControlTest, followSwitchesOnlyWhileTheToneRuns)
{
    init(programWithPeriods({1000}, kBinaural, 0));
    ASSERT_TRUE(control.StartSound());
    // The period changes while the tone runs, but the stop comes before the next follow, so the
    // call below must leave pair 0 in place. After the restart the same call picks up the 60 ms
    // period and moves to pair 15.
    show.periods[0] = 60;
    control.StopSound();
    control.followPattern();
    EXPECT_EQ(control.binaural().currentPair(), 0);
    EXPECT_FALSE(host.following);

    // A start without a new preparation goes on with the same pair and positions.
    control.StartSound();
    control.followPattern();
    EXPECT_EQ(control.binaural().currentPair(), 15);
}

TEST_F(SoundControlTest, startAndResumeFailuresAreReportedAndLeaveTheFollowTimerOff)
{
    init(programWithPeriods({400}, kBinaural, 0));
    // The open succeeds and only the start of the stream fails. Starting and resuming word their
    // messages differently, so the list shows which path reported each failure.
    output.failStart = "Device busy";
    EXPECT_FALSE(control.StartSound());
    EXPECT_FALSE(host.following);
    EXPECT_FALSE(control.ResumeSound());
    EXPECT_FALSE(host.following);
    EXPECT_THAT(host.messages, ElementsAre("Failed to start WaveOut sound:\nDevice busy",
                                           "Failed to start sound:\nDevice busy"));
    EXPECT_TRUE(control.isPrepared()) << "the stream stays open for the next try";
}

TEST_F(SoundControlTest, aChangedRootRebuildsTheBankAtTheNextPreparationAndAnUnchangedOneDoesNot)
{
    init(programWithPeriods({1000}, kBinaural, 0));
    ASSERT_TRUE(control.PrepareSound());
    // A table away from the current pair shows whether the bank was built again.
    control.binaural().oscillator(20).setPosition(7);
    ASSERT_TRUE(control.PrepareSound());
    EXPECT_EQ(control.binaural().oscillator(20).position(), 7);

    display->rootNote = 9;
    // Reporting the change only drops the prepared state; the bank is rebuilt by the preparation
    // that StartSound then performs. Root 9 lies nine semitones above C, at 440 Hz, and the first
    // oscillator sounds 0.1 Hz below it, so its period is 44100 / 439.9 cut down to 100 samples.
    control.programChanged();
    EXPECT_FALSE(control.isPrepared());
    ASSERT_TRUE(control.StartSound());
    EXPECT_TRUE(control.binaural().isBuiltFor(0, 9));
    EXPECT_EQ(control.binaural().oscillator(20).position(), 0);
    EXPECT_EQ(control.binaural().oscillator(0).period(), static_cast<int>(44100 / (440.0f - 0.1f)));
}

TEST_F(SoundControlTest, stopReachesATonePreparedBeforeTheEditorChangedTheProgram)
{
    init(programWithPeriods({1000}, kBinaural, 0));
    ASSERT_TRUE(control.StartSound());
    // The options now name music, though the tone is what is sounding. Stopping must therefore go
    // by what was prepared and not by the program's current options, or the tone would run on.
    display->soundOptions = kOgg; // the editor switched to music while the tone played
    display->soundPattern = -1;
    control.programChanged();
    EXPECT_TRUE(control.StopSound());
    EXPECT_FALSE(output.isRunning());
    EXPECT_FALSE(host.following);
}

TEST_F(SoundControlTest, preparingAgainWhileSoundPlaysStopsItFirst)
{
    TempFolder dir;
    const long rate = 44100;
    // 50000 frames outlast the six buffers (12288 frames) pulled before the restart, so the music
    // cannot reach its end and stop the stream by itself.
    test::writeOggFile(dir / "a.ogg", 2, rate, 50000,
                       [&](std::size_t f, int) { return test::sine(440, 0.5, f, rate); });
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = (dir / "a.ogg").string();
    ASSERT_TRUE(control.StartSound());
    output.pull(1);
    // Taken as a copy, because the rendered samples are cleared before the comparison.
    const std::vector<std::int16_t> beginning = output.rendered();
    output.pull(5);
    control.programChanged(); // not stopped: the transport stops after the editor's rebuild
    ASSERT_TRUE(control.StartSound());
    // The second start aborts the running stream but does not open it again, since the file and
    // its format are unchanged.
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 2048", "start", "abort", "start"));
    output.clearRendered();
    output.pull(1);
    EXPECT_EQ(output.rendered(), beginning) << "the music starts again from its beginning";
}

TEST_F(SoundControlTest, oggMessagesNameTheFileAsStoredAndRepeatAtEveryStart)
{
    TempFolder dir;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything tries to read it.
    std::ofstream(dir / "words.ogg") << "not music";
    struct Case
    {
        std::string stored;
        std::string message;
    };
    const std::string missing = (dir / "missing.ogg").string();
    const std::string words = (dir / "words.ogg").string();
    const Case cases[] = {{missing, "Failed to open file " + missing},
                          {words, "Ogg format error in " + words}};
    for (const Case& c : cases) {
        // init leaves the messages alone, so the first case's pair would otherwise still be in the
        // list. Neither case opens the output: the file has to open as Ogg before a stream is
        // requested for it.
        host.messages.clear();
        init(programWithPeriods({1000}, kOgg | kMidi, -1));
        display->oggFile = c.stored;
        EXPECT_FALSE(control.StartSound());
        EXPECT_FALSE(control.StartSound());
        EXPECT_THAT(host.messages, ElementsAre(c.message, c.message));
        EXPECT_THAT(output.calls(), IsEmpty());
        EXPECT_THAT(midi.calls, IsEmpty());
        EXPECT_THAT(control.oggName(), IsEmpty());
    }
}

TEST_F(SoundControlTest, oggStreamTakesTheFilesRateAndChannelsAndNoDeviceIsReported)
{
    TempFolder dir;
    // The mono 22050 Hz format differs from the tone's 44100 Hz stereo, so the recorded "open"
    // proves that the values come from the file. The call is recorded even though the fake then
    // refuses it.
    test::writeOggFile(dir / "mono.ogg", 1, 22050, 4000, [](std::size_t, int) { return 0.0f; });
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = (dir / "mono.ogg").string();
    output.failOpen = "Device unavailable";
    EXPECT_FALSE(control.StartSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 22050 1 2048"));
    EXPECT_THAT(host.messages, ElementsAre("Failed to initialise sound:\nDevice unavailable"));
    EXPECT_FALSE(control.ogg().isOpen()) << "the decoder is closed with the failure";
    EXPECT_THAT(control.oggName(), IsEmpty());
}

TEST_F(SoundControlTest, theSameOggFileIsOpenedOnceAndAnotherReplacesIt)
{
    TempFolder dir;
    // The two files differ in rate and channels, so each "open" in the list identifies the file
    // behind it. The second preparation of a.ogg adds no call.
    test::writeOggFile(dir / "a.ogg", 2, 44100, 4000, [](std::size_t, int) { return 0.0f; });
    test::writeOggFile(dir / "b.ogg", 1, 32000, 4000, [](std::size_t, int) { return 0.0f; });
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = (dir / "a.ogg").string();
    ASSERT_TRUE(control.PrepareSound());
    ASSERT_TRUE(control.PrepareSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 2048"));

    display->oggFile = (dir / "b.ogg").string();
    ASSERT_TRUE(control.PrepareSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 2048", "close", "open 32000 1 2048"));
    EXPECT_EQ(control.ogg().channels(), 1);

    // The binaural tone takes the stream over; coming back opens the music afresh.
    display->soundOptions = kBinaural;
    display->soundPattern = 0;
    ASSERT_TRUE(control.PrepareSound());
    display->soundOptions = kOgg;
    ASSERT_TRUE(control.PrepareSound());
    EXPECT_THAT(output.calls(), ElementsAre("open 44100 2 2048", "close", "open 32000 1 2048", "close",
                                            "open 44100 2 512", "close", "open 32000 1 2048"));
}

TEST_F(SoundControlTest, aBareOggNameIsFoundInTheInstallationFolder)
{
    TempFolder dir;
    std::ofstream(dir / "presets.dat") << "";
    test::writeOggFile(dir / "music.ogg", 1, 44100, 4000, [](std::size_t, int) { return 0.0f; });
    model::setExecutableFolder(dir.path());
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = "music.ogg";
    // The result is kept and checked later, so that the folder, which is not part of the fixture,
    // is put back first and later tests do not see the temporary one. On Linux /proc/self/exe
    // links to the running program; with an error code argument, read_symlink returns an empty
    // path on failure instead of throwing.
    const bool prepared = control.PrepareSound();
    std::error_code ec;
    model::setExecutableFolder(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path());
    EXPECT_TRUE(prepared);
    EXPECT_THAT(host.messages, IsEmpty());
}

TEST_F(SoundControlTest, oggResumesAtTheStartOfThePausedSecond)
{
    TempFolder dir;
    writeSecondsMarkedFile(dir / "marked.ogg", 15);
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = (dir / "marked.ogg").string();
    ASSERT_TRUE(control.StartSound());
    output.pull(4);
    EXPECT_EQ(secondHeard(output.rendered()), 0);

    // Paused at program time 12.7 s.
    show.startTime = 100000;
    // 112700 - 100000 = 12700 ms, cut to 12 whole seconds. The first second heard is then purely
    // 1300 Hz and yields 12. Resuming at 12.7 s would mix 0.3 s of 1300 Hz with 0.7 s of 1400 Hz,
    // about 1370 crossings, and yield 13.
    show.pauseTime = 112700;
    ASSERT_TRUE(control.PauseSound());
    EXPECT_FALSE(output.isRunning());
    output.clearRendered();
    ASSERT_TRUE(control.ResumeSound());
    output.pull(4);
    EXPECT_EQ(secondHeard(output.rendered()), 12) << "12.0 s, not 12.7 s";
    EXPECT_THAT(output.calls(), ElementsAre("open 8000 1 2048", "start", "abort", "start"));

    // Stopping rewinds: the next start plays from the beginning.
    ASSERT_TRUE(control.StopSound());
    output.clearRendered();
    ASSERT_TRUE(control.StartSound());
    output.pull(4);
    EXPECT_EQ(secondHeard(output.rendered()), 0);
}

TEST_F(SoundControlTest, aJumpRestartsTheMusicAndMidiAtTheNewTime)
{
    TempFolder dir;
    writeSecondsMarkedFile(dir / "marked.ogg", 10);
    init(programWithPeriods({1000}, kOgg | kMidi, -1));
    display->oggFile = (dir / "marked.ogg").string();
    display->midiFile = "tune.mid";
    ASSERT_TRUE(control.StartSound());
    output.pull(2);
    output.clearRendered();
    // Music drops the fraction of a second and restarts at 5.0 s, while MIDI receives the exact
    // 5999 ms. One millisecond below the full second makes the rounding direction visible:
    // rounding up would be heard as second 6.
    ASSERT_TRUE(control.restartOggAt(5999));
    ASSERT_TRUE(control.restartMidiAt(5999));
    output.pull(4);
    EXPECT_EQ(secondHeard(output.rendered()), 5);
    EXPECT_THAT(output.calls(), ElementsAre("open 8000 1 2048", "start", "abort", "start"));
    EXPECT_THAT(midi.calls, ElementsAre("prepare tune.mid", "start", "resume 5999"));
}

TEST_F(SoundControlTest, musicShorterThanOneBufferPlaysOnceStopsTheStreamAndPlaysAgainAfterStop)
{
    TempFolder dir;
    const long rate = 44100;
    // 600 stereo frames are 1200 interleaved samples, well short of the 2048 frames in one buffer.
    // The first 1200 samples must carry the sine, whose peak is about 16000, and the rest of the
    // buffer must be filled with zeros.
    test::writeOggFile(dir / "blip.ogg", 2, rate, 600,
                       [&](std::size_t f, int) { return test::sine(2000, 0.5, f, rate); });
    init(programWithPeriods({1000}, kOgg, -1));
    display->oggFile = (dir / "blip.ogg").string();
    ASSERT_TRUE(control.StartSound());
    EXPECT_EQ(output.pull(3), 1);
    EXPECT_FALSE(output.isRunning()) << "the stream stops by itself after the last samples";
    const auto& heard = output.rendered();
    EXPECT_TRUE(std::any_of(heard.begin(), heard.begin() + 1200, [](std::int16_t s) { return s > 8000; }));
    EXPECT_TRUE(std::all_of(heard.begin() + 1200, heard.end(), [](std::int16_t s) { return s == 0; }));

    // Needed even though the stream has already ended by itself: stopping is what rewinds the
    // music for the next start.
    control.StopSound();
    output.clearRendered();
    control.StartSound();
    EXPECT_EQ(output.pull(3), 1);
    EXPECT_TRUE(std::any_of(heard.begin(), heard.begin() + 1200, [](std::int16_t s) { return s > 8000; }));
}

TEST_F(SoundControlTest, shutdownPutsBackTheVolumesAndReleasesEverything)
{
    // Set before init, because the value found when InitSound opens the volumes is the one that
    // shutdown restores. The slider then moves the line to 65535, so a missing restore would be
    // noticed.
    volume.setValue(VolumeService::Line::Wave, 30000);
    init(programWithPeriods({1000}, kBinaural, 0));
    ASSERT_TRUE(control.StartSound());
    volume.setSliderPosition(VolumeService::Line::Wave, 100);
    // Stopping before the list is cleared keeps the stream's stop out of it. What remains is the
    // order of the release: the stream is closed before the library is terminated.
    control.StopSound();
    output.clearCalls();
    control.ShutdownSound();
    EXPECT_EQ(volume.value(VolumeService::Line::Wave), 30000);
    EXPECT_FALSE(volume.isAvailable());
    EXPECT_THAT(output.calls(), ElementsAre("close", "terminate"));
    EXPECT_FALSE(control.isAvailable());
}
