/*
 * Clicks and types into the Sound dialog as a user would and checks what its controls show, which
 * messages appear and what OK hands back. A click goes to the dialog, which works on a
 * SoundSettingsState; what the state has to tell the user goes through the prompts into a box
 * recorder the tests can read. Each test gets a fresh set of these objects, starting with the
 * binaural beat on. The last test needs no dialog and checks how stored file names turn into text
 * and back.
 */
#include "dialogs/SoundDialog.h"

#include "RecordingBoxes.h"
#include "dialogs/EditorBoxPrompts.h"
#include "editor/SoundSettingsState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

using namespace glimra;
using editor::SoundSettingsState;

namespace {

// Pattern and note count from 0: pattern 1 is the second name, "Pulse", and note 9 counted from C
// is A.
editor::SoundSettings binauralOnPattern1()
{
    editor::SoundSettings s;
    s.options = SoundSettingsState::kBinaural;
    s.pattern = 1;
    s.octave = -1;
    s.note = 9;
    return s;
}

//! The Sound dialog over a state of a program with patternCount patterns.
class SoundWindow : public testing::Test
{
protected:
    // The third name is empty, so the dialog's list ends after "Waves" and "Pulse" although
    // patternCount is 3 and "Glow" follows.
    explicit SoundWindow(int patternCount = 3, editor::SoundSettings sound = binauralOnPattern1())
        : state(sound, {"Waves", "Pulse", "", "Glow"}, patternCount, prompts)
    {
        dialog.show();
        dialog.activateWindow();
    }

    // Clicks 4 pixels from the left edge, on the tick mark: a check box can be wider than its
    // label, and a click in the empty part would not toggle it.
    void click(QCheckBox& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2)); }

    // Keep this order: members are built from top to bottom, and each of the following three is
    // built on the one before it.
    test::RecordingBoxes boxes;
    app::EditorBoxPrompts prompts{boxes, nullptr};
    SoundSettingsState state;
    app::SoundDialog dialog{state};
};

// TEST_F needs a fixture without constructor arguments, so the count is fixed here. 14 is the
// smallest count at which MIDI is refused.
class FourteenPatternSoundWindow : public SoundWindow
{
protected:
    FourteenPatternSoundWindow() : SoundWindow(14) {}
};

} // namespace

TEST_F(SoundWindow, opensOnTheSettingsWithTheListsAsFarAsTheFirstEmptyName)
{
    EXPECT_EQ(dialog.windowTitle(), "Sound");
    ASSERT_EQ(dialog.patternList().count(), 2);
    EXPECT_EQ(dialog.patternList().currentIndex(), 1);
    EXPECT_EQ(dialog.octaveList().currentText(), "-1");
    EXPECT_EQ(dialog.noteList().currentText(), "A");
    EXPECT_EQ(dialog.noteList().count(), 12);
    EXPECT_TRUE(dialog.binauralBox().isChecked());
    EXPECT_FALSE(dialog.oggFileEdit().isEnabled());
    EXPECT_FALSE(dialog.midiBrowseButton().isEnabled());
}

TEST_F(SoundWindow, theBoxesFollowTheSoundOptionsAndEnableTheirControls)
{
    struct Step
    {
        QCheckBox& (app::SoundDialog::*box)() const;
        bool binaural, ogg, midi;
    };
    using D = app::SoundDialog;
    // The rows build on each other: each click starts from what the previous row left, the first
    // from binaural alone. Moving a row changes the expected values of those after it.
    const Step steps[] = {
        {&D::oggBox, false, true, false},      // Ogg Vorbis drops the binaural beat
        {&D::midiBox, false, true, true},      // MIDI goes with either
        {&D::binauralBox, true, false, true},  // and the binaural beat drops Ogg Vorbis
        {&D::binauralBox, false, false, true}, // unticking leaves no wave output
        {&D::midiBox, false, false, false},
    };
    for (const Step& s : steps) {
        click((dialog.*s.box)());
        EXPECT_EQ(dialog.binauralBox().isChecked(), s.binaural);
        EXPECT_EQ(dialog.patternList().isEnabled(), s.binaural);
        EXPECT_EQ(dialog.noteList().isEnabled(), s.binaural);
        EXPECT_EQ(dialog.oggBox().isChecked(), s.ogg);
        EXPECT_EQ(dialog.oggFileEdit().isEnabled(), s.ogg);
        EXPECT_EQ(dialog.oggBrowseButton().isEnabled(), s.ogg);
        EXPECT_EQ(dialog.midiBox().isChecked(), s.midi);
        EXPECT_EQ(dialog.midiFileEdit().isEnabled(), s.midi);
        EXPECT_EQ(dialog.midiBrowseButton().isEnabled(), s.midi);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(FourteenPatternSoundWindow, midiStaysOffWithAMessage)
{
    click(dialog.midiBox());
    EXPECT_FALSE(dialog.midiBox().isChecked());
    EXPECT_FALSE(dialog.midiFileEdit().isEnabled());
    EXPECT_EQ(boxes.shown,
              QStringList{"MIDI can only be enabled if there are\nless than 14 patterns in the program"});
}

TEST_F(SoundWindow, okWithAnEnabledSoundAndNoFileStaysOpenWithTheFocusInTheMidiField)
{
    // A field has keyboard focus only while its window is active, so the focus checks below depend
    // on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    click(dialog.oggBox());
    // Both sounds are now on with empty file fields, so the order of the messages shows that MIDI
    // is checked first.
    click(dialog.midiBox());
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.shown, QStringList{"Please specify a MIDI file"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.result().has_value());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.midiFileEdit().hasFocus(); }));

    QTest::keyClicks(&dialog.midiFileEdit(), QStringLiteral("tune.mid"));
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.shown.back(), "Please specify an Ogg file");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.oggFileEdit().hasFocus(); }));
}

TEST_F(SoundWindow, browsingFillsTheFieldWithTheChosenPathAndOkHandsItBack)
{
    QStringList asked;
    const QString chosen = QStringLiteral("/music/Träume.ogg");
    // The lambda refers to locals of this test, so the dialog, which outlives them, must not call
    // it after the test body ends.
    dialog.setFileChooser([&](QWidget*, const QString& filter, const QString& suffix) {
        asked << filter << suffix;
        return chosen;
    });
    click(dialog.oggBox());
    QTest::mouseClick(&dialog.oggBrowseButton(), Qt::LeftButton);
    EXPECT_EQ(asked, (QStringList{"Ogg files (*.ogg)", "ogg"}));
    EXPECT_EQ(dialog.oggFileEdit().text(), chosen);
    QTest::mouseClick(&dialog.okButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog.result().has_value());
    // The bytes the sound code opens: the file system's own name for the path.
    EXPECT_EQ(dialog.result()->oggFile, chosen.toUtf8().toStdString());
    EXPECT_EQ(dialog.result()->options, SoundSettingsState::kOgg);
    EXPECT_EQ(dialog.result()->pattern, -1); // no binaural beat: no pattern
    // Octave and note keep the fixture's values even though the binaural beat is off; only the
    // pattern is reset.
    EXPECT_EQ(dialog.result()->octave, -1);
    EXPECT_EQ(dialog.result()->note, 9);
}

TEST(MediaFileText, storedNamesShowAsTheirBytesMeanAndTypedNamesStoreAsTheFileSystemNamesThem)
{
    EXPECT_EQ(app::mediaFileText("song.mid"), "song.mid");
    EXPECT_EQ(app::mediaFileText("Tr\xC3\xA4ume.ogg"), QStringLiteral("Träume.ogg"));
    // A lone E4 byte is ä in Latin-1 but not valid UTF-8 before a "u", so the name has to be read
    // the other way. Storing that text again would write C3 A4 instead.
    EXPECT_EQ(app::mediaFileText("Tr\xE4ume.ogg"), QStringLiteral("Träume.ogg")); // from elsewhere
    EXPECT_EQ(app::mediaFileBytes(QStringLiteral("/m/Träume.ogg")), "/m/Tr\xC3\xA4ume.ogg");
}
