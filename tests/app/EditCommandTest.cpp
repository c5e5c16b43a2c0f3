// The view's edit command in the running program: what the Edit Program dialog is opened on,
// and what OK and Cancel then do to the program, its playback, the controller and the frame.
// The dialog itself is answered by the test, which edits the dialog's state as a user would.

#include "ShellTestSupport.h"
#include "controllerwindow/CController.h"
#include "controllerwindow/CControllerDialog.h"
#include "controllerwindow/ControllerButton.h"
#include "model/InstallFolder.h"
#include "model/ProgramFile.h"
#include "playback/RealTimerService.h"
#include "support/QtEnvironment.h"

#include <QCoreApplication>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

using namespace glimra;
using app::CMainFrame;
using editor::EditField;
using editor::EditProgramState;

namespace {

// Registered while the program's globals are set up, before any test runs; googletest then owns
// the object. The folder is set in a callback because applicationDirPath needs the application
// object, which does not exist yet at this point.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(
    new test::QtEnvironment("app_edit_tests", test::QtEnvironment::UserFolders::Private, [] {
        model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    }));

using Edit = std::function<void(EditProgramState&)>;

//! "Edited", 2:00 on a grid of 10 x 6 cells of 16 x 16 pixels: "Left" holds (0,0), (1,0) and
//! (8,5), "Right" holds (9,0) and (9,5); every pattern flickers every 90 ms in one colour.
std::unique_ptr<model::CDisplay> editedDisplay()
{
    auto d = test::plainDisplay("Edited", 10, 6, 16, 16);
    d->duration = 120000;
    const auto pattern = [&](const char* name, std::vector<std::pair<int, int>> cells) {
        auto program = std::make_unique<model::CProgram>(name, d->duration);
        program->pattern = std::make_unique<model::CPattern>(name);
        for (const auto& [column, row] : cells)
            program->pattern->addCell(column, row);
        // Both patterns get the bounds of the full grid, whatever cells they hold, so a test can
        // tell carried bounds from recomputed ones.
        program->pattern->bounds = {0, 0, 9, 5};
        const std::int32_t values[model::kEnvelopeCount] = {90, 200, 100, 50, 128};
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            // Two nodes of equal value, at the start and at the end, keep the envelope constant
            // over the whole duration.
            program->envelope(e).addNode(0, values[e]);
            program->envelope(e).addNode(d->duration, values[e]);
        }
        d->appendProgram(std::move(program));
    };
    pattern("Left", {{0, 0}, {1, 0}, {8, 5}});
    pattern("Right", {{9, 0}, {9, 5}});
    return d;
}

// The cells come in the order in which they are stored, so comparing the result also checks that
// order.
std::vector<std::pair<int, int>> cellsOf(const model::CProgram& program)
{
    std::vector<std::pair<int, int>> cells;
    for (const model::CCell& c : program.pattern->cells)
        cells.emplace_back(c.column, c.row);
    return cells;
}

// Runs each test on the two-pattern program in the started application. A test sets the dialog's
// answer first and then triggers the command; the fake dialog answers on the spot, so the outcome
// can be checked on the next line.
class EditCommand : public test::Shell
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(start()) << boxes.warnings.join(QLatin1Char('\n')).toStdString();
        view().replaceDisplay(editedDisplay());
        view().FitFrameToDisplay();
        // Replacing the display and fitting the frame come first, so a modified mark seen later
        // stems from the test's own command.
        files().setModified(false);
    }

    app::CController& controller() { return frame().controller(); }
    playback::Transport& transport() { return view().transport(); }
    model::CDisplay& display() { return *view().display(); }
    std::size_t armedTimers()
    {
        // The cast is to a reference, so another kind of timer service would throw here instead of
        // giving a wrong count.
        return dynamic_cast<playback::RealTimerService&>(transport().engine().timers()).armedCount();
    }
    void menu(int id) { frame().action(id)->trigger(); }
    void hideController()
    {
        // The controller can only be toggled, so its state is asked first; a blind toggle would
        // open a closed one.
        if (controller().isOpen())
            controller().ToggleController();
    }
    //! The dialog's answer: edit, then OK (true) or Cancel.
    void answer(Edit edit, bool ok)
    {
        // The edit is copied into the stored answer, since it may be a temporary of the caller. It
        // stays in force until the next answer is set. An empty edit leaves the state as it was.
        dialogs.editAnswer = [edit, ok](EditProgramState& state) {
            if (edit)
                edit(state);
            return ok;
        };
    }
};

// Without a change to take over, the same pattern objects must go on playing. Only the window
// title is set again.
TEST_F(EditCommand, cancelOrOkWithoutAChangeLeavesTheProgramPlayingAndUnmodifiedAndSetsTheTitle)
{
    struct Case
    {
        const char* name;
        Edit edit;
        bool ok;
    };
    const Case cases[] = {
        {"Cancel after changes",
         [](EditProgramState& s) {
             s.typeProgramName("Renamed");
             s.typePatternName("Moved");
             EXPECT_EQ(s.typeField(EditField::Columns, "4"), editor::FieldOutcome::Taken);
             s.toggleMute();
             s.newPattern();
             s.releaseOverCell(3, 3);
             // Makes sure that there is something to throw away; otherwise Cancel would be tested
             // on an unchanged state.
             ASSERT_TRUE(s.changed());
         },
         false},
        {"Cancel untouched", nullptr, false},
        {"OK untouched", nullptr, true},
        {"OK after typing what the fields show",
         [](EditProgramState& s) {
             s.typeProgramName("Edited");
             s.typeField(EditField::Columns, "10");
             s.typeField(EditField::Duration, "2:00");
             // 10 columns and 2:00, which is 120000 ms, are what the program already has. Typing
             // alone must not count as a change.
             ASSERT_FALSE(s.changed());
         },
         true},
    };
    // With the controller open, the edit command pauses playback first, and the checks for a
    // playing, unpaused program would not hold.
    hideController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().replaceDisplay(editedDisplay());
        files().setModified(false);
        menu(CMainFrame::kIdControlPlay);
        const std::string before = model::programBytes(display());
        // The address is compared later on: equal bytes alone would not show a program that was
        // rebuilt with the same content.
        const model::CProgram* first = &display().program(0);
        // A title that no program has, so the check at the end shows that the command itself set
        // it.
        frame().setWindowTitle(QStringLiteral("stale"));
        answer(c.edit, c.ok);

        menu(CMainFrame::kIdFileEdit);

        EXPECT_EQ(model::programBytes(display()), before);
        EXPECT_EQ(&display().program(0), first);
        EXPECT_TRUE(transport().isPlaying());
        EXPECT_FALSE(transport().isPaused());
        EXPECT_TRUE(transport().engine().patternState(*first).running);
        EXPECT_FALSE(files().isModified());
        EXPECT_EQ(title(), "Glimra - Edited");
    }
}

// Even a renamed pattern leads to a full rebuild. The checks cover what happens to playback and
// timers, the new patterns' run state, and the one property that the case changed.
TEST_F(EditCommand, okAfterAChangeRebuildsEveryPatternStopsAndMarksTheProgramModified)
{
    struct Case
    {
        const char* name;
        Edit edit;
        std::function<void(const model::CDisplay&)> check;
    };
    const Case cases[] = {
        {"a pattern's name only", [](EditProgramState& s) { s.typePatternName("Top"); },
         [](const model::CDisplay& d) {
             EXPECT_EQ(d.program(0).name, "Top");
             EXPECT_EQ(d.program(1).name, "Right");
         }},
        {"the program's name", [](EditProgramState& s) { s.typeProgramName("Other"); },
         [](const model::CDisplay& d) { EXPECT_EQ(d.name, "Other"); }},
        {"a cell", [](EditProgramState& s) { s.releaseOverCell(5, 2); },
         [](const model::CDisplay& d) {
             // The new cell is added after the existing ones and not sorted in by position.
             EXPECT_EQ(cellsOf(d.program(0)),
                       (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {8, 5}, {5, 2}}));
         }},
        {"the sound",
         [](EditProgramState& s) {
             s.takeSound({model::kSoundBinaural, 1, 0, 0, "", "", ""});
         },
         [](const model::CDisplay& d) {
             EXPECT_EQ(d.soundOptions, model::kSoundBinaural);
             EXPECT_EQ(d.soundPattern, 1);
         }},
    };
    hideController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().replaceDisplay(editedDisplay());
        files().setModified(false);
        menu(CMainFrame::kIdControlPlay);
        // The answer refers to the loop's variables. That holds because the command below runs it
        // within the same round.
        answer(
            [&](EditProgramState& s) {
                // Every pattern runs its chain of timers while the dialog is open.
                EXPECT_TRUE(transport().isPlaying());
                for (const auto& program : display().programs)
                    EXPECT_TRUE(transport().engine().patternState(*program).running) << program->name;
                c.edit(s);
            },
            true);

        menu(CMainFrame::kIdFileEdit);

        EXPECT_FALSE(transport().isPlaying());
        EXPECT_TRUE(files().isModified());
        // The old patterns were let go of before they were destroyed: none of their timers
        // is left armed. The new ones have not run, and carry the colours the old ones had.
        EXPECT_EQ(armedTimers(), 0U);
        ASSERT_EQ(display().programCount(), 2U);
        for (const auto& program : display().programs) {
            // A period of 0 shows that the new pattern has not run yet, whereas its red of 200 can
            // only have been carried over from the old one.
            const playback::PatternState run = transport().engine().patternState(*program);
            EXPECT_EQ(run.period, 0) << program->name;
            EXPECT_FALSE(run.running) << program->name;
            EXPECT_EQ(run.red, 200) << program->name;
        }
        c.check(display());
        EXPECT_EQ(title(), QStringLiteral("Glimra - ") + QString::fromStdString(display().name));
        // The rebuilt program plays from its beginning.
        menu(CMainFrame::kIdControlPlay);
        // Starting again shows that the rebuilt patterns can be played; stopping leaves the next
        // round a program at rest.
        EXPECT_TRUE(transport().isPlaying());
        menu(CMainFrame::kIdControlStop);
    }
}

// A muted pattern gets no timer and so never works out its own colours. What it shows in play is
// what the rebuild carried over, or zero for a pattern that was new.
TEST_F(EditCommand, rebuiltPatternsCarryTheirColoursAndPhaseSoAMutedOneShowsThemInPlay)
{
    hideController();
    menu(CMainFrame::kIdControlPlay);
    answer(
        [](EditProgramState& s) {
            // The state takes the colours from the running engine when the dialog opens, so the
            // program has to be playing before the command.
            EXPECT_EQ(s.model().pattern(0).carried.red, 200);
            s.toggleMute();  // Left
            s.copyPattern(); // "Copy of Left", muted, with Left's values
            s.newPattern();  // "New", whose values are a new pattern's
            // The new pattern became the current one, so this mutes "New" and not the copy.
            s.toggleMute();
        },
        true);

    menu(CMainFrame::kIdFileEdit);
    menu(CMainFrame::kIdControlPlay);

    ASSERT_EQ(display().programCount(), 4U);
    // Looks the pattern up by index at the time of the call, because the objects from before the
    // edit no longer exist. The order is Left, Right, the copy, New.
    const auto run = [&](std::size_t i) { return transport().engine().patternState(display().program(i)); };
    EXPECT_TRUE(run(1).running) << "Right plays";
    for (std::size_t muted : {0U, 2U, 3U}) {
        EXPECT_FALSE(run(muted).running) << display().program(muted).name;
        EXPECT_EQ(run(muted).period, 0) << display().program(muted).name;
    }
    EXPECT_EQ(run(0).red, 200);
    EXPECT_EQ(run(0).contrast, 128);
    EXPECT_EQ(run(2).red, 200);
    // The copy takes over the phase as well, so it is lit or dark together with its source.
    EXPECT_EQ(run(2).on, run(0).on);
    EXPECT_EQ(run(3).red, 0);
    EXPECT_EQ(run(3).phaseLength, 0U);
}

// The cursor is read inside the dialog and compared with the program time on both sides of the
// command. Cancel is the answer, so the program itself stays the same.
TEST_F(EditCommand, theDialogOpensWithThePlayPositionAsItsTimeCursor)
{
    struct Case
    {
        const char* name;
        bool controllerOpen;
        std::function<void(EditCommand&)> play;
        // The cursor expected, from the program time read just before and just after the
        // dialog was open (equal when the program stands still).
        std::function<bool(std::int32_t cursor, std::int32_t before, std::int32_t after)> expected;
        bool pausedAfter;
    };
    const auto pausedAt = [](EditCommand& t) {
        t.menu(CMainFrame::kIdControlPlay);
        t.menu(CMainFrame::kIdControlPause);
        playback::FlickerEngine& engine = t.transport().engine();
        // Program time is counted from the start time. Setting that to 83456 ms before the pause
        // makes the paused position 60000 + 23456 ms, or 1:23.456.
        engine.setStartTime(t.display(), engine.displayState(t.display()).pauseTime - 83456);
    };
    const auto playingAt = [](EditCommand& t) {
        t.menu(CMainFrame::kIdControlPlay);
        // The same shift measured from the present moment. Time runs on afterwards, so the cursor
        // can only be placed within a range.
        t.transport().engine().setStartTime(t.display(), t.transport().engine().timers().now() - 83456);
    };
    // While the program plays on, the cursor lies between the two readings. With the controller
    // open, the command pauses first, so the reading afterwards equals the cursor exactly.
    const Case cases[] = {
        {"paused at 1:23.456", false, pausedAt, [](auto cursor, auto, auto) { return cursor == 83456; },
         true},
        {"paused at 1:23.456, controller open", true, pausedAt,
         [](auto cursor, auto, auto) { return cursor == 83456; }, true},
        {"playing past 1:23.456", false, playingAt,
         [](auto cursor, auto before, auto after) {
             return before >= 83456 && before <= cursor && cursor <= after;
         },
         false},
        {"playing past 1:23.456, controller open: paused first", true, playingAt,
         [](auto cursor, auto before, auto after) {
             return before >= 83456 && before <= cursor && cursor == after;
         },
         true},
        {"stopped", false, [](EditCommand&) {}, [](auto cursor, auto, auto) { return cursor == 0; }, false},
        {"stopped, controller open", true, [](EditCommand&) {},
         [](auto cursor, auto, auto) { return cursor == 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (controller().isOpen() != c.controllerOpen)
            controller().ToggleController();
        view().replaceDisplay(editedDisplay());
        c.play(*this);
        const std::int32_t before = transport().elapsedProgramTime();
        // No case accepts -1, so a dialog that never opened is noticed.
        std::int32_t cursor = -1;
        answer([&](EditProgramState& s) { cursor = s.envelopeView().cursor; }, false);

        menu(CMainFrame::kIdFileEdit);

        const std::int32_t after = transport().elapsedProgramTime();
        EXPECT_TRUE(c.expected(cursor, before, after)) << cursor << " between " << before << " and " << after;
        EXPECT_EQ(transport().isPaused(), c.pausedAfter);
        menu(CMainFrame::kIdControlStop);
    }
}

// The controller's own button takes the same path as the menu command. After OK, the open
// controller has to show the rebuilt program, stopped at its beginning.
TEST_F(EditCommand, theControllersEditPausesAndOpensTheSameDialog)
{
    ASSERT_TRUE(controller().isOpen());
    menu(CMainFrame::kIdControlPlay);
    bool pausedInDialog = false;
    answer(
        [&](EditProgramState& s) {
            // Read while the dialog is open; afterwards the rebuild has stopped the program and
            // the pause can no longer be seen.
            pausedInDialog = transport().isPaused();
            s.typeProgramName("From the controller");
        },
        true);

    controller().window()->editButton().click();

    EXPECT_EQ(dialogs.editShown, 1);
    EXPECT_TRUE(pausedInDialog);
    EXPECT_EQ(display().name, "From the controller");
    EXPECT_FALSE(transport().isPlaying());
    EXPECT_EQ(controller().state().name(), "From the controller");
    EXPECT_FALSE(controller().state().running());
    EXPECT_EQ(controller().state().positionText(), "0:00");
}

// A 9 by 5 grid has columns 0 to 8 and rows 0 to 4. (8,5) falls out by its row, (9,0) by its
// column and (9,5) by both, which leaves two cells in Left and none in Right.
TEST_F(EditCommand, shrinkingTheGridKeepsOutsideCellsInTheEditorAndDropsThemAtBuildBack)
{
    answer(
        [](EditProgramState& s) {
            EXPECT_EQ(s.typeField(EditField::Columns, "9"), editor::FieldOutcome::Taken);
            EXPECT_EQ(s.typeField(EditField::Rows, "5"), editor::FieldOutcome::Taken);
            // Cells outside the typed size stay in the editor, so typing a larger size again
            // before OK does not lose them.
            EXPECT_EQ(s.model().pattern(0).pattern.cells.size(), 3U) << "typed sizes keep every cell";
            EXPECT_EQ(s.model().pattern(1).pattern.cells.size(), 2U);
        },
        true);

    menu(CMainFrame::kIdFileEdit);

    EXPECT_EQ(display().columns, 9);
    EXPECT_EQ(display().rows, 5);
    EXPECT_EQ(cellsOf(display().program(0)), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_TRUE(cellsOf(display().program(1)).empty());
    const std::array<std::int32_t, 4> bounds{0, 0, 9, 5};
    EXPECT_EQ(display().program(1).pattern->bounds, bounds) << "bounds are carried, not recomputed";
}

// 3:30 is 210 s: the program and the controller hold it as 210000 ms, while the controller's spin
// range counts in seconds.
TEST_F(EditCommand, aNewDurationReachesTheOpenController)
{
    ASSERT_TRUE(controller().isOpen());
    menu(CMainFrame::kIdControlPlay);
    // Makes sure that the controller showed a running program before the edit, so that the stopped
    // state below is the edit's doing.
    ASSERT_TRUE(controller().state().running());
    answer([](EditProgramState& s) { s.typeField(EditField::Duration, "3:30"); }, true);

    menu(CMainFrame::kIdFileEdit);

    EXPECT_EQ(display().duration, 210000);
    EXPECT_EQ(controller().state().duration(), 210000);
    EXPECT_EQ(controller().state().durationText(), "3m:30s");
    EXPECT_EQ(controller().state().spinMaximum(), 210);
    EXPECT_FALSE(controller().state().running());
    EXPECT_FALSE(controller().state().paused());
    EXPECT_EQ(controller().state().positionText(), "0:00");
    EXPECT_EQ(controller().window()->playButton().text(), "&Start");
}

TEST_F(EditCommand, aLayoutChangeRefitsTheFrame)
{
    struct Case
    {
        const char* name;
        Edit edit;
        bool refits;
    };
    // The first four change the size of the drawn grid. The name is the counterexample: it
    // rebuilds the program but must leave the frame as the user has it.
    const Case cases[] = {
        {"cell width", [](EditProgramState& s) { s.typeField(EditField::CellWidth, "20"); }, true},
        {"columns", [](EditProgramState& s) { s.typeField(EditField::Columns, "12"); }, true},
        {"padding", [](EditProgramState& s) { s.typeField(EditField::Padding, "3"); }, true},
        {"a border", [](EditProgramState& s) { s.toggleBorder(); }, true},
        {"a pattern's name", [](EditProgramState& s) { s.typePatternName("Top"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view().replaceDisplay(editedDisplay());
        view().FitFrameToDisplay();
        // A maximized frame shows whether the fit ran: the fit restores it.
        frame().showMaximized();
        ASSERT_TRUE(frame().isMaximized());
        answer(c.edit, true);

        menu(CMainFrame::kIdFileEdit);

        EXPECT_EQ(frame().isMaximized(), !c.refits);
        if (c.refits) {
            // After a fit, the view may not grow beyond the size of the new layout, so its maximum
            // is compared with the size computed from the edited program.
            EXPECT_EQ(view().maximumSize(), app::CGlimraView::fittedSize(display()));
        }
        // Where no fit ran, the frame is still maximized, and the next round has to start from a
        // normal one.
        frame().showNormal();
    }
}

} // namespace
