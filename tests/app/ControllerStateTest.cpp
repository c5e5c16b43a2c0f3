/*
 * Drives a ControllerState by hand and compares the requests it sends and the texts it shows with
 * fixed expectations. The tests call its button, spin, slider and sync methods; it answers through
 * Requests, which logs a word for a request and keeps a small model of the playback that
 * playback() hands back. Time passes only when a test calls tick(), one call for a second. The log
 * builds up within a test, so take() empties it between steps and a comparison sees just what was
 * sent since the previous take().
 */
#include "controllerwindow/ControllerState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using glimra::app::ControllerState;
using glimra::app::PlaybackSnapshot;

namespace {

//! Records every request as a word, with its parameter where it has one, and plays the view's
//! part of the playback so that the state can be checked against it.
class Requests final : public glimra::app::ControllerRequests
{
public:
    void requestClose() override { sent.push_back("close"); }
    void requestPlay() override
    {
        sent.push_back("play");
        // Play keeps the elapsed time only when it ends a pause: paused at 12400 gives {true,
        // false, 12400}, playing at 12400 gives {true, false, 0}. The right side is built from the
        // old now before the assignment.
        now = {true, false, now.paused ? now.elapsedMs : 0};
    }
    void requestPause() override
    {
        sent.push_back("pause");
        // A pause while stopped leaves paused false, so the model is never paused without playing.
        now.paused = now.playing;
    }
    void requestStop() override
    {
        sent.push_back("stop");
        now = {};
    }
    void requestEdit() override { sent.push_back("edit"); }
    void requestOpen() override
    {
        sent.push_back("open");
        // An unset hook plays an Open that was cancelled; calling an empty std::function would
        // throw.
        if (onOpen)
            onOpen();
    }
    void requestNew() override { sent.push_back("new"); }
    void requestJump(int seconds) override { sent.push_back("jump " + std::to_string(seconds)); }
    void requestPausedRepaint() override { sent.push_back("repaint"); }
    void requestSaveAs() override { sent.push_back("save as"); }
    void requestWaveVolume(int percent) override { sent.push_back("wave " + std::to_string(percent)); }
    void requestMidiVolume(int percent) override { sent.push_back("midi " + std::to_string(percent)); }
    PlaybackSnapshot playback() const override { return now; }

    // Returns the log and leaves it empty in one step.
    std::vector<std::string> take() { return std::exchange(sent, {}); }

    std::vector<std::string> sent;
    // No request or tick moves elapsedMs forward, so a test that needs a position writes it here
    // itself.
    PlaybackSnapshot now;
    std::function<void()> onOpen;
};

using Words = std::vector<std::string>;

class Controller : public testing::Test
{
protected:
    // 30 seconds, so the 30th tick reaches the end. Tests that run the clock longer set their own
    // duration first.
    Controller() { state.setDuration(30000); }

    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            state.tick();
    }
    //! running, paused and the caption, as one word.
    std::string mode() const
    {
        return std::string(state.running() ? "running" : "stopped") + (state.paused() ? "+paused" : "") +
               " " + state.playCaption();
    }

    Requests requests;
    // Built from requests, so it has to be declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    ControllerState state{requests};
};

} // namespace

TEST_F(Controller, buttonsMoveThroughTheStateTableAndSendOnlyWhatTheStateAllows)
{
    // Pause and Stop while stopped send nothing.
    state.pause();
    state.stop();
    EXPECT_EQ(requests.take(), Words{});
    EXPECT_EQ(mode(), "stopped &Start");

    state.play();
    EXPECT_EQ(requests.take(), Words{"play"});
    EXPECT_EQ(mode(), "running &Start");
    EXPECT_TRUE(state.tickActive());
    EXPECT_EQ(state.takeFocus(), ControllerState::Focus::StopButton);

    state.pause();
    state.pause(); // already paused: nothing more
    EXPECT_EQ(requests.take(), Words{"pause"});
    EXPECT_EQ(mode(), "running+paused &Resume");
    EXPECT_TRUE(state.tickActive()) << "the clock keeps ticking while paused";

    state.play();
    EXPECT_EQ(requests.take(), Words{"play"});
    EXPECT_EQ(mode(), "running &Start");

    // The second Stop finds the state already stopped, so the log holds one "stop".
    state.stop();
    state.stop();
    EXPECT_EQ(requests.take(), Words{"stop"});
    EXPECT_EQ(mode(), "stopped &Start");
    EXPECT_FALSE(state.tickActive());
    EXPECT_EQ(state.positionText(), "0:00");
    EXPECT_EQ(state.takeFocus(), ControllerState::Focus::PlayButton);
}

TEST_F(Controller, theClockCountsSecondsAndPauseThenPlayGoesOnFromWhereItStood)
{
    state.setDuration(120000);
    state.play();
    ticks(65);
    EXPECT_EQ(state.positionText(), "1:05");
    EXPECT_EQ(state.elapsedSeconds(), 65);

    state.pause();
    // Drops "play" and "pause", so that the repaints are compared alone.
    requests.take();
    ticks(3);
    EXPECT_EQ(requests.take(), (Words{"repaint", "repaint", "repaint"})) << "a repaint a second while paused";
    EXPECT_EQ(state.positionText(), "1:05");

    // The count is read before play() so that a rise shows the tick was started anew by the
    // resume.
    const unsigned starts = state.tickStarts();
    state.play();
    EXPECT_EQ(state.positionText(), "1:05") << "resuming does not reset the clock";
    EXPECT_GT(state.tickStarts(), starts) << "the next tick comes a whole second after resuming";
    state.tick();
    EXPECT_EQ(state.positionText(), "1:06");

    // Play while playing restarts the clock from 0:00.
    state.play();
    EXPECT_EQ(state.positionText(), "0:00");
}

TEST_F(Controller, theClockRunsOutByItselfAtTheDuration)
{
    state.play();
    // Tick 29 still shows 0:29; tick 30 reaches the 30 seconds and resets to 0:00, so 0:30 isn't
    // shown.
    ticks(29);
    EXPECT_EQ(state.positionText(), "0:29");
    EXPECT_TRUE(state.running());
    state.tick();
    EXPECT_EQ(state.positionText(), "0:00");
    EXPECT_EQ(mode(), "stopped &Start");
    EXPECT_FALSE(state.tickActive());
    // Drops whatever the run itself sent, leaving only what Stop adds.
    requests.take();
    state.stop();
    EXPECT_EQ(requests.take(), Words{}) << "Stop does nothing further";
}

TEST_F(Controller, theSpinJumpsWithinThePlayingProgramAndStaysInItsRange)
{
    state.play();
    ticks(10);
    requests.take();
    state.spinStep(1);
    EXPECT_EQ(requests.take(), Words{"jump 11"});
    EXPECT_EQ(state.positionText(), "0:11");
    // The request carries the new absolute second, not the step: 11 - 2 gives "jump 9".
    state.spinStep(-2);
    EXPECT_EQ(requests.take(), Words{"jump 9"});
    state.tick();
    EXPECT_EQ(state.positionText(), "0:10") << "the clock goes on from the jump";

    // 10 - 100 is held at 0. The jump is sent even when the position can't move, as the next step
    // shows.
    state.spinStep(-100);
    EXPECT_EQ(requests.take(), Words{"jump 0"});
    state.spinStep(-1);
    EXPECT_EQ(requests.take(), Words{"jump 0"}) << "at 0 a step down stays at 0";
    state.spinStep(29);
    state.spinStep(1);
    EXPECT_EQ(requests.take(), (Words{"jump 29", "jump 30"}));
    state.spinStep(5);
    EXPECT_EQ(requests.take(), Words{"jump 30"}) << "at the duration a step up stays there";
    // A jump to the end shows 0:30, whereas a tick that reaches the end resets to 0:00.
    EXPECT_EQ(state.positionText(), "0:30");
}

TEST_F(Controller, theSpinMovesAloneWhileStopped)
{
    state.spinStep(7);
    EXPECT_EQ(requests.take(), Words{});
    EXPECT_EQ(state.positionText(), "0:00");
    // While stopped the spin's value and the text part ways: 7 against 0:00.
    EXPECT_EQ(state.elapsedSeconds(), 7);
    state.play();
    EXPECT_EQ(state.positionText(), "0:00");
    EXPECT_EQ(state.elapsedSeconds(), 0) << "Play starts the clock at 0 whatever the spin showed";
}

TEST_F(Controller, editPausesFirstAndSaveStopsFirst)
{
    state.play();
    requests.take();
    state.edit();
    EXPECT_EQ(requests.take(), (Words{"pause", "edit"}));
    EXPECT_EQ(state.takeFocus(), ControllerState::Focus::PlayButton);
    // The program is still paused from Edit, and that counts as running here: Save sends "stop"
    // before it asks for the name.
    state.save();
    EXPECT_EQ(requests.take(), (Words{"stop", "save as"}));
    EXPECT_EQ(mode(), "stopped &Start");
    // While stopped, Save asks for Save As all the same.
    state.save();
    EXPECT_EQ(requests.take(), Words{"save as"});
}

TEST_F(Controller, cancellingOpenLeavesTheClockOnThePlayingProgram)
{
    state.setDuration(120000);
    state.play();
    ticks(12);
    // 12400 ms agrees with the 12 ticks: both show 0:12, the part below a second being dropped.
    requests.now.elapsedMs = 12400;
    requests.take();
    state.open();
    EXPECT_EQ(requests.take(), Words{"open"});
    EXPECT_EQ(mode(), "running &Start");
    EXPECT_TRUE(state.tickActive());
    EXPECT_EQ(state.positionText(), "0:12");

    // A program loaded by the flow stops the controller through the view.
    requests.onOpen = [this] {
        // The model is stopped as well, or playback() would still report a playing program once
        // the open request returns.
        requests.now = {};
        state.syncStopped();
    };
    state.open();
    EXPECT_EQ(mode(), "stopped &Start");
    EXPECT_FALSE(state.tickActive());
    EXPECT_EQ(state.positionText(), "0:00");
}

TEST_F(Controller, theMenusOperationsKeepTheControllerInStep)
{
    state.setDuration(120000);
    state.syncPaused(); // not running: nothing
    EXPECT_EQ(mode(), "stopped &Start");
    state.syncRunning();
    EXPECT_EQ(mode(), "running &Start");
    EXPECT_EQ(state.takeFocus(), ControllerState::Focus::StopButton);
    ticks(5);
    state.syncPaused();
    EXPECT_EQ(mode(), "running+paused &Resume");
    state.syncRunning();
    EXPECT_EQ(state.positionText(), "0:05") << "resumed from the menu, the clock goes on";
    state.syncStopped();
    EXPECT_EQ(mode(), "stopped &Start");
    EXPECT_EQ(state.positionText(), "0:00");
    state.pauseForEdit();
    // The log wasn't emptied earlier in this test, so this also shows that the sync calls and the
    // unpaused ticks sent nothing.
    EXPECT_EQ(requests.take(), Words{}) << "nothing to pause while stopped";
    EXPECT_EQ(state.takeFocus(), ControllerState::Focus::PlayButton);
}

TEST_F(Controller, openingOnAPlayingProgramShowsItsTimeAndRunsTheClockOnlyWhenUnpaused)
{
    state.setDuration(600000);
    // 75300 ms is 75 whole seconds, shown as 1:15.
    state.takePlayback({true, false, 75300});
    EXPECT_EQ(mode(), "running &Start");
    EXPECT_EQ(state.positionText(), "1:15");
    EXPECT_TRUE(state.tickActive());
    state.takePlayback({true, true, 9000});
    EXPECT_EQ(mode(), "running+paused &Resume");
    // Pausing a running state keeps the tick active for the repaints; taking over a paused
    // playback leaves it off.
    EXPECT_FALSE(state.tickActive());
    state.takePlayback({});
    EXPECT_EQ(mode(), "stopped &Start");
    EXPECT_EQ(state.positionText(), "0:00");
}

TEST_F(Controller, slidersSendTheirPositionOnlyWhenTheUserMovesThem)
{
    state.waveSliderMoved(37);
    state.midiSliderMoved(100);
    state.setWaveSlider(80);
    // Beyond the end of the slider, so it is held at 100. Setting a slider sends nothing, which
    // keeps the log at the two moves.
    state.setMidiSlider(150);
    EXPECT_EQ(requests.take(), (Words{"wave 37", "midi 100"}));
    EXPECT_EQ(state.waveSlider(), 80);
    EXPECT_EQ(state.midiSlider(), 100);
}

TEST_F(Controller, durationSetsTheTextAndTheSpinRange)
{
    // 90500 ms is cut to 90 whole seconds for both the text and the range.
    state.setDuration(90500);
    EXPECT_EQ(state.durationText(), "1m:30s");
    EXPECT_EQ(state.spinMaximum(), 90);
    // A damaged program's negative duration gives an empty range, not a reversed one.
    state.setDuration(-5000);
    EXPECT_EQ(state.spinMaximum(), 0);
    state.spinStep(3);
    EXPECT_EQ(state.elapsedSeconds(), 0);
}
