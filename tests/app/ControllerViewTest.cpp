// The controller and the New and Load Display flows in the running program: the view's side
// of the controller's requests, its placement, and the flows with their dialogs answered.

#include "ShellTestSupport.h"
#include "TemplateDisplay.h"
#include "controllerwindow/CController.h"
#include "controllerwindow/CControllerDialog.h"
#include "controllerwindow/ControllerButton.h"
#include "dialogs/CreateNewDisplayDialog.h"
#include "dialogs/LoadDisplayDialog.h"
#include "dialogs/NewProgramDialog.h"
#include "model/Archive.h"
#include "model/CPresets.h"
#include "model/InstallFolder.h"
#include "model/ProgramFile.h"
#include "shell/ProgramFlows.h"
#include "widgets/AcceleratingUpDown.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <functional>

using namespace glimra;
using app::AppSettings;
using app::CMainFrame;

namespace {

//! A playable display: one pattern on its first row, flickering at 5 Hz in a steady colour.
std::unique_ptr<model::CDisplay> presetDisplay(const std::string& name, std::int32_t duration = 60000)
{
    // Durations are in milliseconds: the default 60000 shows as "1m:00s" in the controller.
    auto d = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = name,
                                                                    .duration = duration,
                                                                    .reserved1 = 1,
                                                                    .columns = 6,
                                                                    .rows = 4,
                                                                    .cellWidth = 20,
                                                                    .cellHeight = 20,
                                                                    .padding = 1});
    auto program = std::make_unique<model::CProgram>("Row", duration);
    program->pattern = std::make_unique<model::CPattern>("Row");
    // One cell in each of the six columns, all on row 0.
    for (int c = 0; c < 6; ++c)
        program->pattern->addCell(c, 0);
    // One value for each envelope, in index order. The array is sized by kEnvelopeCount: too many
    // values don't compile, and a missing one would become 0.
    const std::int32_t values[model::kEnvelopeCount] = {200, 250, 120, 40, 200};
    for (int e = 0; e < model::kEnvelopeCount; ++e) {
        program->envelope(e).setDuration(duration);
        // The node at 0 and the one at the end hold the same value, so the envelope stays level
        // over the whole duration.
        program->envelope(e).addNode(0, values[e]);
        program->envelope(e).addNode(duration, values[e]);
    }
    // Ownership passes to the display; program is empty from here on.
    d->appendProgram(std::move(program));
    return d;
}

//! The template: "New program", 2:00, every envelope from 100 + e at 0 to 200 + e at 2:00.
std::unique_ptr<model::CDisplay> templateDisplay()
{
    return test::twoMinuteTemplate(100);
}

//! The program started with a presets.dat of its own: count displays, "Preset 1" onwards,
//! the last of them the template. The flows' dialogs are answered by the test.
class ControllerShell : public test::Shell
{
protected:
    // Writes presets.dat into a folder of the test's own, points the program at that folder and
    // only then starts it. The template takes one of the count: 3 gives "Preset 1", "Preset 2" and
    // the template, and 1 gives the template alone. It may be called again in the same test after
    // exit().
    void startWithPresets(int count)
    {
        model::CPresets presets;
        for (int i = 1; i < count; ++i)
            presets.displays.push_back(presetDisplay("Preset " + std::to_string(i)));
        presets.displays.push_back(templateDisplay());
        const QString folder = folders.path(QStringLiteral("install"));
        QDir().mkpath(folder);
        model::writeFileSafely(QFile::encodeName(folder + QStringLiteral("/presets.dat")).toStdString(),
                               [&](model::Archive& ar) { presets.serialize(ar); });
        model::setExecutableFolder(QFile::encodeName(folder).toStdString());
        // ASSERT_TRUE needs a function that returns void, and on a failed start it leaves this
        // helper before frame() is used.
        ASSERT_TRUE(start()) << boxes.warnings.join(QLatin1Char('\n')).toStdString();
        // Takes the place of showing a dialog and waiting for a user. With no answer set, the
        // dialog counts as cancelled; otherwise the answer presses the dialog's own buttons and
        // result() tells what they led to.
        frame().flows().setDialogRunner([this](QDialog& dialog) {
            if (!answer)
                return int(QDialog::Rejected);
            answer(dialog);
            return dialog.result();
        });
    }
    void TearDown() override
    {
        test::Shell::TearDown();
        // The folder is a setting of the whole process, so it is put back after the shell has been
        // torn down; otherwise later tests would still point at this test's install folder.
        model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    }

    app::CController& controller() { return frame().controller(); }
    // Call it only while the controller is open: the expectation records a failure but doesn't
    // return, and the window is dereferenced next.
    app::CControllerDialog& window()
    {
        EXPECT_TRUE(controller().isOpen());
        return *controller().window();
    }
    playback::Transport& transport() { return view().transport(); }
    // Triggers the action as a click on the menu item would. kIdViewController is a toggle, so two
    // calls in a row hide the controller and show it again.
    void menu(int id) { frame().action(id)->trigger(); }
    std::string programName() { return view().display()->name; }

    //! Answers the dialogs of a flow, one after another, then cancels any more.
    void answerWith(std::vector<std::function<void(QDialog&)>> answers)
    {
        // A std::function can be copied, and each call takes an answer off the queue. The shared
        // pointer makes all copies work on the same queue.
        auto queue =
            std::make_shared<std::deque<std::function<void(QDialog&)>>>(answers.begin(), answers.end());
        answer = [queue](QDialog& dialog) {
            if (queue->empty()) {
                dialog.reject();
                return;
            }
            // The answer leaves the queue before it runs, so a dialog opened from within it gets
            // the next answer and not the same one again.
            auto next = std::move(queue->front());
            queue->pop_front();
            next(dialog);
        };
    }
    //! The Load Display answer: OK on preset index (the names are kept in offered).
    std::function<void(QDialog&)> choosePreset(int index)
    {
        return [this, index](QDialog& d) {
            // A cast to a reference throws when the flow shows some other dialog, so an answer
            // can't be given to the wrong one.
            auto& dialog = dynamic_cast<app::LoadDisplayDialog&>(d);
            // The names are read before OK is clicked, so offered is filled whether or not the
            // flow loads anything.
            offered.clear();
            for (int i = 0; i < dialog.list().count(); ++i)
                offered << dialog.list().itemText(i);
            // With an empty list there is nothing to select: index 0 leaves the combo box at -1,
            // and OK is pressed without a choice.
            dialog.list().setCurrentIndex(index);
            dialog.okButton().click();
        };
    }
    static void browse(QDialog& d) { dynamic_cast<app::LoadDisplayDialog&>(d).browseButton().click(); }
    // Presses OK on the choice the dialog opens with, which is the template.
    static void fromTemplate(QDialog& d) { dynamic_cast<app::CreateNewDisplayDialog&>(d).okButton().click(); }
    //! The New program answer: sets the fields that are given and presses OK.
    static std::function<void(QDialog&)> newProgram(std::optional<QString> name,
                                                    std::optional<QString> duration,
                                                    std::optional<std::pair<int, int>> grid = std::nullopt)
    {
        // Copies its arguments, because the answer runs after newProgram() has returned.
        // std::nullopt leaves a field as the dialog filled it, while an empty QString is a value
        // and clears the name.
        return [=](QDialog& d) {
            auto& dialog = dynamic_cast<app::NewProgramDialog&>(d);
            if (name)
                dialog.nameEdit().setText(*name);
            if (duration) {
                // The duration is typed key by key over the selected old text, so it passes
                // through the field's own key handling, which setText() would bypass.
                dialog.durationEdit().setFocus();
                dialog.durationEdit().selectAll();
                QTest::keyClicks(&dialog.durationEdit(), *duration);
            }
            if (grid) {
                dialog.geometryEdit(app::NewProgramDialog::GridWidth).setText(QString::number(grid->first));
                dialog.geometryEdit(app::NewProgramDialog::GridHeight).setText(QString::number(grid->second));
            }
            dialog.okButton().click();
        };
    }

    // While this is empty, each dialog is rejected.
    std::function<void(QDialog&)> answer;
    // The texts of the Load Display list as choosePreset() last saw it.
    QStringList offered;
};

QPoint screenCentre()
{
    // Half the width and half the height of the primary screen, in whole pixels: 1366 x 768 gives
    // (683, 384).
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return {screen.width() / 2, screen.height() / 2};
}

} // namespace

TEST_F(ControllerShell, opensAtStartUpBesideTheScreensCentreOnTheStoppedFirstPreset)
{
    startWithPresets(3);
    ASSERT_TRUE(controller().isOpen());
    EXPECT_TRUE(window().isVisible());
    // The offset from the centre belongs to the opening at start-up with no place stored. Reopened
    // from the menu without a stored place, the window goes to the main window's stored place or
    // to the centre itself.
    EXPECT_EQ(window().pos(), screenCentre() + QPoint(168, 23));
    EXPECT_EQ(window().nameLabel().text(), "Preset 1");
    EXPECT_EQ(window().durationLabel().text(), "1m:00s");
    EXPECT_EQ(window().positionEdit().text(), "0:00");
    EXPECT_FALSE(controller().state().running());
    // The expected slider positions are worked out from the volumes in force, so the test assumes
    // no particular volume.
    const app::SoundVolumes volumes = view().currentVolumes();
    EXPECT_EQ(window().waveSlider().value(), sound::VolumeService::sliderPosition(volumes.wave));
    EXPECT_EQ(window().midiSlider().value(), sound::VolumeService::sliderPosition(volumes.midi));
    EXPECT_TRUE(controller().isOpen()) << "View > Controller shows its check mark";
    // A window becomes active only when the window system reports it, so this waits for it instead
    // of checking once.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &frame(); }))
        << "the main window keeps the keyboard";
}

TEST_F(ControllerShell, itsPlaceSurvivesARestartButNotAnExitWithItOpen)
{
    startWithPresets(3);
    window().move(200, 150);
    menu(CMainFrame::kIdViewController); // hide: the place is stored
    EXPECT_FALSE(controller().isOpen());
    // The default of -1 differs from both expected values, so a key that wasn't written can't
    // pass.
    EXPECT_EQ(AppSettings::readInt(AppSettings::kSection, AppSettings::kControllerX, -1), 200);
    EXPECT_EQ(AppSettings::readInt(AppSettings::kSection, AppSettings::kControllerY, -1), 150);
    menu(CMainFrame::kIdViewController);
    // Only hiding stores the place. This move is followed by an exit, so the next start has to
    // come back to (200, 150) and not to (260, 170).
    window().move(260, 170); // moved, then the program ends with it open
    exit();

    // Writes the presets anew but leaves the stored settings of the first run alone.
    startWithPresets(3);
    ASSERT_TRUE(controller().isOpen());
    EXPECT_EQ(window().pos(), QPoint(200, 150));
}

TEST_F(ControllerShell, withoutAStoredPlaceItOpensWhereTheMainWindowWasStored)
{
    startWithPresets(3);
    // Hiding stores the current place, so the keys can be removed only after this.
    menu(CMainFrame::kIdViewController);
    // Opens the store by the same organisation and application names as the program, to remove
    // keys from it directly.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLatin1(AppSettings::kOrganisation),
                       QString::fromLatin1(AppSettings::kApplication));
    settings.remove(QStringLiteral("Settings/ControllerX"));
    settings.remove(QStringLiteral("Settings/ControllerY"));
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kFrameX, 40);
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kFrameY, 30);
    menu(CMainFrame::kIdViewController);
    EXPECT_EQ(window().pos(), QPoint(40, 30));

    menu(CMainFrame::kIdViewController);
    // Removing the group takes all the keys below it, the frame's place included. It has to follow
    // the hiding, which has just stored the controller's place again.
    settings.remove(QStringLiteral("Settings"));
    menu(CMainFrame::kIdViewController);
    EXPECT_EQ(window().pos(), screenCentre()) << "frame.x and frame.y default to the screen's centre";

    // A place on no screen at all brings it back to its default place.
    menu(CMainFrame::kIdViewController);
    // Only X is overwritten; Y keeps the value stored by the hiding just before. One coordinate
    // far outside is enough to put the place off the screens.
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kControllerX, -30000);
    menu(CMainFrame::kIdViewController);
    EXPECT_EQ(window().pos(), screenCentre());
}

TEST_F(ControllerShell, aClickInTheViewShowsOrHidesItWithoutPausingAndRefitsTheFrame)
{
    startWithPresets(3);
    menu(CMainFrame::kIdControlPlay);
    // A size that differs from the fitted one, so that a refit shows. setFixedSize() also pins the
    // smallest and largest size, which the refit has to lift before the frame can change.
    frame().setFixedSize(500, 400);
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(controller().isOpen());
    EXPECT_EQ(view().size(), app::CGlimraView::fittedSize(*view().display()));
    EXPECT_NE(frame().size(), QSize(500, 400));
    // The second click brings the controller back, and the playback must have run on through both.
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(controller().isOpen());
    EXPECT_TRUE(transport().isPlaying());
    EXPECT_FALSE(transport().isPaused());
    EXPECT_TRUE(controller().state().running());
}

TEST_F(ControllerShell, openedOnAProgramPlayingFromTheMenuItShowsItsTimeAndItsStopStopsIt)
{
    startWithPresets(3);
    menu(CMainFrame::kIdViewController);
    menu(CMainFrame::kIdControlPlay);
    // jumpTo() takes seconds, while elapsedProgramTime() counts milliseconds. Jumping saves the
    // test from waiting for the time to pass.
    transport().jumpTo(15);
    menu(CMainFrame::kIdViewController);
    EXPECT_EQ(window().positionEdit().text(), "0:15");
    EXPECT_TRUE(window().tickTimer().isActive());
    EXPECT_EQ(window().playButton().text(), "&Start");
    // The controller was hidden when Play was chosen, yet its Stop acts on the transport, because
    // it took over the playing state when it opened.
    QTest::mouseClick(&window().stopButton(), Qt::LeftButton);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_EQ(window().positionEdit().text(), "0:00");

    // Paused from the menu while hidden: it opens paused, its clock standing.
    menu(CMainFrame::kIdControlPlay);
    transport().jumpTo(7);
    menu(CMainFrame::kIdControlPause);
    // The controller is still open from above, so this hides it and the next line opens it on the
    // paused playback.
    menu(CMainFrame::kIdViewController);
    menu(CMainFrame::kIdViewController);
    EXPECT_EQ(window().positionEdit().text(), "0:07");
    EXPECT_EQ(window().playButton().text(), "&Resume");
    // Opened on a pause, the timer isn't started; it is started when playing goes on.
    EXPECT_FALSE(window().tickTimer().isActive());
}

TEST_F(ControllerShell, theControlMenuKeepsItInStep)
{
    startWithPresets(3);
    menu(CMainFrame::kIdControlPlay);
    EXPECT_TRUE(controller().state().running());
    EXPECT_TRUE(window().tickTimer().isActive());
    menu(CMainFrame::kIdControlPause);
    EXPECT_TRUE(controller().state().paused());
    EXPECT_EQ(window().playButton().text(), "&Resume");
    menu(CMainFrame::kIdControlPlay);
    // The second Play ends the pause, as the Resume button would, and the state must follow.
    EXPECT_FALSE(controller().state().paused());
    menu(CMainFrame::kIdFileEdit);
    EXPECT_TRUE(transport().isPaused()) << "Edit pauses through the controller";
    EXPECT_TRUE(controller().state().paused());
    // Stop also ends the pause left by Edit, and the controller's timer with it.
    menu(CMainFrame::kIdControlStop);
    EXPECT_FALSE(controller().state().running());
    EXPECT_FALSE(window().tickTimer().isActive());
}

TEST_F(ControllerShell, itsButtonsSpinAndSlidersDriveThePlayback)
{
    startWithPresets(3);
    QTest::mouseClick(&window().playButton(), Qt::LeftButton);
    EXPECT_TRUE(transport().isPlaying());
    QTest::mouseClick(&window().pauseButton(), Qt::LeftButton);
    EXPECT_TRUE(transport().isPaused());

    // The spin jumps within the paused program; playing goes on from there.
    emit window().spin().stepRequested(20);
    // Twenty steps from 0:00 arrive as one jump. The transport can be compared exactly because it
    // stands still while paused.
    EXPECT_EQ(window().positionEdit().text(), "0:20");
    EXPECT_EQ(transport().elapsedProgramTime(), 20000);
    QTest::mouseClick(&window().playButton(), Qt::LeftButton);
    EXPECT_FALSE(transport().isPaused());
    // Playback runs on between the click and this reading, so only a lower bound holds.
    EXPECT_GE(transport().elapsedProgramTime(), 20000);

    QTest::mouseClick(&window().editButton(), Qt::LeftButton);
    EXPECT_TRUE(transport().isPaused()) << "Edit pauses before the editor";
    dialogs.saveNames = {};
    QTest::mouseClick(&window().saveButton(), Qt::LeftButton);
    EXPECT_FALSE(transport().isPlaying()) << "Save stops before Save As";
    EXPECT_EQ(dialogs.proposedNames, QStringList{"Preset 1.glm"});

    window().waveSlider().setFocus();
    // triggerAction() reports the move as a user's action, which a plain setValue() does not. Only
    // moves by the user are to change the volume.
    window().waveSlider().triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view().currentVolumes().wave, 0);
    // SliderMove leaves the position where it is and only reports it, so the position has to be
    // set first.
    window().midiSlider().setSliderPosition(50);
    window().midiSlider().triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(view().currentVolumes().midi, sound::VolumeService::valueForSlider(50));

    QTest::mouseClick(&window().hideButton(), Qt::LeftButton);
    EXPECT_FALSE(controller().isOpen());
}

TEST_F(ControllerShell, loadDisplayOffersThePresetsButTheTemplate)
{
    // The list leaves out the template and stops at 16 names: 1 preset shows 0, 5 show 4, and 20
    // show 16 rather than 19.
    for (const auto& [count, shown] : {std::pair{1, 0}, std::pair{5, 4}, std::pair{20, 16}}) {
        startWithPresets(count);
        answerWith({choosePreset(0)});
        // Called directly and not through the menu, because its result is checked below.
        const bool loaded = frame().flows().LoadDisplayFlow();
        EXPECT_EQ(offered.size(), shown) << count << " presets";
        if (shown > 0) {
            EXPECT_EQ(offered.front(), "Preset 1");
            EXPECT_EQ(offered.back(), QStringLiteral("Preset %1").arg(shown));
        }
        EXPECT_EQ(loaded, shown > 0) << "with no names, OK loads nothing";
        // Ends the program, so that the next pass can start it with a presets file of another
        // length.
        exit();
    }
}

TEST_F(ControllerShell, aChosenPresetBecomesAProgramWithoutAFile)
{
    startWithPresets(5);
    menu(CMainFrame::kIdControlPlay);
    // The index counts from 0, so 2 is "Preset 3".
    answerWith({choosePreset(2)});
    QTest::mouseClick(&window().openButton(), Qt::LeftButton);
    EXPECT_EQ(programName(), "Preset 3");
    EXPECT_EQ(view().presetIndex(), 2);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_FALSE(files().isModified());
    EXPECT_FALSE(files().isFileBacked());
    EXPECT_EQ(title(), "Glimra - Preset 3");
    EXPECT_EQ(window().nameLabel().text(), "Preset 3");
    EXPECT_FALSE(controller().state().running());
    EXPECT_FALSE(window().tickTimer().isActive());

    // A preset has no file behind it, so Save has to ask for one and proposes the display's name
    // with .glm added.
    menu(CMainFrame::kIdFileSave);
    EXPECT_EQ(dialogs.proposedNames, QStringList{"Preset 3.glm"});
}

TEST_F(ControllerShell, cancellingLoadDisplayLeavesThePlaybackButOkAndBrowseStopIt)
{
    startWithPresets(5);
    QTest::mouseClick(&window().playButton(), Qt::LeftButton);
    // The jump goes to the transport, not through the controller's spin. The 0:09 expected after
    // the cancelled Open is therefore the playback's own time.
    transport().jumpTo(9);
    // An empty queue cancels the first dialog that appears.
    answerWith({});
    QTest::mouseClick(&window().openButton(), Qt::LeftButton);
    EXPECT_TRUE(transport().isPlaying());
    EXPECT_EQ(programName(), "Preset 1");
    EXPECT_TRUE(controller().state().running()) << "the controller's clock goes on too";
    EXPECT_TRUE(window().tickTimer().isActive());
    EXPECT_EQ(window().positionEdit().text(), "0:09");

    answerWith({browse}); // and the open dialog is cancelled
    // Browse has already stopped the playback when the file dialog appears, so cancelling there
    // keeps the program but not its playing.
    menu(CMainFrame::kIdFileOpen);
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_EQ(programName(), "Preset 1");
    EXPECT_FALSE(controller().state().running());

    // A modified program is offered for saving before it goes, by name.
    files().setModified(true);
    menu(CMainFrame::kIdControlPlay);
    answerWith({choosePreset(1)});
    menu(CMainFrame::kIdFileOpen);
    EXPECT_EQ(boxes.questions, QStringList{"Program Preset 1 has changed. Save the changes?"});
    EXPECT_EQ(programName(), "Preset 2");
}

TEST_F(ControllerShell, newWithoutChangesGivesTheTemplateUnmodified)
{
    startWithPresets(3);
    files().setModified(true);
    answerWith({fromTemplate, newProgram(std::nullopt, std::nullopt)});
    QTest::mouseClick(&window().newButton(), Qt::LeftButton);
    // New asks without the program's name, whereas Open quotes it.
    EXPECT_EQ(boxes.questions, QStringList{"Program has changed. Save the changes?"});
    EXPECT_EQ(programName(), "New program");
    EXPECT_EQ(view().display()->duration, 120000);
    EXPECT_EQ(view().display()->columns, 8);
    EXPECT_EQ(view().display()->cellWidth, 32);
    // Accepting the fields as they stand doesn't count as a change, even though the program has no
    // file yet.
    EXPECT_FALSE(files().isModified());
    EXPECT_FALSE(files().isFileBacked());
    EXPECT_EQ(title(), "Glimra - New program");
    EXPECT_EQ(window().durationLabel().text(), "2m:00s");
    menu(CMainFrame::kIdFileSave);
    EXPECT_EQ(dialogs.proposedNames, QStringList{"New program.glm"}) << "Save asks for a file name";
}

TEST_F(ControllerShell, newTakesTheNameDurationAndGeometryGiven)
{
    startWithPresets(3);
    answerWith(
        {fromTemplate, newProgram(QStringLiteral("My show"), QStringLiteral("1:00"), std::pair{10, 6})});
    menu(CMainFrame::kIdFileNew);
    // Refers to the display now in the view. The second New below replaces that display, so d must
    // not be used after it.
    const model::CDisplay& d = *view().display();
    EXPECT_EQ(d.name, "My show");
    EXPECT_TRUE(files().isModified());
    // The path is only a proposal made from the name; typing a name also marks the program as
    // modified.
    EXPECT_EQ(files().currentPath(), "My show.glm");
    EXPECT_EQ(title(), "Glimra - My show");
    EXPECT_EQ(d.duration, 60000);
    for (const auto& program : d.programs)
        for (const auto& envelope : program->envelopes) {
            // Stops here unless there are two nodes, because node(1) is read next. The end node
            // has moved from the template's 120000 to the new 60000.
            ASSERT_EQ(envelope.nodeCount(), 2u);
            EXPECT_EQ(envelope.node(1).time, 60000);
        }
    // Gives the place of cell c in the pattern of program p, with the column as x and the row as
    // y.
    const auto cell = [&](int p, int c) {
        const auto& x = d.program(p).pattern->cells[c];
        return QPoint(x.column, x.row);
    };
    // A 10 by 6 grid ends at column 9 and row 5. The first two cells of each of the two programs
    // must lie in its four corners, not in those of the template's 8 columns.
    EXPECT_EQ(cell(0, 0), QPoint(0, 0));
    EXPECT_EQ(cell(0, 1), QPoint(9, 5));
    EXPECT_EQ(cell(1, 0), QPoint(9, 0));
    EXPECT_EQ(cell(1, 1), QPoint(0, 5));
    // Ten columns of 32 pixels and 2 more give 322, six rows give 194: the cell size stays the
    // template's while the grid changes.
    EXPECT_EQ(view().size(), QSize(10 * 32 + 2, 6 * 32 + 2)) << "the main window is sized to the new grid";
    EXPECT_EQ(window().nameLabel().text(), "My show");
    EXPECT_EQ(window().durationLabel().text(), "1m:00s");

    // Played, it runs to its new end: its patterns run for the new duration too.
    for (const auto& program : d.programs)
        EXPECT_EQ(program->duration, 60000);

    // The name is given but empty, unlike std::nullopt, and the program falls back to the
    // template's name.
    answerWith({fromTemplate, newProgram(QString(), std::nullopt)});
    menu(CMainFrame::kIdFileNew);
    EXPECT_EQ(programName(), "New program");
}

TEST_F(ControllerShell, cancellingNewKeepsTheProgramStopped)
{
    startWithPresets(3);
    menu(CMainFrame::kIdControlPlay);
    // One answer for two dialogs: the second finds the queue empty and is cancelled.
    answerWith({fromTemplate}); // then Cancel in "New program"
    QTest::mouseClick(&window().newButton(), Qt::LeftButton);
    EXPECT_EQ(programName(), "Preset 1");
    // New stops the playback before its dialogs are done, so cancelling doesn't bring it back; a
    // cancelled Load Display leaves it playing.
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_FALSE(controller().state().running());

    answerWith({}); // Cancel in "Create new display"
    menu(CMainFrame::kIdFileNew);
    EXPECT_EQ(programName(), "Preset 1");
}

TEST_F(ControllerShell, createDisplayFromMidiFileRunsTheMidiImport)
{
    startWithPresets(3);
    int imports = 0;
    // Replaces the import with a counter, so no MIDI file is needed. It holds a reference to the
    // local imports, which lives as long as this test body.
    frame().flows().setMidiImport([&imports] { ++imports; });
    answerWith({[](QDialog& d) {
        auto& dialog = dynamic_cast<app::CreateNewDisplayDialog&>(d);
        dialog.fromMidiButton().click();
        dialog.okButton().click();
    }});
    menu(CMainFrame::kIdFileNew);
    EXPECT_EQ(imports, 1);
    // The import here does nothing but count, so the program must still be the one from the start:
    // the flow itself doesn't put the template in its place.
    EXPECT_EQ(programName(), "Preset 1");
}
