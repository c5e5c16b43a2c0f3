#pragma once

// A main window whose view plays its sound through fake outputs, for the tests of the view's
// sound and of the MIDI import.

#include "controllerwindow/CController.h"
#include "dialogs/Dialogs.h"
#include "editor/EditProgramState.h"
#include "model/InstallFolder.h"
#include "shell/CMainFrame.h"
#include "sound/FakeAudioOutput.h"
#include "support/QtEnvironment.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace glimra::test {

inline testing::Environment* const g_qtEnvironment = testing::AddGlobalTestEnvironment(
    new QtEnvironment("app_sound_tests", QtEnvironment::UserFolders::PrivateSettings));

//! Keeps the texts of the boxes instead of showing them.
class RecordingBoxes final : public app::MessageBoxes
{
public:
    void warning(QWidget* /*parent*/, const QString& text) override { warnings << text; }
    void information(QWidget* /*parent*/, const QString& text) override { notices << text; }

    QStringList warnings;
    QStringList notices;
};

//! The real dialogs, but for the Edit Program dialog when the test gives an edit: that makes
//! the edit and closes with OK.
class EditingDialogs final : public app::Dialogs
{
public:
    bool editProgram(QWidget* parent, editor::EditProgramState& state, editor::EditorPrompts& prompts,
                     playback::TimerService& timers) override
    {
        if (!edit)
            return Dialogs::editProgram(parent, state, prompts, timers);
        edit(state);
        state.accept();
        return true;
    }

    std::function<void(editor::EditProgramState&)> edit;
};

//! The program's main window as it starts, with the presets.dat of the build, its sound
//! going to fake outputs that the test can inspect and make fail.
class SoundView : public testing::Test
{
protected:
    //! Builds the window; setUp() is the test's, after it has arranged the outputs.
    void SetUp() override
    {
        model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
        // One view at a time: a view going away marks every view's timers as gone.
        frame.reset();
        frame = std::make_unique<app::CMainFrame>(boxes, dialogs);
        auto waveOutput = std::make_unique<sound::FakeAudioOutput>();
        auto midiOutput = std::make_unique<sound::FakeAudioOutput>();
        wave = waveOutput.get();
        midi = midiOutput.get();
        view().setSoundDevices({std::move(waveOutput), std::move(midiOutput)});
    }
    void TearDown() override { frame.reset(); }

    //! The view's first set-up, then the window shown.
    void setUpView()
    {
        ASSERT_TRUE(frame->setUp()) << boxes.warnings.join(QLatin1Char('\n')).toStdString();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }

    app::CGlimraView& view() { return frame->view(); }

    RecordingBoxes boxes;
    EditingDialogs dialogs;
    std::unique_ptr<app::CMainFrame> frame;
    sound::FakeAudioOutput* wave = nullptr; // owned by the view's sound
    sound::FakeAudioOutput* midi = nullptr;
};

} // namespace glimra::test
