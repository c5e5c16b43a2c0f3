/*
 * Drives the controller window with simulated clicks, keys, drags and clock ticks, then checks the
 * requests it sends and the texts it shows. A recording Requests object stands in for the view
 * behind ControllerState: it logs requests as short texts and keeps the playback snapshot that
 * playback() hands back. Tests empty the log with take() between steps, so an expectation covers
 * just the actions since the previous one. The button pictures are tested apart, without a window.
 */
#include "controllerwindow/CControllerDialog.h"
#include "controllerwindow/ControllerButton.h"
#include "controllerwindow/ControllerState.h"
#include "support/QtEnvironment.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace glimra::app;

namespace {

// Google Test takes ownership of the environment, so nothing here deletes it. Registering it from
// a static initializer puts it in place before the first test starts.
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new glimra::test::QtEnvironment("app_controller_tests"));

using Words = std::vector<std::string>;

//! Records the window's requests; the program plays as the requests say.
class Requests final : public ControllerRequests
{
public:
    // Logged and nothing more. Play, pause and stop are the requests that also change the
    // snapshot.
    void requestClose() override { sent.push_back("close"); }
    void requestPlay() override
    {
        sent.push_back("play");
        // Replaces the whole snapshot, so nothing of an earlier pause carries over into a resumed
        // program.
        now = {true, false, 0};
    }
    void requestPause() override
    {
        sent.push_back("pause");
        now.paused = true;
    }
    void requestStop() override
    {
        sent.push_back("stop");
        now = {};
    }
    void requestEdit() override { sent.push_back("edit"); }
    void requestOpen() override { sent.push_back("open"); }
    void requestNew() override { sent.push_back("new"); }
    void requestJump(int seconds) override { sent.push_back("jump " + std::to_string(seconds)); }
    void requestPausedRepaint() override { sent.push_back("repaint"); }
    void requestSaveAs() override { sent.push_back("save as"); }
    void requestWaveVolume(int percent) override { sent.push_back("wave " + std::to_string(percent)); }
    void requestMidiVolume(int percent) override { sent.push_back("midi " + std::to_string(percent)); }
    PlaybackSnapshot playback() const override { return now; }

    // Hands over the log and leaves it empty, so that the next expectation does not see these
    // requests again.
    Words take() { return std::exchange(sent, {}); }

    Words sent;
    PlaybackSnapshot now;
};

// Fixture with a shown, active controller window on a named program of 90.5 seconds, with the
// recorder answering its requests.
class ControllerWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The half second matters to the clock test: position 1:30 lies inside the program and
        // 1:31 lies beyond it.
        state.setDuration(90500);
        state.setName("Alpha Glow");
        window = std::make_unique<CControllerDialog>(state);
        window->show();
        window->activateWindow();
        // Focus checks and Alt shortcuts need an active window. A failure here is fatal, so the
        // test body is then skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    //! The centre of the slider's channel at value.
    static QPoint channelPoint(const QSlider& slider, int value)
    {
        // initFrom() copies just the general widget state. The orientation and range must be
        // filled in by hand before the style can lay out the groove.
        QStyleOptionSlider option;
        option.initFrom(&slider);
        option.orientation = slider.orientation();
        option.minimum = slider.minimum();
        option.maximum = slider.maximum();
        const QRect groove =
            slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &slider);
        // Maps the value linearly onto the groove. With a groove starting at 10 and 101 pixels
        // wide, value 40 of 0 to 100 gives 10 + 100 * 40 / 100 = 50. The slider's range must not
        // be empty, as it is the divisor.
        const int x = groove.left() + (groove.width() - 1) * (value - slider.minimum()) /
                                          (slider.maximum() - slider.minimum());
        return {x, groove.center().y()};
    }

    // The order matters: the state refers to the requests and the window to the state. Members are
    // destroyed in reverse, so the window goes first and the recorder last.
    Requests requests;
    ControllerState state{requests};
    std::unique_ptr<CControllerDialog> window;
};

} // namespace

TEST_F(ControllerWindow, isAToolWindowWhoseControlsExplainThemselvesAndWhoseHelpIsItsSection)
{
    // A floating tool window: nothing to minimize, maximize or close from its title bar.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    // The result is nonzero as soon as one of the three hints is set, so this rules out each of
    // them.
    EXPECT_FALSE(window->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint));

    const QWidget* controls[] = {&window->nameLabel(),    &window->durationLabel(), &window->playButton(),
                                 &window->pauseButton(),  &window->stopButton(),    &window->spin(),
                                 &window->positionEdit(), &window->waveSlider(),    &window->midiSlider(),
                                 &window->openButton(),   &window->newButton(),     &window->editButton(),
                                 &window->saveButton(),   &window->hideButton()};
    QStringList texts;
    for (const QWidget* control : controls) {
        EXPECT_FALSE(control->whatsThis().isEmpty()) << control->metaObject()->className();
        texts << control->whatsThis();
    }
    // removeDuplicates() returns how many entries it removed, so 0 means that no two controls
    // share a text.
    EXPECT_EQ(texts.removeDuplicates(), 0);

    // F1 anywhere in it opens the manual where the controller is described.
    for (QWidget* focus :
         {static_cast<QWidget*>(&window->playButton()), static_cast<QWidget*>(&window->hideButton())}) {
        focus->setFocus();
        // Waits until the focus has really moved, because contextTopic() is given no widget to
        // look up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }));
        EXPECT_EQ(HelpWindow::contextTopic(), QString::fromLatin1(CControllerDialog::kHelpTopic));
    }
}

TEST_F(ControllerWindow, showsTheProgramsNameDurationAndPosition)
{
    EXPECT_EQ(window->windowTitle(), "Glimra controller");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window->nameLabel().text(), "Alpha Glow");
    // The 90500 ms set by the fixture lose their half second in the display.
    EXPECT_EQ(window->durationLabel().text(), "1m:30s");
    EXPECT_EQ(window->positionEdit().text(), "0:00");
    EXPECT_TRUE(window->positionEdit().isReadOnly());
    EXPECT_EQ(window->playButton().text(), "&Start");
    EXPECT_EQ(window->waveSlider().maximum(), 100);
    EXPECT_EQ(window->midiSlider().minimum(), 0);
}

TEST_F(ControllerWindow, buttonsSendTheirRequestsAndMoveTheFocusAndCaption)
{
    // A single window goes through the whole sequence, so each block starts from the playback
    // state the previous one left.
    QTest::mouseClick(&window->playButton(), Qt::LeftButton);
    EXPECT_EQ(requests.take(), Words{"play"});
    EXPECT_TRUE(window->stopButton().hasFocus());
    EXPECT_TRUE(window->tickTimer().isActive());
    EXPECT_EQ(window->tickTimer().interval(), 1000);

    QTest::mouseClick(&window->pauseButton(), Qt::LeftButton);
    EXPECT_EQ(requests.take(), Words{"pause"});
    EXPECT_EQ(window->playButton().text(), "&Resume");

    QTest::mouseClick(&window->editButton(), Qt::LeftButton);
    EXPECT_EQ(requests.take(), Words{"edit"}) << "already paused: only the edit request";
    EXPECT_TRUE(window->playButton().hasFocus());

    QTest::mouseClick(&window->saveButton(), Qt::LeftButton);
    // The paused program is stopped before the save request goes out; the comparison covers the
    // order too.
    EXPECT_EQ(requests.take(), (Words{"stop", "save as"}));
    EXPECT_FALSE(window->tickTimer().isActive());
    EXPECT_EQ(window->playButton().text(), "&Start");

    // The program is stopped by now, so these send one request each, with no stop before them. The
    // hide button's request is the close request.
    QTest::mouseClick(&window->openButton(), Qt::LeftButton);
    QTest::mouseClick(&window->newButton(), Qt::LeftButton);
    QTest::mouseClick(&window->hideButton(), Qt::LeftButton);
    EXPECT_EQ(requests.take(), (Words{"open", "new", "close"}));
}

TEST_F(ControllerWindow, theClockShowsEverySecondInThePositionText)
{
    QTest::mouseClick(&window->playButton(), Qt::LeftButton);
    // Ticks are fed in by hand instead of waiting for the timer; each advances the position by one
    // second.
    for (int i = 0; i < 65; ++i)
        state.tick();
    EXPECT_EQ(window->positionEdit().text(), "1:05");
    for (int i = 0; i < 25; ++i)
        state.tick();
    EXPECT_EQ(window->positionEdit().text(), "1:30") << "1:30 is still within 1m:30.5s";
    // The 91st tick reaches 91000 ms, past the 90500 ms duration, whereas the 90th was still
    // inside it.
    state.tick();
    EXPECT_EQ(window->positionEdit().text(), "0:00") << "ran out once the duration had passed";
    EXPECT_FALSE(window->tickTimer().isActive());
}

TEST_F(ControllerWindow, enterAndEscAskToCloseButEnterPressesAFocusedPushButton)
{
    window->playButton().setFocus();
    // The keys go to the window itself while the play button has the focus. Return then asks to
    // close and does not press that button.
    QTest::keyClick(window.get(), Qt::Key_Return);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(requests.take(), (Words{"close", "close"}));
    EXPECT_TRUE(window->isVisible()) << "the view closes the window, not the window itself";

    window->openButton().setFocus();
    // This time the push button receives the key. The log must hold its request alone, without a
    // close request.
    QTest::keyClick(&window->openButton(), Qt::Key_Return);
    EXPECT_EQ(requests.take(), Words{"open"});
}

TEST_F(ControllerWindow, thePlayCaptionGivesThePlayButtonItsMnemonic)
{
    // Polls in steps of 20 ms while events are processed, and returns as soon as something is
    // logged. The time is thus an upper limit: an expected request ends the wait early, an
    // expected silence takes all of it.
    const auto sentWithin = [this](int ms) {
        for (int waited = 0; waited < ms && requests.sent.empty(); waited += 20)
            QTest::qWait(20);
        return requests.take();
    };
    // Alt+S is shared by "&Start" and "&Save...": a press only moves the focus between them.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::AltModifier);
    // The caption is still "&Start", so Alt+R belongs to no button yet.
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(sentWithin(300), Words{});

    QTest::mouseClick(&window->playButton(), Qt::LeftButton);
    QTest::mouseClick(&window->pauseButton(), Qt::LeftButton);
    // Drops the play and pause requests just made, so that the shortcut's own request is the one
    // found below.
    requests.take();
    QTest::keyClick(window.get(), Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(sentWithin(2000), Words{"play"}) << "Alt+R resumes";
}

TEST_F(ControllerWindow, slidersSendTheirNewPositionForClicksKeysAndDragsButNotForTheRelease)
{
    QSlider& wave = window->waveSlider();
    state.setWaveSlider(50);
    ASSERT_EQ(wave.value(), 50);
    EXPECT_EQ(requests.take(), Words{}) << "setting a slider sends nothing back";

    QTest::mouseClick(&wave, Qt::LeftButton, {}, channelPoint(wave, 90));
    Words sent = requests.take();
    // The test does not fix where a click in the channel lands. It requires exactly one request,
    // carrying the value the slider ended on, and a move upwards from 50.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent.front(), "wave 0");
    EXPECT_EQ(sent.front(), "wave " + std::to_string(wave.value()));
    EXPECT_GT(wave.value(), 50);

    wave.setFocus();
    const int before = wave.value();
    // One arrow key press is one step down, so the request carries the old value less 1.
    QTest::keyClick(&wave, Qt::Key_Left);
    EXPECT_EQ(requests.take(), Words{"wave " + std::to_string(before - 1)});

    QSlider& midi = window->midiSlider();
    state.setMidiSlider(0);
    QStyleOptionSlider option;
    option.initFrom(&midi);
    option.minimum = 0;
    option.maximum = 100;
    // The handle's rectangle depends on the slider position, so it is set here to match the 0
    // given to the slider above; channelPoint() needs just the groove.
    option.sliderPosition = 0;
    option.orientation = Qt::Horizontal;
    const QRect handle =
        midi.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &midi);
    // Pressing on the handle itself begins a drag, where a press beside it would be a click in the
    // channel.
    QTest::mousePress(&midi, Qt::LeftButton, {}, handle.center());
    QTest::mouseMove(&midi, channelPoint(midi, 40));
    QTest::mouseMove(&midi, channelPoint(midi, 60));
    sent = requests.take();
    ASSERT_FALSE(sent.empty());
    // The number of requests during the drag is left open; the last must match the handle.
    // sliderPosition() is read because it follows the handle even when value() waits for the
    // release.
    EXPECT_EQ(sent.back(), "midi " + std::to_string(midi.sliderPosition()));
    // Released at the point of the last move, so there is no new position left to report.
    QTest::mouseRelease(&midi, Qt::LeftButton, {}, channelPoint(midi, 60));
    EXPECT_EQ(requests.take(), Words{}) << "the end of a drag sends nothing";
}

TEST_F(ControllerWindow, theSpinStepsByOneAndFasterWhenHeld)
{
    qint64 now = 0;
    AcceleratingUpDown& spin = window->spin();
    // The spin reads the time through a reference to now, so assigning to now moves its clock on
    // without waiting.
    spin.setClock([&now] { return now; });
    QTest::mouseClick(&window->playButton(), Qt::LeftButton);
    // Brings the position to 10 seconds, the start for the jumps counted below.
    for (int i = 0; i < 10; ++i)
        state.tick();
    requests.take();

    const QPoint right(spin.width() - 3, spin.height() / 2);
    const QPoint left(2, spin.height() / 2);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, right);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, left);
    QTest::mouseClick(&spin, Qt::LeftButton, {}, left);
    // Each jump starts from where the one before left the position: 10 + 1 = 11, then back to 10
    // and 9.
    EXPECT_EQ(requests.take(), (Words{"jump 11", "jump 10", "jump 9"}));

    QTest::mousePress(&spin, Qt::LeftButton, {}, right);
    // The press itself stepped by 1, from 9 to 10. The repeat at 2500 ms steps by 5 to 15, and the
    // one at 6000 ms by 20 to 35. Calling repeatNow() takes the place of the repeat timer.
    now = 2500;
    spin.repeatNow();
    now = 6000;
    spin.repeatNow();
    QTest::mouseRelease(&spin, Qt::LeftButton, {}, right);
    EXPECT_EQ(requests.take(), (Words{"jump 10", "jump 15", "jump 35"}));
    EXPECT_EQ(window->positionEdit().text(), "0:35");
}

TEST(ControllerButtonPictures, areDrawnAtTheScreensPixelDensityInThreeLooks)
{
    const QSize size(18, 18);
    for (auto kind :
         {ControllerButton::Kind::Play, ControllerButton::Kind::Pause, ControllerButton::Kind::Stop}) {
        // Size and density are the same for all three, so a difference can come from the look
        // alone.
        const QImage up = ControllerButton::picture(kind, ControllerButton::Look::Up, size, 1.0);
        const QImage down = ControllerButton::picture(kind, ControllerButton::Look::Down, size, 1.0);
        const QImage focused = ControllerButton::picture(kind, ControllerButton::Look::Focused, size, 1.0);
        EXPECT_NE(up, down);
        EXPECT_NE(up, focused);
        EXPECT_NE(down, focused);

        // At twice the density the picture has twice the pixels each way, and its detail is
        // drawn at that density, not enlarged from the small one.
        const QImage sharp = ControllerButton::picture(kind, ControllerButton::Look::Up, size, 2.0);
        // Must hold before the comparison below, because images of different sizes are unequal
        // whatever they show.
        ASSERT_EQ(sharp.size(), size * 2);
        // The fast transformation repeats existing pixels, which is what a picture enlarged from
        // the small one would look like.
        const QImage enlarged = up.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // Both are converted to one format first, since a difference in format alone would already
        // make the images unequal.
        EXPECT_NE(sharp.convertToFormat(QImage::Format_ARGB32),
                  enlarged.convertToFormat(QImage::Format_ARGB32));
    }
    EXPECT_EQ(ControllerButton::pictureName(ControllerButton::Kind::Pause, ControllerButton::Look::Down),
              "PAUSED");
}
