#pragma once

#include "playback/FlickerTest.h"

#include <QDialog>

namespace glimra::editor {
class EditorPrompts;
}
namespace glimra::playback {
class TimerService;
}

namespace glimra::app {

//! The "Test" window: a small modal dialog whose swatch flashes between one pattern's on and
//! off colours at its flicker period, as the editor's "Test" button shows it. Esc closes it.
//! timers and prompts are borrowed; timers must outlive the dialog. User interface thread.
class FlickerTestDialog final : public QDialog
{
    Q_OBJECT

public:
    FlickerTestDialog(playback::TimerService& timers, playback::FlickerTest::Values values,
                      editor::EditorPrompts& prompts, QWidget* parent = nullptr);
    ~FlickerTestDialog() override;

    //! Starts the flashing ("Timer problem!" when there is no timer) and runs the dialog.
    int exec() override;
    void done(int result) override;

    playback::FlickerTest& test() { return m_test; }
    QWidget* swatch() const;

private:
    class Swatch;

    Swatch* m_swatch;
    editor::EditorPrompts& m_prompts;
    playback::FlickerTest m_test;
};

} // namespace glimra::app
