/*
 * Tests the dialogs that start a new program: the list of presets, the choice between template and
 * MIDI file, and the form for name, duration and geometry. The form's tests share a fixture that
 * opens it on fixed template values and collects its messages in fake boxes instead of showing
 * them. Name and duration are checked when their field loses focus, which is why the fixture makes
 * the window active and moves the focus after typing. Geometry is checked when OK is clicked, and
 * the arrow buttons keep to limits of their own.
 */
#include "dialogs/NewProgramDialog.h"

#include "ShellTestSupport.h"
#include "dialogs/CreateNewDisplayDialog.h"
#include "dialogs/LoadDisplayDialog.h"
#include "model/CPresets.h"
#include "widgets/AcceleratingUpDown.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace glimra;
using app::NewProgramDialog;

namespace {

// Names count from 1, so the entry at index i is "Preset i+1" and a test can tell from the text
// which presets were offered.
model::CPresets presetsNamed(int count)
{
    model::CPresets presets;
    for (int i = 0; i < count; ++i)
        presets.displays.push_back(test::plainDisplay("Preset " + std::to_string(i + 1)));
    return presets;
}

app::NewProgramValues templateValues()
{
    app::NewProgramValues v;
    v.name = "New program";
    // Durations are in milliseconds, so 300000 appears as 5:00. Eight cells of 32 pixels each way
    // give the 256 by 256 area that the tests expect.
    v.duration = 300000;
    v.cellWidth = 32;
    v.cellHeight = 32;
    v.columns = 8;
    v.rows = 8;
    return v;
}

class NewProgramWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        dialog.show();
        dialog.activateWindow();
        // Focus changes reach the fields only in an active window, and the checks made on leaving
        // a field depend on them.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    //! Types text into edit, replacing what it held, and leaves it for the next field.
    void typeAndLeave(QLineEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text.isEmpty() ? QString() : text);
        // Typing an empty string sends no keys and would leave the selected text in place, so
        // Delete removes it.
        if (text.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Delete);
        // Moving the focus to another field is what sets off the check of the one just edited.
        dialog.geometryEdit(NewProgramDialog::GridWidth).setFocus(Qt::TabFocusReason);
    }

    // Declared before dialog, which is constructed with it, so it also outlives the dialog.
    test::FakeBoxes boxes;
    NewProgramDialog dialog{templateValues(), boxes};
};

} // namespace

TEST(LoadDisplayList, offersEveryPresetButTheTemplateUpToSixteen)
{
    // The last preset is the template and is left out: 5 presets offer "Preset 1" to "Preset 4".
    // With 20, the limit of 16 applies instead of 19.
    const struct
    {
        int presets;
        int offered;
    } cases[] = {{1, 0}, {2, 1}, {5, 4}, {17, 16}, {20, 16}};
    for (const auto& c : cases) {
        const QStringList names = app::LoadDisplayDialog::presetNames(presetsNamed(c.presets));
        app::LoadDisplayDialog dialog(names);
        EXPECT_EQ(dialog.list().count(), c.offered) << c.presets << " presets";
        // An empty list has no selection, which is reported as -1; otherwise the first entry
        // starts out selected.
        EXPECT_EQ(dialog.selectedIndex(), c.offered > 0 ? 0 : -1);
        if (c.offered > 0) {
            EXPECT_EQ(dialog.list().itemText(0), "Preset 1");
            EXPECT_EQ(dialog.list().itemText(c.offered - 1), QStringLiteral("Preset %1").arg(c.offered));
        }
    }
}

TEST(LoadDisplayList, okChoosesThePresetAndBrowseChoosesAFile)
{
    app::LoadDisplayDialog dialog(app::LoadDisplayDialog::presetNames(presetsNamed(5)));
    dialog.list().setCurrentIndex(2);
    dialog.okButton().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.usePreset());
    EXPECT_EQ(dialog.selectedIndex(), 2);

    app::LoadDisplayDialog browse(app::LoadDisplayDialog::presetNames(presetsNamed(5)));
    browse.browseButton().click();
    // Browse also ends with Accepted, so a caller has to ask usePreset() to tell the two apart.
    EXPECT_EQ(browse.result(), QDialog::Accepted);
    EXPECT_FALSE(browse.usePreset());
}

TEST(CreateNewDisplay, opensOnTheTemplate)
{
    app::CreateNewDisplayDialog dialog;
    EXPECT_EQ(dialog.choice(), app::CreateNewDisplayDialog::Choice::FromTemplate);
    dialog.fromMidiButton().click();
    EXPECT_EQ(dialog.choice(), app::CreateNewDisplayDialog::Choice::FromMidiFile);
    EXPECT_FALSE(dialog.fromTemplateButton().isChecked());
}

TEST_F(NewProgramWindow, opensOnTheTemplatesValues)
{
    EXPECT_EQ(dialog.nameEdit().text(), "New program");
    EXPECT_EQ(dialog.durationEdit().text(), "5:00");
    EXPECT_EQ(dialog.geometryEdit(NewProgramDialog::GridWidth).text(), "8");
    EXPECT_EQ(dialog.geometryEdit(NewProgramDialog::CellHeight).text(), "32");
    EXPECT_EQ(dialog.areaLabel().text(), "Display area: 256(w) x 256(h) pixels");
}

TEST_F(NewProgramWindow, typedDurationsOutsideHalfAMinuteToAnHourAreRefused)
{
    // The rows run in order on one dialog, so a refused row expects the duration last accepted:
    // "60:01" keeps the 3600000 of "60:00", and "x" keeps the 30000 of "0:30". Both limits are
    // themselves allowed. A bare "2" is read as minutes, giving 120000.
    const struct
    {
        const char* typed;
        bool accepted;
        std::int32_t duration;
    } cases[] = {{"0:25", false, 300000}, {"60:00", true, 3600000}, {"60:01", false, 3600000},
                 {"0:30", true, 30000},   {"x", false, 30000},      {"2", true, 120000}};
    QString previous = dialog.durationEdit().text();
    for (const auto& c : cases) {
        boxes.notices.clear();
        typeAndLeave(dialog.durationEdit(), QString::fromLatin1(c.typed));
        if (c.accepted) {
            EXPECT_TRUE(boxes.notices.isEmpty()) << c.typed;
            // Accepted text stays as typed, so "2" is not rewritten as "2:00".
            EXPECT_EQ(dialog.durationEdit().text(), c.typed);
            previous = dialog.durationEdit().text();
        } else {
            EXPECT_EQ(boxes.notices, QStringList{NewProgramDialog::kDurationMessage}) << c.typed;
            EXPECT_EQ(dialog.durationEdit().text(), previous) << "the previous text comes back";
            // A refusal takes the focus back from the field that typeAndLeave had moved it to.
            EXPECT_TRUE(dialog.durationEdit().hasFocus());
        }
        EXPECT_EQ(dialog.duration(), c.duration) << c.typed;
    }
}

TEST_F(NewProgramWindow, okChecksATypedDurationBeforeItCloses)
{
    // typeAndLeave is not used here, because Return has to arrive while the field still has the
    // focus and its text is unchecked.
    dialog.durationEdit().setFocus();
    dialog.durationEdit().selectAll();
    QTest::keyClicks(&dialog.durationEdit(), "60:01");
    QTest::keyClick(&dialog.durationEdit(), Qt::Key_Return);
    // Comparing the whole list also proves that the message appears once, not once for the key and
    // again for a change of focus.
    EXPECT_EQ(boxes.notices, QStringList{NewProgramDialog::kDurationMessage});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.durationEdit().text(), "5:00");

    dialog.durationEdit().selectAll();
    QTest::keyClicks(&dialog.durationEdit(), "60:00");
    QTest::keyClick(&dialog.durationEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().duration, 3600000);
}

TEST_F(NewProgramWindow, anEmptyNameBecomesNewProgramWhenLeft)
{
    typeAndLeave(dialog.nameEdit(), QString());
    EXPECT_EQ(dialog.nameEdit().text(), "New program");
}

TEST_F(NewProgramWindow, geometryMustBeAnIntegerFromFourToSixtyFourWhateverTheArrowsAllow)
{
    QLineEdit& cellWidth = dialog.geometryEdit(NewProgramDialog::CellWidth);
    // 6 is below the 8 at which a cell's arrows stop, but within the 4 to 64 that OK accepts.
    cellWidth.setText(QStringLiteral("6"));
    dialog.okButton().click();
    EXPECT_TRUE(boxes.notices.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.values().cellWidth, 6);

    const struct
    {
        NewProgramDialog::Field field;
        const char* typed;
        const char* message;
    } refusals[] = {
        {NewProgramDialog::GridHeight, "abc", "Please enter an integer."},
        {NewProgramDialog::GridWidth, "65", "Please enter an integer between 4 and 64."},
        {NewProgramDialog::CellHeight, "3", "Please enter an integer between 4 and 64."},
        {NewProgramDialog::CellWidth, "", "Please enter an integer."},
    };
    for (const auto& r : refusals) {
        // Each row needs its own dialog, with only one field wrong; the fixture's dialog has
        // already been accepted above.
        NewProgramDialog fresh(templateValues(), boxes);
        fresh.show();
        fresh.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fresh));
        boxes.notices.clear();
        fresh.geometryEdit(r.field).setText(QString::fromLatin1(r.typed));
        fresh.okButton().click();
        EXPECT_EQ(boxes.notices, QStringList{r.message}) << r.typed;
        EXPECT_TRUE(fresh.isVisible()) << "the dialog stays open";
        EXPECT_TRUE(fresh.geometryEdit(r.field).hasFocus()) << r.typed;
    }
}

TEST_F(NewProgramWindow, geometryArrowsStopAtTheirRangeAndRecomputeTheArea)
{
    QLineEdit& cellWidth = dialog.geometryEdit(NewProgramDialog::CellWidth);
    app::AcceleratingUpDown& arrows = dialog.geometryUpDown(NewProgramDialog::CellWidth);
    cellWidth.setText(QStringLiteral("9"));
    // The first step takes 9 to 8, and the second must change nothing.
    emit arrows.stepRequested(-1);
    emit arrows.stepRequested(-1);
    EXPECT_EQ(cellWidth.text(), "8") << "a cell's arrows stop at 8";
    emit dialog.geometryUpDown(NewProgramDialog::GridWidth).stepRequested(2);
    EXPECT_EQ(dialog.geometryEdit(NewProgramDialog::GridWidth).text(), "10");
    // The width is now 10 columns of 8 pixels, or 80; the height is still 8 rows of 32, or 256.
    EXPECT_EQ(dialog.areaLabel().text(), "Display area: 80(w) x 256(h) pixels");
    dialog.geometryEdit(NewProgramDialog::GridHeight).setText(QStringLiteral("64"));
    emit dialog.geometryUpDown(NewProgramDialog::GridHeight).stepRequested(1);
    // A step past the limit is dropped without a message, unlike a typed value that is out of
    // range.
    EXPECT_EQ(dialog.geometryEdit(NewProgramDialog::GridHeight).text(), "64");
    EXPECT_TRUE(boxes.notices.isEmpty());
}

TEST_F(NewProgramWindow, holdingTheDurationArrowStepsFasterAndNeverPassesAnHour)
{
    qint64 now = 0;
    app::AcceleratingUpDown& arrows = dialog.durationUpDown();
    // The clock reads now by reference, so assigning to the variable moves time and the test need
    // not wait.
    arrows.setClock([&now] { return now; });
    const QPoint up(arrows.width() / 2, 2);

    // Held for ten seconds, with a request every second: 1 s steps, then 5, 10 and 25.
    QTest::mousePress(&arrows, Qt::LeftButton, {}, up);
    // The press has already made the first step, to 5:01. The repeats then reach 5:03 at 2 s, 5:13
    // at 4 s, 5:53 at 8 s and 6:43 at 10 s.
    for (now = 1000; now <= 10000; now += 1000)
        arrows.repeatNow();
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, up);
    // 5:00 + 1 + 1 + 1 (held 0 to 2 s) + 5 + 5 (3 and 4 s) + 10 x 4 (5 to 8 s) + 25 + 25 (9 and 10 s)
    EXPECT_EQ(dialog.durationEdit().text(), "6:43");
    EXPECT_EQ(dialog.duration(), (6 * 60 + 43) * 1000);

    // The text is typed but the field is not left, so the arrow has to take up the new text
    // itself.
    dialog.durationEdit().setFocus();
    dialog.durationEdit().selectAll();
    QTest::keyClicks(&dialog.durationEdit(), "59:50");
    QTest::mousePress(&arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(dialog.durationEdit().text(), "59:51") << "a press steps from the typed duration";
    // Held for 9 s, the arrow steps by 25 s. That would give 60:16, and the whole step is dropped
    // rather than cut short at 60:00.
    now += 9000;
    arrows.repeatNow();
    QTest::mouseRelease(&arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(dialog.durationEdit().text(), "59:51") << "a 25-second step past 60:00 is ignored";
    EXPECT_EQ(dialog.duration(), (59 * 60 + 51) * 1000);

    const QPoint down(arrows.width() / 2, arrows.height() - 2);
    // A new press starts again with a one-second step, however long the last one was held.
    QTest::mouseClick(&arrows, Qt::LeftButton, {}, down);
    EXPECT_EQ(dialog.durationEdit().text(), "59:50");
}
