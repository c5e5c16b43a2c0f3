#include "SoundViewFixtures.h"
#include "dialogs/Dialogs.h"
#include "editor/EditProgramState.h"
#include "midifile/SmfBuilder.h"
#include "model/CDisplay.h"
#include "shell/CGlimraApp.h"
#include "sound/BinauralGenerator.h"
#include "sound/FluidMidiPlayer.h"
#include "sound/OggTestFile.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace glimra;
using test::SoundView;
using Calls = std::vector<std::string>;

namespace {

//! A program of one pattern of four cells whose flicker period runs through the given
//! (time ms, period ms) nodes, with the given sound options; the pattern controls the beat.
std::unique_ptr<model::CDisplay>
soundProgram(std::int32_t soundOptions, const std::vector<std::pair<std::int32_t, std::int32_t>>& flicker,
             std::int32_t duration = 60000)
{
    auto d = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Sound",
                                                                    .duration = duration,
                                                                    .reserved1 = 1,
                                                                    .columns = 4,
                                                                    .rows = 1,
                                                                    .cellWidth = 20,
                                                                    .cellHeight = 20,
                                                                    .padding = 1});
    auto program = std::make_unique<model::CProgram>("Pattern", duration);
    program->pattern = std::make_unique<model::CPattern>("Cells");
    for (int c = 0; c < 4; ++c)
        program->pattern->addCell(c, 0);
    for (const auto& [time, period] : flicker)
        program->envelope(model::kFlicker).addNode(time, period);
    for (int e = model::kRed; e < model::kEnvelopeCount; ++e) {
        program->envelope(e).addNode(0, 200);
        program->envelope(e).addNode(duration, 200);
    }
    d->appendProgram(std::move(program));
    d->soundOptions = soundOptions;
    d->soundPattern = 0;
    return d;
}

} // namespace

TEST_F(SoundView, theFirstPresetsToneIsPreparedAtSetUpAndFollowsPlayPauseResumeAndStop)
{
    setUpView();
    EXPECT_TRUE(boxes.notices.isEmpty()) << boxes.notices.join('|').toStdString();
    EXPECT_EQ(wave->calls(), (Calls{"initialize", "open 44100 2 512"}));
    ASSERT_TRUE(view().sound().isPrepared());
    // The first preset's sound pattern starts at a flicker period of 110 ms.
    EXPECT_EQ(view().sound().control().binaural().currentPair(),
              sound::BinauralGenerator::pairForPeriod(110));

    struct Step
    {
        const char* name;
        int command;
        Calls calls;
        bool following;
    };
    const Step steps[] = {
        // Play stops whatever plays, then starts from the beginning.
        {"play", app::CMainFrame::kIdControlPlay, {"abort", "start"}, true},
        {"pause", app::CMainFrame::kIdControlPause, {"abort"}, false},
        {"resume", app::CMainFrame::kIdControlPlay, {"start"}, true},
        {"stop", app::CMainFrame::kIdControlStop, {"abort"}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        wave->clearCalls();
        frame->action(step.command)->trigger();
        EXPECT_EQ(wave->calls(), step.calls);
        EXPECT_EQ(view().sound().control().isFollowing(), step.following);
    }
    EXPECT_TRUE(boxes.notices.isEmpty());
}

TEST_F(SoundView, whilePlayingTheBeatFollowsTheSoundPatternsFlickerWithinAFollowPeriod)
{
    setUpView();
    // 1000 ms at the start, 60 ms from 600 ms on.
    view().replaceDisplay(soundProgram(model::kSoundBinaural, {{0, 1000}, {600, 60}, {60000, 60}}));
    view().onControlPlay();
    const auto& binaural = view().sound().control().binaural();
    EXPECT_EQ(binaural.currentPair(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return binaural.currentPair() == 15; }, 4000));
    view().onControlStop();
    EXPECT_FALSE(view().sound().control().isFollowing());
}

TEST_F(SoundView, whilePlayingTheLightTracksTheDriftOfTheSoundsOutputWithinADriftCheck)
{
    setUpView();
    playback::Transport& transport = view().transport();
    const playback::TimerService& clock = transport.engine().timers();
    // Less half the repaint period: a flip is drawn at the repaint tick after it.
    const std::int32_t lead = transport.refreshInterval() / 2;
    // The light is held back by how far its program time 0 lies after the clock at the start.
    const auto startTime = [&] { return transport.engine().displayState(*view().display()).startTime; };
    // Play from the menu and from the controller's own button alike.
    const std::pair<const char*, std::function<void()>> plays[] = {
        {"menu", [&] { view().onControlPlay(); }},
        {"controller", [&] { frame->controller().state().play(); }},
    };
    for (const auto& [name, playIt] : plays) {
        SCOPED_TRACE(name);
        wave->latency = 0.120;
        const std::uint32_t before = clock.now();
        playIt();
        const std::uint32_t after = clock.now();
        const std::uint32_t started = startTime();
        EXPECT_LE(before + static_cast<std::uint32_t>(120 - lead), started);
        EXPECT_LE(started, after + static_cast<std::uint32_t>(120 - lead));
        // The device has run 30 ms ahead of the clock since the start.
        wave->latency = 0.090;
        ASSERT_TRUE(QTest::qWaitFor([&] { return startTime() == started - 30; },
                                    10 * app::CGlimraView::kDriftCheckIntervalMs));
        view().onControlPause();
        wave->latency = 0.200;
        QTest::qWait(2 * app::CGlimraView::kDriftCheckIntervalMs);
        EXPECT_EQ(startTime(), started - 30) << "a paused program's light is left alone";
        view().onControlStop();
    }
}

TEST_F(SoundView, aFailingOutputIsReportedAndTheLightDisplayPlaysOnSilently)
{
    struct Case
    {
        const char* name;
        std::string sound::FakeAudioOutput::*failure;
        QStringList atSetUp; // notices after the view's set-up
        QStringList atPlay;  // notices Play adds
    };
    const QString init = QStringLiteral("Failed to initialise sound:\nNo default output device");
    const QString start = QStringLiteral("Failed to start WaveOut sound:\nNo default output device");
    const Case cases[] = {
        // The library stays down for the run: later preparations fail quietly.
        {"library", &sound::FakeAudioOutput::failInitialize, {init}, {}},
        // Every start tries to prepare again, and says so again.
        {"stream", &sound::FakeAudioOutput::failOpen, {init}, {init}},
        {"start", &sound::FakeAudioOutput::failStart, {}, {start}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        wave->*c.failure = "No default output device";
        setUpView();
        EXPECT_EQ(boxes.notices, c.atSetUp);
        boxes.notices.clear();

        frame->action(app::CMainFrame::kIdControlPlay)->trigger();
        EXPECT_EQ(boxes.notices, c.atPlay);
        EXPECT_TRUE(view().transport().isPlaying());
        EXPECT_NE(view().transport().repaintTimer(), 0u);
        EXPECT_FALSE(wave->isRunning());
        frame->action(app::CMainFrame::kIdControlStop)->trigger();
        EXPECT_TRUE(boxes.warnings.isEmpty());
        TearDown();
        boxes.notices.clear();
    }
}

TEST_F(SoundView, aJumpWhilePlayingRestartsTheOggMusicAtThatSecondAndIsLeftToResumeWhilePaused)
{
    test::TempFolder folder;
    const auto ogg = folder / "music.ogg";
    test::writeOggFile(ogg, 2, 44100, 44100 * 8,
                       [](std::size_t frame, int) { return test::sine(440, 0.5, frame, 44100); });
    setUpView();
    auto program = soundProgram(model::kSoundOgg, {{0, 100}, {60000, 100}});
    program->oggFile = ogg.string();
    view().replaceDisplay(std::move(program));
    wave->clearCalls();

    view().onControlPlay();
    // The tone of the program before is stopped, its stream replaced by the music's.
    EXPECT_EQ(wave->calls(), (Calls{"abort", "close", "open 44100 2 2048", "start"}));
    wave->clearCalls();
    view().transport().jumpTo(5);
    EXPECT_EQ(wave->calls(), (Calls{"abort", "start"}));
    EXPECT_GE(view().transport().elapsedProgramTime(), 5000);

    view().onControlPause();
    wave->clearCalls();
    view().transport().jumpTo(2);
    EXPECT_TRUE(wave->calls().empty());
    view().onControlPlay(); // resumes at the jumped-to time
    EXPECT_EQ(wave->calls(), Calls{"start"});
    EXPECT_TRUE(boxes.notices.isEmpty()) << boxes.notices.join('|').toStdString();
}

TEST_F(SoundView, theEndOfTheMidiPieceReachesThePlayerOnTheUserInterfaceThreadAndMarksItForReopening)
{
    test::TempFolder folder;
    const auto mid = folder / "short.mid";
    {
        test::SmfBuilder smf(0, 96);
        smf.track().tempo(0, 500000).noteOn(0, 0, 60, 100).noteOff(48, 0, 60).end(48); // 250 ms
        const std::string bytes = smf.bytes();
        std::ofstream(mid, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    setUpView();
    auto program = soundProgram(model::kSoundMidi, {{0, 100}, {60000, 100}});
    program->midiFile = mid.string();
    view().replaceDisplay(std::move(program));
    ASSERT_TRUE(view().sound().PrepareSound()) << boxes.notices.join('|').toStdString();
    auto& player = view().sound().midi();
    ASSERT_TRUE(player.isOpen());

    view().onControlPlay();
    ASSERT_TRUE(player.isPlaying());
    // The music and its last note's tail, rendered here in place of the device.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            midi->pull(8);
            return !player.isPlaying();
        },
        5000));
    EXPECT_EQ(player.rememberedName(), sound::FluidMidiPlayer::kNotifiedMarker);
    // The light show goes on; stop and play again plays the piece from its start.
    EXPECT_TRUE(view().transport().isPlaying());
    view().onControlStop();
    view().onControlPlay();
    EXPECT_TRUE(player.isPlaying());
    view().onControlStop();
    EXPECT_TRUE(boxes.notices.isEmpty()) << boxes.notices.join('|').toStdString();
}

TEST_F(SoundView, theVolumeSlidersSetTheLinesAndAProgramsStoredVolumesApplyExceptMinusOne)
{
    setUpView();
    auto& sound = view().sound();
    // The first preset stores no volumes: both lines stay at the full range.
    EXPECT_EQ(view().currentVolumes().wave, 65535);
    EXPECT_EQ(view().currentVolumes().midi, 65535);

    sound.setWaveVolume(50);
    sound.setMidiVolume(20);
    EXPECT_EQ(view().currentVolumes().wave, 32767);
    EXPECT_EQ(view().currentVolumes().midi, 13107);

    model::CDisplay stored(model::DisplayHeader{.name = "Stored",
                                                .duration = 60000,
                                                .reserved1 = 1,
                                                .columns = 1,
                                                .rows = 1,
                                                .cellWidth = 10,
                                                .cellHeight = 10,
                                                .padding = 1});
    stored.waveVolume = -1;
    stored.midiVolume = 1000;
    sound.applyProgramVolumes(stored);
    EXPECT_EQ(view().currentVolumes().wave, 32767);
    EXPECT_EQ(view().currentVolumes().midi, 1000);

    // Shutting the sound down puts back the volumes found when it came up.
    sound.ShutdownSound();
    EXPECT_EQ(view().currentVolumes().wave, 65535);
    EXPECT_EQ(view().currentVolumes().midi, 65535);
    EXPECT_TRUE(boxes.notices.isEmpty());
}

TEST(GlimraViewSound, withTheRealOutputAndNoSoundDeviceTheFailureIsShownAndTheLightPlays)
{
    // No sound server either: the default device is the machine's own card, if it has one.
    setenv("PULSE_SERVER", "unix:/nonexistent/glimra-no-server", 1);
    test::RecordingBoxes boxes;
    model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    app::Dialogs dialogs;
    app::CMainFrame frame(boxes, dialogs);
    ASSERT_TRUE(frame.setUp());
    if (boxes.notices.isEmpty() && frame.view().sound().isPrepared())
        GTEST_SKIP() << "this machine has a sound device";
    ASSERT_FALSE(boxes.notices.isEmpty());
    for (const QString& notice : boxes.notices)
        EXPECT_TRUE(notice.startsWith(QStringLiteral("Failed to initialise sound:\n")))
            << notice.toStdString();

    frame.action(app::CMainFrame::kIdControlPlay)->trigger();
    EXPECT_TRUE(frame.view().transport().isPlaying());
    EXPECT_NE(frame.view().transport().repaintTimer(), 0u);
    frame.action(app::CMainFrame::kIdControlStop)->trigger();
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(SoundView, anEditOfTheSoundSettingsStopsTheToneAndTheNextStartPreparesTheNewOne)
{
    setUpView();
    const model::CDisplay& program = *view().display();
    ASSERT_EQ(program.soundOptions, model::kSoundBinaural);
    const std::int32_t octave = program.rootOctave;
    const std::int32_t note = (program.rootNote + 5) % 12;
    dialogs.edit = [&](editor::EditProgramState& state) {
        editor::SoundSettings sound = state.settings().sound;
        sound.note = note;
        state.takeSound(sound);
    };
    // Without the controller the tone plays on while the dialog is open.
    if (frame->controller().isOpen())
        frame->controller().ToggleController();
    frame->action(app::CMainFrame::kIdControlPlay)->trigger();
    ASSERT_TRUE(view().sound().isPrepared());
    wave->clearCalls();

    frame->action(app::CMainFrame::kIdFileEdit)->trigger();

    EXPECT_EQ(program.rootNote, note);
    EXPECT_EQ(wave->calls(), Calls{"abort"});
    EXPECT_FALSE(view().sound().isPrepared());
    frame->action(app::CMainFrame::kIdControlPlay)->trigger();
    EXPECT_TRUE(view().sound().isPrepared());
    EXPECT_TRUE(view().sound().control().binaural().isBuiltFor(octave, note));
    EXPECT_TRUE(view().sound().control().isFollowing());
}
