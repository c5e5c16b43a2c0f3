/*
 * Feeds synthetic mouse and key events to the envelope controls of an Edit Program dialog, then
 * checks the editor behind them, the model and the texts and states of the widgets. Input travels
 * from a widget through the dialog's envelope editor into the dialog's model. The first test
 * repeats each gesture as plain calls on a second editor over an equal model and expects both
 * models to end up alike. The other tests compare against tables of expected values, whose rows
 * often build on the state the previous row left. Where a button opens a modal dialog, a handler
 * is set up before the click, because the click returns only once that dialog has closed.
 */
#include "dialogs/EnvelopeArea.h"

#include "RecordingBoxes.h"
#include "dialogs/EditProgramDialog.h"
#include "dialogs/EditSelectionDialog.h"
#include "dialogs/EditorBoxPrompts.h"
#include "dialogs/EnvelopeGraph.h"
#include "dialogs/FlickerTestDialog.h"
#include "editor/EditProgramState.h"
#include "editor/EnvelopeEditor.h"
#include "playback/ManualTimerService.h"
#include "support/OnNextModal.h"
#include "widgets/AcceleratingUpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace glimra;

namespace {

//! A program of 2:30 with two patterns whose envelopes have a few nodes each.
std::unique_ptr<editor::CEdDisplay> sampleProgram()
{
    // Each call builds a new model with the same content, so two results can be edited separately
    // and compared node by node afterwards.
    auto d = std::make_unique<editor::CEdDisplay>();
    d->name = "Tide";
    d->duration = 150000;
    d->columns = 4;
    d->rows = 4;
    d->cellWidth = 10;
    d->cellHeight = 10;
    for (const char* name : {"Swell", "Ebb"}) {
        auto p = std::make_unique<editor::CEdProgram>(name, d->duration);
        p->pattern.name = name;
        p->pattern.addCell(0, 0);
        int k = 0;
        for (auto& e : p->envelopes) {
            // Levels other than flicker depend on k, so the envelopes of a pattern differ: k = 2
            // gets 42, 200, 20 and 250. An operation that reached the wrong envelope would
            // therefore show up in a comparison.
            e.setNode(0, k == editor::kEdFlicker ? 100 : 40 + k);
            e.setNode(30000, k == editor::kEdFlicker ? 400 : 200);
            e.setNode(75000, k == editor::kEdFlicker ? 60 : 10 * k);
            e.setNode(150000, k == editor::kEdFlicker ? 900 : 250);
            ++k;
        }
        d->appendPattern(std::move(p));
    }
    return d;
}

//! An Edit Program dialog on a sample program, and beside it a second state with its own
//! envelope editor over a copy of the program, on which the test calls the operations the
//! widgets should run.
class EnvelopeAreaWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog has to be shown and active before a test starts, since a widget gains
        // keyboard focus only in the active window. The assertion makes the test body be skipped
        // if activation fails.
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // The direct editor turns x positions into times by itself, so it needs the width the
        // dialog's graph has. The size is read after showing, when the layout has been applied.
        direct.setGraphSize(area().graph().width(), area().graph().height());
    }

    app::EnvelopeArea& area() { return dialog.envelopeArea(); }
    app::EnvelopeGraph& graph() { return area().graph(); }
    editor::EnvelopeEditor& shown() { return dialog.envelopeEditor(); }

    //! Picks the kind in the drop-down list by keyboard, as a user would.
    void chooseKind(int kind)
    {
        // The arrow key is chosen once and pressed until the index matches: from 0 to 2 takes two
        // presses of Down. The kind must be an index the list can reach, or the loop does not end.
        // When it is already current, no key is sent.
        QComboBox& box = area().kindBox();
        box.setFocus();
        const Qt::Key key = kind > box.currentIndex() ? Qt::Key_Down : Qt::Key_Up;
        while (box.currentIndex() != kind)
            QTest::keyClick(&box, key);
    }

    //! The left button pressed at from, held through the middle to to and released there.
    void dragInGraph(int from, int to)
    {
        // The height plays no part in the comparison, as the direct editor is given x alone; half
        // the height merely keeps the pointer inside the graph.
        const int y = graph().height() / 2;
        QTest::mousePress(&graph(), Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(&graph(), QPoint((from + to) / 2, y));
        QTest::mouseMove(&graph(), QPoint(to, y));
        QTest::mouseRelease(&graph(), Qt::LeftButton, {}, QPoint(to, y));
    }

    void clickInGraph(int x)
    {
        QTest::mouseClick(&graph(), Qt::LeftButton, {}, QPoint(x, graph().height() / 2));
    }

    void typeAndLeave(QLineEdit& edit, const QString& text)
    {
        // Emptying the field with Delete first means that an empty text really leaves it empty.
        // Tab then moves the focus away, which is when the field takes its text. A failed
        // assertion returns from this helper only, and the calling test goes on.
        edit.setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit.hasFocus(); }));
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Tab);
    }

    void expectSameEnvelopes()
    {
        // Both patterns are compared, not just the shown one, so an edit that spills into the
        // other pattern is caught too. The pattern counts agree because both models come from
        // sampleProgram().
        for (std::size_t p = 0; p < dialogModel->patternCount(); ++p)
            for (int k = 0; k < editor::kEdEnvelopeCount; ++k)
                EXPECT_EQ(dialogModel->pattern(p).envelope(k).nodes(),
                          directModel->pattern(p).envelope(k).nodes())
                    << "pattern " << p << " envelope " << k;
        EXPECT_EQ(dialogState.changed(), directState.changed());
    }

    // The order of these members matters: states refer to the models and prompts, and the editor
    // and dialog refer to the states. Each is declared after what it refers to, and so is also
    // destroyed before it.
    std::unique_ptr<editor::CEdDisplay> dialogModel = sampleProgram();
    std::unique_ptr<editor::CEdDisplay> directModel = sampleProgram();
    test::RecordingBoxes dialogBoxes;
    test::RecordingBoxes directBoxes;
    app::EditorBoxPrompts dialogPrompts{dialogBoxes, nullptr};
    app::EditorBoxPrompts directPrompts{directBoxes, nullptr};
    // The 130000 is the time in milliseconds at which the cursor starts; the dialog shows it as
    // 2:10.000. The direct state gets the same value so that both editors begin alike.
    editor::EditProgramState dialogState{*dialogModel, {}, 130000, dialogPrompts};
    editor::EditProgramState directState{*directModel, {}, 130000, directPrompts};
    editor::EditorRandom random;
    editor::EnvelopeEditor direct{directState, random};
    playback::ManualTimerService timers;
    app::EditProgramDialog dialog{dialogState, dialogPrompts, timers};
};

} // namespace

TEST_F(EnvelopeAreaWindow, dragCopyPasteAndInvertReachTheEnvelopeOfTheSameOperations)
{
    chooseKind(0);
    direct.chooseKind(0);
    EXPECT_EQ(area().nameLabel().text(), "Flicker");
    EXPECT_TRUE(area().flickerScale().isVisible());
    EXPECT_FALSE(area().colourGroup().isVisible());

    const int w = graph().width();
    // Right to left: the selection runs from the smaller x, the cursor stands at its start.
    dragInGraph(w / 2, w / 5);
    // The direct editor gets no counterpart of the drag's middle move. The selection must depend
    // on the end points alone for the two to agree.
    direct.pressAt(w / 2);
    direct.dragTo(w / 5);
    direct.releaseAt(w / 5, true);
    ASSERT_TRUE(shown().hasSelection());
    EXPECT_EQ(shown().selectionStart(), direct.selectionStart());
    EXPECT_EQ(shown().selectionEnd(), direct.selectionEnd());
    EXPECT_EQ(shown().cursorTime(), direct.selectionStart());

    QTest::mouseClick(&area().copyButton(), Qt::LeftButton);
    direct.copy();
    // A click drops the selection but leaves the copied range available, so Paste is enabled here
    // and acts without a selection.
    clickInGraph(w * 3 / 4);
    direct.pressAt(w * 3 / 4);
    direct.releaseAt(w * 3 / 4, true);
    ASSERT_TRUE(area().pasteButton().isEnabled());
    QTest::mouseClick(&area().pasteButton(), Qt::LeftButton);
    direct.paste();
    expectSameEnvelopes();

    dragInGraph(w / 3, w - 20);
    direct.pressAt(w / 3);
    direct.dragTo(w - 20);
    direct.releaseAt(w - 20, true);
    // The handler has to be in place before "More..." is clicked, because that click blocks until
    // the dialog closes. Two separate loops make "Invert" come before "Done" whatever order
    // findChildren() returns the buttons in.
    auto invertAndDone = test::onNextModal<app::EditSelectionDialog>([](app::EditSelectionDialog& edit) {
        for (auto* button : edit.findChildren<QPushButton*>())
            if (button->text() == "&Invert")
                QTest::mouseClick(button, Qt::LeftButton);
        for (auto* button : edit.findChildren<QPushButton*>())
            if (button->text() == "&Done")
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::mouseClick(&area().moreButton(), Qt::LeftButton);
    // The direct side opens the selection edit without a dialog and inverts once, matching the
    // single "Invert" pressed above. It needs no counterpart of "Done".
    direct.openSelectionEdit();
    direct.invertSelection();
    expectSameEnvelopes();
    EXPECT_TRUE(dialogState.changed());
    EXPECT_EQ(area().valueEdit().text(), QString::fromStdString(direct.valueFieldText()));
}

TEST_F(EnvelopeAreaWindow, selectionButtonsFollowTheEnablingTable)
{
    const int w = graph().width();
    // One row of a running sequence: each act starts from the state the previous rows left, so
    // rows cannot be reordered or removed on their own.
    struct Step
    {
        const char* what;
        std::function<void()> act;
        bool selection; // "Cut", "Copy", "More..."
        bool paste;
    };
    // Paste does not simply mean a filled clipboard. A new drag turns it off although the copy is
    // still there, and a click leaves it as it was. Changing the kind sets it again from the
    // clipboard belonging to that kind. The copy was made from the envelope shown on opening,
    // which is not flicker, so contrast finds it and flicker finds nothing. The later cut happens
    // in flicker and fills that clipboard.
    const Step steps[] = {
        {"opened", [] {}, false, false},
        {"drag", [&] { dragInGraph(20, w / 2); }, true, false},
        {"copy", [&] { QTest::mouseClick(&area().copyButton(), Qt::LeftButton); }, true, true},
        {"click", [&] { clickInGraph(w / 3); }, false, true},
        {"drag again", [&] { dragInGraph(w / 2, 30); }, true, false},
        {"click keeps paste off", [&] { clickInGraph(w / 4); }, false, false},
        {"contrast shares the level clipboard", [&] { chooseKind(1); }, false, true},
        {"flicker's clipboard is empty", [&] { chooseKind(0); }, false, false},
        {"select all", [&] { QTest::mouseClick(&area().selectAllButton(), Qt::LeftButton); }, true, false},
        {"cut", [&] { QTest::mouseClick(&area().cutButton(), Qt::LeftButton); }, true, true},
        {"zoom", [&] { QTest::mouseClick(&area().zoomButton(), Qt::LeftButton); }, false, true},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(area().cutButton().isEnabled(), step.selection) << step.what;
        EXPECT_EQ(area().copyButton().isEnabled(), step.selection) << step.what;
        EXPECT_EQ(area().moreButton().isEnabled(), step.selection) << step.what;
        EXPECT_EQ(area().pasteButton().isEnabled(), step.paste) << step.what;
        EXPECT_TRUE(area().selectAllButton().isEnabled()) << step.what;
    }
}

TEST_F(EnvelopeAreaWindow, typedAndSteppedValuesAreSetAtTheCursor)
{
    // A typed text with the stored value and the text the field shows once it is left.
    struct Case
    {
        int kind;
        const char* typed;
        std::int32_t stored; // in the shown envelope at the cursor
        const char* shownText;
    };
    // Flicker is typed and shown as a frequency but stored as a period, 1000 divided by it: 4
    // gives 250. Periods stay within 50 to 1000, so 25 would give 40 and becomes 50, shown as
    // 20.000, and 0.5 would give 2000 and becomes 1000. The refused 0 expects what the row before
    // it stored. Levels are held within 0 to 255.
    const Case cases[] = {
        {0, "4", 250, "4.000"},  {0, "25", 50, "20.000"}, {0, "0.5", 1000, "1.000"},
        {0, "0", 1000, "1.000"}, // refused: the previous value stays
        {2, "300", 255, "255"},  {2, "-4", 0, "0"},       {1, "77", 77, "77"},
    };
    for (const Case& c : cases) {
        chooseKind(c.kind);
        typeAndLeave(area().valueEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(shown().valueAtCursor(), c.stored) << c.typed;
        EXPECT_EQ(area().valueEdit().text(), c.shownText) << c.typed;
    }
    EXPECT_TRUE(dialogState.changed());

    // The upper arrow moves towards the top of the graph: a shorter period, kept at 50.
    chooseKind(0);
    // 1000 / 19.9 is about 50.25, which is stored as 50, the shortest period allowed. The upper
    // arrow thus has nowhere to go, and one click on the lower arrow gives 51, a step of one in
    // the period rather than in the frequency.
    typeAndLeave(area().valueEdit(), QStringLiteral("19.9"));
    ASSERT_EQ(shown().valueAtCursor(), 50);
    app::AcceleratingUpDown& arrows = area().valueUpDown();
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(arrows.width() / 2, 2));
    EXPECT_EQ(shown().valueAtCursor(), 50);
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, QPoint(arrows.width() / 2, arrows.height() - 3));
    EXPECT_EQ(shown().valueAtCursor(), 51);
}

TEST_F(EnvelopeAreaWindow, zoomShowsTheMinuteOfTheCursorAndTheCursorControlsStayInIt)
{
    EXPECT_EQ(area().viewStartLabel().text(), "0:00");
    EXPECT_EQ(area().viewEndLabel().text(), "2:30");
    EXPECT_EQ(area().cursorEdit().text(), "2:10.000");
    // The cursor at 130000 ms lies in the minute from 120000 to 180000, so the zoomed view runs to
    // 3:00 although the program ends at 2:30. That is why the button for the view's end stops at
    // 2:30.
    QTest::mouseClick(&area().zoomButton(), Qt::LeftButton);
    EXPECT_TRUE(area().zoomButton().isChecked());
    EXPECT_EQ(area().viewStartLabel().text(), "2:00");
    EXPECT_EQ(area().viewEndLabel().text(), "3:00");
    QTest::mouseClick(&area().toViewEndButton(), Qt::LeftButton);
    EXPECT_EQ(area().cursorEdit().text(), "2:30.000");
    QTest::mouseClick(&area().toViewStartButton(), Qt::LeftButton);
    EXPECT_EQ(area().cursorEdit().text(), "2:00.000");
    // Typed times drop to the whole second, so 2:05.500 becomes 125000 ms. 2:40 lies in the shown
    // minute but past the program's end, so it is refused and the previous time returns.
    typeAndLeave(area().cursorEdit(), QStringLiteral("2:05.500"));
    EXPECT_EQ(shown().cursorTime(), 125000);
    EXPECT_EQ(area().cursorEdit().text(), "2:05.000");
    typeAndLeave(area().cursorEdit(), QStringLiteral("2:40"));
    EXPECT_EQ(area().cursorEdit().text(), "2:05.000");

    // Unzoomed, a shorter duration shows in the view's end at once.
    QTest::mouseClick(&area().zoomButton(), Qt::LeftButton);
    typeAndLeave(dialog.fieldEdit(editor::EditField::Duration), QStringLiteral("1:40"));
    EXPECT_EQ(area().viewEndLabel().text(), "1:40");
}

TEST_F(EnvelopeAreaWindow, testWindowFlashesTheValuesAtTheCursorUntilEscape)
{
    // Index 0 holds the flicker period and 1 to 3 the colour. The period is limited to 25 to 500
    // for flashing, so a stored 900 would flash at 500.
    const auto values = shown().valuesAtCursor();
    auto flash = test::onNextModal<app::FlickerTestDialog>([&](app::FlickerTestDialog& test) {
        const std::uint32_t period =
            std::clamp<std::uint32_t>(static_cast<std::uint32_t>(values[0]), 25, 500);
        EXPECT_EQ(test.test().period(), period);
        EXPECT_EQ(test.test().onColour(), (playback::FlickerTest::Colour{values[1], values[2], values[3]}));
        EXPECT_FALSE(test.test().stopped());
        EXPECT_EQ(timers.armedCount(), 1u);
        QTest::keyClick(&test, Qt::Key_Escape);
    });
    QTest::mouseClick(&area().testButton(), Qt::LeftButton);
    // Without this check a dialog that never opened would pass unnoticed, because the expectations
    // above run only inside the handler. Afterwards no timer may stay armed, and looking at the
    // colours must not mark the program as changed.
    EXPECT_TRUE(flash.ran());
    EXPECT_EQ(timers.armedCount(), 0u);
    EXPECT_FALSE(dialogState.changed());
}

TEST_F(EnvelopeAreaWindow, tabLeadsFromThePatternButtonsThroughTheAreaToOk)
{
    // Follows the focus chain from the widget after "Delete" up to OK, skipping widgets that Tab
    // does not stop at or that are hidden. The chain is a ring, so the loop ends as long as OK is
    // part of it.
    std::vector<QWidget*> reached;
    for (QWidget* w = dialog.deleteButton().nextInFocusChain(); w != &dialog.okButton();
         w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisible())
            reached.push_back(w);
    app::EnvelopeArea& a = area();
    const std::vector<QWidget*> expected = {
        &a.kindBox(),    &a.colourButton(0),     &a.colourButton(1), &a.colourButton(2),   &a.testButton(),
        &a.reverseBox(), &a.toViewStartButton(), &a.cursorUpDown(),  &a.toViewEndButton(), &a.cursorEdit(),
        &a.valueEdit(),  &a.valueUpDown(),       &a.zoomButton(),    &a.selectAllButton(), &a.cutButton(),
        &a.copyButton(), &a.pasteButton(),       &a.moreButton()};
    EXPECT_EQ(reached, expected);
}

TEST_F(EnvelopeAreaWindow, editSelectionKeepsTheChangesOnlyWithDone)
{
    struct Case
    {
        QStringList pressed;
        bool kept; // the range stays inverted
    };
    // The shown envelope's values over the whole program, a second apart.
    const auto samples = [this] {
        // std::as_const selects the const overload of envelope(), so sampling goes through read
        // access. Both ends are included, giving 151 samples for 150000 ms. Comparing values
        // rather than nodes means that an extra node which alters no sampled value does not count
        // as a change.
        const editor::CEdEnvelope& e = *std::as_const(shown()).envelope();
        std::vector<std::int32_t> values;
        for (std::int32_t t = 0; t <= dialogModel->duration; t += 1000)
            values.push_back(e.valueAt(t));
        return values;
    };
    // Three inversions would leave the range inverted, so the third row shows that Reset undoes
    // all of them and not just the last. The fourth shows that editing can go on after a Reset.
    const Case cases[] = {
        {{"&Invert", "&Done"}, true},
        {{"&Invert", "Cancel"}, false},
        {{"&Invert", "&Invert", "&Invert", "R&eset", "&Done"}, false},
        {{"&Invert", "R&eset", "&Invert", "&Done"}, true},
    };
    const int w = graph().width();
    for (const Case& c : cases) {
        dragInGraph(w / 4, w / 2);
        // Kept inversions carry over into the next case, so the reference is sampled anew each
        // time instead of once before the loop.
        const std::vector<std::int32_t> before = samples();
        auto press = test::onNextModal<app::EditSelectionDialog>([&](app::EditSelectionDialog& edit) {
            for (const QString& text : c.pressed)
                for (auto* button : edit.findChildren<QPushButton*>())
                    if (button->text() == text)
                        QTest::mouseClick(button, Qt::LeftButton);
        });
        QTest::mouseClick(&area().moreButton(), Qt::LeftButton);
        EXPECT_EQ(samples() != before, c.kept) << c.pressed.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(EnvelopeAreaWindow, editSelectionTakesATypedRampValueWhenItsFieldIsLeft)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        std::int32_t start;
    };
    // The empty row depends on the one before it: the text that comes back is the "0" that -4 was
    // limited to.
    const Case cases[] = {
        {"300", "255", 255},
        {"-4", "0", 0},
        {"", "0", 0}, // empty: refused, the previous text back
        {"77", "77", 77},
    };
    chooseKind(1);
    dragInGraph(graph().width() / 4, graph().width() / 2);
    auto typeRampStarts = test::onNextModal<app::EditSelectionDialog>([&](app::EditSelectionDialog& edit) {
        for (const Case& c : cases) {
            typeAndLeave(edit.rampEdit(0), QString::fromLatin1(c.typed));
            EXPECT_EQ(edit.rampEdit(0).text(), c.shown) << c.typed;
            EXPECT_EQ(edit.fields().rampStart(), c.start) << c.typed;
        }
        // Closing the dialog lets the blocked click below return; the checks on the fields have to
        // come before it.
        edit.reject();
    });
    QTest::mouseClick(&area().moreButton(), Qt::LeftButton);
    EXPECT_TRUE(typeRampStarts.ran());
}
