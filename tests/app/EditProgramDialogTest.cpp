/*
 * Sends mouse clicks and key strokes to an edit dialog and checks the resulting widgets, message
 * boxes and model. The fixture builds two states over equal sample programs: the dialog works on
 * one, and a test can run the same operations on the other by direct calls. Helper functions then
 * compare the two field by field, down to the envelope nodes. Other tests drive the dialog alone
 * and compare it with fixed values or a fresh sample. Text is taken from a field when it is left,
 * so the focus and the order of events matter throughout.
 */
#include "dialogs/EditProgramDialog.h"

#include "RecordingBoxes.h"
#include "dialogs/DisplayPreview.h"
#include "dialogs/EditorBoxPrompts.h"
#include "dialogs/EnvelopeArea.h"
#include "editor/EditProgramState.h"
#include "playback/ManualTimerService.h"
#include "support/QtEnvironment.h"
#include "widgets/AcceleratingUpDown.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace glimra;
using editor::EditField;

namespace {

// The initializer registers the environment so that it is in place when the tests run. GoogleTest
// takes ownership of the pointer, so nothing here may delete it.
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new test::QtEnvironment("editor_dialog_tests"));

//! A program of three patterns with cells and envelopes, its sound following pattern 1.
std::unique_ptr<editor::CEdDisplay> sampleProgram()
{
    auto d = std::make_unique<editor::CEdDisplay>();
    d->name = "Dawn";
    // In milliseconds: the dialog shows 120000 as 2:00. The last envelope node below sits on the
    // same time, so the two numbers belong together.
    d->duration = 120000;
    d->columns = 8;
    d->rows = 8;
    d->cellWidth = 12;
    d->cellHeight = 14;
    d->padding = 1;
    const char* names[] = {"Waves", "Pulse", "Glow"};
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<editor::CEdProgram>(names[i], d->duration);
        p->pattern.name = names[i];
        p->pattern.border = i % 2;
        // Pattern i holds rows 0 and 1 of column i, so no two patterns share a cell and everything
        // from column 3 on is free. The click tests rely on this: (0, 0) belongs to the first
        // pattern, (1, 1) to the second.
        p->pattern.addCell(i, 0);
        p->pattern.addCell(i, 1);
        for (auto& e : p->envelopes) {
            // The first value is 100, 101 or 102 depending on the pattern, so a comparison notices
            // envelopes that ended up with the wrong pattern.
            e.setNode(0, 100 + i);
            e.setNode(90000, 50);
            e.setNode(120000, 200);
        }
        // The move leaves p empty; the pattern can be reached only through d from here on.
        d->appendPattern(std::move(p));
    }
    return d;
}

// Each call returns a fresh value, so a test may change its copy and still call this again for the
// untouched settings. Sound pattern 1 is an index and means "Pulse" in the sample program.
editor::ProgramSettings sampleSettings()
{
    editor::ProgramSettings s;
    s.sound.options = 1;
    s.sound.pattern = 1;
    return s;
}

// Compares by value, so the two displays may be separate objects. Ordinary differences are all
// reported in one run, while a differing pattern or node count ends the comparison early.
void expectSameModel(const editor::CEdDisplay& a, const editor::CEdDisplay& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cellWidth, b.cellWidth);
    EXPECT_EQ(a.cellHeight, b.cellHeight);
    EXPECT_EQ(a.padding, b.padding);
    // The loop below indexes both displays by the count of a, so unequal counts must stop here.
    // ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(a.patternCount(), b.patternCount());
    for (std::size_t i = 0; i < a.patternCount(); ++i) {
        const editor::CEdProgram& p = a.pattern(i);
        const editor::CEdProgram& q = b.pattern(i);
        EXPECT_EQ(p.name, q.name) << i;
        EXPECT_EQ(p.pattern.name, q.pattern.name) << i;
        EXPECT_EQ(p.pattern.cells, q.pattern.cells) << i;
        EXPECT_EQ(p.pattern.bounds, q.pattern.bounds) << i;
        EXPECT_EQ(p.pattern.border, q.pattern.border) << i;
        EXPECT_EQ(p.reverse, q.reverse) << i;
        EXPECT_EQ(p.mute, q.mute) << i;
        for (int k = 0; k < editor::kEdEnvelopeCount; ++k) {
            EXPECT_EQ(p.envelope(k).duration(), q.envelope(k).duration()) << i << " " << k;
            // The same guard for the node loop: without it, a shorter envelope in b would be read
            // past its end.
            ASSERT_EQ(p.envelope(k).nodeCount(), q.envelope(k).nodeCount()) << i << " " << k;
            for (std::size_t n = 0; n < p.envelope(k).nodeCount(); ++n) {
                EXPECT_EQ(p.envelope(k).node(n).time, q.envelope(k).node(n).time);
                EXPECT_EQ(p.envelope(k).node(n).value, q.envelope(k).node(n).value);
            }
        }
    }
}

// Covers the model plus what lives beside it: the changed flag, the current pattern, the constrain
// setting and the sound. These are still checked when the model comparison has stopped early.
void expectSameState(const editor::EditProgramState& a, const editor::EditProgramState& b)
{
    expectSameModel(a.model(), b.model());
    EXPECT_EQ(a.changed(), b.changed());
    EXPECT_EQ(a.currentPattern(), b.currentPattern());
    EXPECT_EQ(a.settings().constrain, b.settings().constrain);
    EXPECT_EQ(a.settings().sound, b.settings().sound);
}

//! One dialog over a sample program, and beside it a second state over a copy of the same
//! program, on which the test calls the operations the dialog should run.
class EditProgramWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog.show();
        dialog.activateWindow();
        // Focus and typed keys depend on the dialog being the active window. A fatal failure in
        // SetUp makes GoogleTest skip the test body, so no test runs against an inactive dialog.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    //! Types text into edit, replacing what it held, and leaves it with Tab.
    void typeAndLeave(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        // Focus may arrive only after events have been processed, hence the wait. On failure only
        // this helper returns, and the test continues without the text having been typed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
        // Tab moves the focus away, and leaving the field is what makes the dialog judge the text.
        // A refused duration takes the focus back.
        QTest::keyClick(&edit, Qt::Key_Tab);
    }

    //! One click on the upper (+1) or lower (-1) arrow of an up-down.
    static void clickArrow(app::AcceleratingUpDown& arrows, int direction)
    {
        // The point lies halfway across and 2 pixels from the top or bottom edge, well inside the
        // wanted arrow whatever the height of the control.
        const QPoint at(arrows.width() / 2, direction > 0 ? 2 : arrows.height() - 3);
        QTest::mouseClick(&arrows, Qt::LeftButton, {}, at);
    }

    //! A left-button click in the middle of grid cell (column, row) as the preview shows it.
    void clickCell(int column, int row)
    {
        app::DisplayPreview& preview = dialog.preview();
        const editor::CEdDisplay& m = dialogState.model();
        // Takes the cell's offset from the first visible column and row, then adds half a cell.
        // With cells of 11 by 14 and both bars at 0, cell (4, 2) gives x = 4 * 11 + 5 = 49 and y =
        // 2 * 14 + 7 = 35. Sizes and bar values are read on each call, so earlier edits count. The
        // cell must be scrolled into view.
        const QPoint at((column - dialog.columnBar().value()) * m.cellWidth + m.cellWidth / 2,
                        (row - dialog.rowBar().value()) * m.cellHeight + m.cellHeight / 2);
        QTest::mouseClick(&preview, Qt::LeftButton, {}, at);
    }

    void clickPatternItem(int index)
    {
        QTreeWidget& list = dialog.patternList();
        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the tree widget itself.
        const QRect item = list.visualItemRect(list.topLevelItem(index));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, item.center());
    }

    // Declaration order matters from here to the dialog: the states refer to the models and
    // prompts, and the dialog to its state, prompts and timers. Members are built in this order
    // and destroyed in reverse, so nothing outlives what it refers to. GoogleTest builds a new
    // fixture for each test, so edits do not carry over.
    std::unique_ptr<editor::CEdDisplay> dialogModel = sampleProgram();
    std::unique_ptr<editor::CEdDisplay> directModel = sampleProgram();
    // One recorder for each side, so that the messages raised by the dialog can be compared with
    // those of the direct calls.
    test::RecordingBoxes dialogBoxes;
    test::RecordingBoxes directBoxes;
    app::EditorBoxPrompts dialogPrompts{dialogBoxes, nullptr};
    app::EditorBoxPrompts directPrompts{directBoxes, nullptr};
    editor::EditProgramState dialogState{*dialogModel, sampleSettings(), 0, dialogPrompts};
    editor::EditProgramState direct{*directModel, sampleSettings(), 0, directPrompts};
    playback::ManualTimerService timers;
    app::EditProgramDialog dialog{dialogState, dialogPrompts, timers};
};

} // namespace

TEST_F(EditProgramWindow, opensOnTheProgramWithTheFirstPatternCurrent)
{
    EXPECT_EQ(dialog.windowTitle(), "Edit Program");
    EXPECT_EQ(dialog.programNameEdit().text(), "Dawn");
    EXPECT_EQ(dialog.fieldEdit(EditField::Duration).text(), "2:00");
    EXPECT_EQ(dialog.fieldEdit(EditField::Columns).text(), "8");
    EXPECT_EQ(dialog.fieldEdit(EditField::CellHeight).text(), "14");
    EXPECT_EQ(dialog.fieldEdit(EditField::Padding).text(), "1");
    // 8 columns of 12 pixels make 96, and 8 rows of 14 make 112.
    EXPECT_EQ(dialog.sizeReadout().text(), "Display width 96, height 112 pixels");
    EXPECT_EQ(dialog.patternList().headerItem()->text(0), "Patterns");
    ASSERT_EQ(dialog.patternList().topLevelItemCount(), 3);
    EXPECT_EQ(dialog.patternList().topLevelItem(2)->text(0), "Glow");
    EXPECT_TRUE(dialog.patternList().topLevelItem(0)->isSelected());
    EXPECT_EQ(dialog.patternNameEdit().text(), "Waves");
    EXPECT_EQ(dialog.envelopeGroup().title(), "Waves");
    EXPECT_TRUE(dialog.okButton().isDefault());
    EXPECT_EQ(dialog.okButton().text(), "&OK");
}

// Every user action is paired with the direct call it should amount to. Keep the pairs together
// and in order: an action without its partner makes the final comparison fail.
TEST_F(EditProgramWindow, drivenByTheUserItReachesTheStateOfTheSameOperations)
{
    typeAndLeave(dialog.programNameEdit(), QStringLiteral("Evening"));
    direct.typeProgramName("Evening");
    typeAndLeave(dialog.fieldEdit(EditField::Duration), QStringLiteral("1:30"));
    direct.typeField(EditField::Duration, "1:30");
    clickArrow(dialog.fieldUpDown(EditField::Duration), +1);
    direct.stepField(EditField::Duration, 1);
    clickArrow(dialog.fieldUpDown(EditField::Columns), +1);
    direct.stepField(EditField::Columns, 1);
    clickArrow(dialog.fieldUpDown(EditField::CellWidth), -1);
    direct.stepField(EditField::CellWidth, -1);
    typeAndLeave(dialog.fieldEdit(EditField::Rows), QStringLiteral("6"));
    direct.typeField(EditField::Rows, "6");
    typeAndLeave(dialog.fieldEdit(EditField::Padding), QStringLiteral("3"));
    direct.typeField(EditField::Padding, "3");
    // The arrow added one second to the typed 1:30. The width is 9 columns of 11 pixels, 99, and
    // the height 6 rows of 14, 84; the new padding of 3 does not enter into it.
    EXPECT_EQ(dialog.fieldEdit(EditField::Duration).text(), "1:31");
    EXPECT_EQ(dialog.sizeReadout().text(), "Display width 99, height 84 pixels");

    // No sample pattern holds (4, 2), so this click lands on a free cell. Together with the next
    // two it covers the three kinds of cell: free, the current pattern's own and another
    // pattern's.
    clickCell(4, 2);
    direct.releaseOverCell(4, 2);
    clickCell(0, 0);
    direct.releaseOverCell(0, 0); // frees the current pattern's own cell
    clickCell(1, 1);              // another pattern's: nothing
    direct.releaseOverCell(1, 1);

    QTest::mouseClick(&dialog.copyButton(), Qt::LeftButton);
    direct.copyPattern();
    EXPECT_EQ(dialog.patternNameEdit().text(), "Copy of Waves");
    QTest::mouseClick(&dialog.newButton(), Qt::LeftButton);
    direct.newPattern();
    clickPatternItem(1);
    direct.clickPattern(1);
    typeAndLeave(dialog.patternNameEdit(), QStringLiteral("Beat"));
    direct.typePatternName("Beat");
    EXPECT_EQ(dialog.patternList().topLevelItem(1)->text(0), "Beat");
    EXPECT_EQ(dialog.envelopeGroup().title(), "Beat");
    QTest::mouseClick(&dialog.muteBox(), Qt::LeftButton);
    direct.toggleMute();
    QTest::mouseClick(&dialog.borderBox(), Qt::LeftButton);
    direct.toggleBorder();
    QTest::mouseClick(&dialog.envelopeArea().reverseBox(), Qt::LeftButton);
    direct.toggleReverse();
    QTest::mouseClick(&dialog.constrainBox(), Qt::LeftButton);
    direct.toggleConstrain();
    // The sound pattern itself: the two-line question, and the sound moves to pattern 0.
    QTest::mouseClick(&dialog.deleteButton(), Qt::LeftButton);
    direct.deletePattern();
    clickPatternItem(2);
    direct.clickPattern(2);
    // Both recorders must be given the same answers, or the two states would part here for a
    // reason that has nothing to do with the dialog.
    dialogBoxes.ok = {false};
    directBoxes.ok = {false};
    QTest::mouseClick(&dialog.clearButton(), Qt::LeftButton);
    direct.clearCells();
    QTest::mouseClick(&dialog.clearButton(), Qt::LeftButton);
    direct.clearCells();

    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    direct.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    expectSameState(dialogState, direct);
    // Equal states are not enough: both sides must also have raised the same messages in the same
    // order.
    EXPECT_EQ(dialogBoxes.shown, directBoxes.shown);
    EXPECT_EQ(dialogModel->name, "Evening");
    EXPECT_EQ(dialogState.settings().sound.pattern, 0);
}

TEST_F(EditProgramWindow, refusedTypingShowsTheMessageAndPutsThePreviousValueBack)
{
    struct Case
    {
        EditField field;
        const char* typed;
        const char* message; // empty: refused without a message
        const char* shown;
    };
    // The durations lie just outside the range on either side, and the sizes are one above the
    // sample's. The last column is the sample's own value, since a refusal must leave the model as
    // it was for the next case.
    const Case cases[] = {
        {EditField::Duration, "61:00",
         "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00", "2:00"},
        {EditField::Duration, "0:29",
         "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00", "2:00"},
        {EditField::Columns, "9", "Display size is constrained", "8"},
        {EditField::CellHeight, "15", "Display size is constrained", "14"},
        {EditField::Rows, "0", "", "8"},
    };
    QTest::mouseClick(&dialog.constrainBox(), Qt::LeftButton);
    for (const Case& c : cases) {
        // Without this, a case would also see the messages of the cases before it.
        dialogBoxes.shown.clear();
        QLineEdit& edit = dialog.fieldEdit(c.field);
        typeAndLeave(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialogBoxes.shown, *c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{})
            << c.typed;
        EXPECT_EQ(edit.text(), c.shown) << c.typed;
        // Only the duration holds on to the focus.
        EXPECT_EQ(edit.hasFocus(), c.field == EditField::Duration) << c.typed;
    }
    // The constrain box was clicked, but that setting is kept outside the model, so the model must
    // still equal a fresh sample.
    expectSameModel(*dialogModel, *sampleProgram());
}

TEST_F(EditProgramWindow, aClickOnOkThatRefusesTheTypedDurationLeavesTheDialogOpen)
{
    QLineEdit& duration = dialog.fieldEdit(EditField::Duration);
    duration.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return duration.hasFocus(); }));
    duration.selectAll();
    // No Tab follows, so the text is still unjudged when OK is pressed.
    QTest::keyClicks(&duration, QStringLiteral("61:00"));
    // The press moves the focus to OK, which leaves the field: the refusal answers that
    // click, so the user sees the old duration back before anything closes.
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialogBoxes.shown,
              QStringList{QStringLiteral(
                  "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(duration.text(), "2:00");
    EXPECT_TRUE(duration.hasFocus());
    // The next click is the user's own choice of the old duration.
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialogModel->duration, 120000);
}

TEST_F(EditProgramWindow, aClickOnOkThatRefusesAFieldLettingGoOfTheFocusIsNoOkEither)
{
    // The limit has to be on for 9 to be refused; with the box left alone, typing 12 columns is
    // accepted, as the Enter test shows.
    QTest::mouseClick(&dialog.constrainBox(), Qt::LeftButton);
    QLineEdit& columns = dialog.fieldEdit(EditField::Columns);
    columns.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return columns.hasFocus(); }));
    columns.selectAll();
    QTest::keyClicks(&columns, QStringLiteral("9"));
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialogBoxes.shown, QStringList{QStringLiteral("Display size is constrained")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(columns.text(), "8");
    // The focus stays on OK, where the press took it: the next click has no field to leave.
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialogModel->columns, 8);
}

TEST_F(EditProgramWindow, goingToCancelTakesNoTypedText)
{
    QLineEdit& duration = dialog.fieldEdit(EditField::Duration);
    duration.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return duration.hasFocus(); }));
    duration.selectAll();
    // This text brings up a message whenever it is judged, so an empty list of messages shows that
    // Cancel closed the dialog without taking it.
    QTest::keyClicks(&duration, QStringLiteral("61:00"));
    QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialogBoxes.shown, QStringList{});
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(EditProgramWindow, okByEnterTakesTheTextOfTheFieldBeingTypedIn)
{
    QLineEdit& columns = dialog.fieldEdit(EditField::Columns);
    columns.setFocus();
    columns.selectAll();
    QTest::keyClicks(&columns, QStringLiteral("12"));
    // Return is pressed inside the field, which has not been left, so accepting must take the
    // pending text by itself.
    QTest::keyClick(&columns, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialogModel->columns, 12);
    EXPECT_TRUE(dialogState.changed());
}

TEST_F(EditProgramWindow, cancelAndEscapeCloseWithoutTakingTheName)
{
    // Both rounds use the same dialog, which the first one closes; that is why it is shown and
    // activated again at the top.
    for (const bool byEscape : {false, true}) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The field is left with Tab and still the model keeps "Dawn": a typed program name
        // reaches the model only on OK.
        typeAndLeave(dialog.programNameEdit(), QStringLiteral("Night"));
        if (byEscape)
            QTest::keyClick(&dialog.programNameEdit(), Qt::Key_Escape);
        else
            QTest::mouseClick(&dialog.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialogModel->name, "Dawn");
    }
}

TEST_F(EditProgramWindow, keysInThePatternListMoveTheCurrentPattern)
{
    struct Step
    {
        Qt::Key key;
        int current;
    };
    // Each step starts where the one before ended. The second Down reaches the last pattern and
    // the third stays there; Up stays at the first. End and G must do nothing, although a plain Qt
    // tree would jump to the last item on End and search for "Glow" on G.
    const Step steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_PageUp, 0},
                          {Qt::Key_Up, 0},   {Qt::Key_End, 0},  {Qt::Key_G, 0},    {Qt::Key_PageDown, 2}};
    dialog.patternList().setFocus();
    for (const Step& s : steps) {
        QTest::keyClick(&dialog.patternList(), s.key);
        EXPECT_EQ(dialogState.currentPattern(), s.current) << s.key;
        EXPECT_TRUE(dialog.patternList().topLevelItem(s.current)->isSelected()) << s.key;
    }
    EXPECT_EQ(dialog.patternNameEdit().text(), "Glow");
}

TEST_F(EditProgramWindow, soundSettingsComeBackFromTheSoundDialogOnOkOnly)
{
    // Stands for the outcome of the sound dialog: empty means it was left without OK. The runner
    // returns a copy, so the value is still here to compare with afterwards.
    std::optional<editor::SoundSettings> answer;
    std::vector<std::string> offered;
    int count = 0;
    // Replaces the sound dialog with a function that records what it was offered. It captures
    // locals of this test by reference, so it may run only while the test body does.
    dialog.setSoundRunner([&](QWidget*, const editor::SoundSettings& sound, std::vector<std::string> names,
                              int patternCount, editor::EditorPrompts&) {
        // Holds on both runs, because the first one returns nothing and must leave the sound as it
        // was.
        EXPECT_EQ(sound, sampleSettings().sound);
        offered = std::move(names);
        count = patternCount;
        return answer;
    });
    QTest::mouseClick(&dialog.soundButton(), Qt::LeftButton);
    EXPECT_EQ(offered, (std::vector<std::string>{"Waves", "Pulse", "Glow"}));
    EXPECT_EQ(count, 3);
    EXPECT_FALSE(dialogState.changed());

    answer = sampleSettings().sound;
    answer->options = 8;
    answer->midiFile = "song.mid";
    QTest::mouseClick(&dialog.soundButton(), Qt::LeftButton);
    EXPECT_EQ(dialogState.settings().sound, *answer);
    EXPECT_TRUE(dialogState.changed());
}

TEST_F(EditProgramWindow, scrollBarsMoveThePreviewByArrowsAndReleasedThumbOnly)
{
    // A grid far larger than the preview.
    typeAndLeave(dialog.fieldEdit(EditField::Columns), QStringLiteral("64"));
    typeAndLeave(dialog.fieldEdit(EditField::Rows), QStringLiteral("64"));
    QScrollBar& bar = dialog.columnBar();
    app::DisplayPreview& preview = dialog.preview();
    // The expected ranges are computed from the preview's real size, so the test does not depend
    // on how large the window comes out.
    const editor::PreviewLayout expected =
        editor::layOutPreview(*dialogModel, 0, preview.width(), preview.height(), 0, 0);
    ASSERT_TRUE(expected.horizontal.enabled);
    EXPECT_TRUE(bar.isEnabled());
    EXPECT_EQ(bar.maximum(), expected.horizontal.maximum);
    EXPECT_EQ(dialog.rowBar().maximum(), expected.vertical.maximum);

    bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), 1);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step, as from a click beside the thumb, must be ignored: the value stays at the 1
    // reached by the single step.
    EXPECT_EQ(bar.value(), 1);
    // Holding the slider down imitates a drag. The preview must stay at column 1 until the release
    // below takes over position 5.
    bar.setSliderDown(true);
    bar.setSliderPosition(5);
    EXPECT_EQ(preview.layout().horizontal.position, 1); // dragging moves nothing yet
    bar.setSliderDown(false);
    EXPECT_EQ(bar.value(), 5);
    EXPECT_EQ(preview.layout().horizontal.position, 5);

    // The click lands on the cell under it, counted from the first visible column.
    QTest::mouseClick(&preview, Qt::LeftButton, {}, QPoint(1, 1));
    const auto& cells = dialogState.current().pattern.cells;
    // Pixel (1, 1) is in the first visible cell; with the column bar at 5 and the row bar at 0
    // that is column 5, row 0. The cell was free, so it is added, at the end of the list.
    EXPECT_EQ(cells.back(), (editor::CEdCell{5, 0}));
}
