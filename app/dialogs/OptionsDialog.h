#pragma once

#include <QDialog>

class QSlider;

namespace glimra::app {

//! The Options dialog (dialog 180): the "Performance" slider that sets "MacroMin", the period
//! of the repaint timer when a program starts. User interface thread.
class OptionsDialog final : public QDialog
{
    Q_OBJECT

public:
    //! The slider's positions: 0 ("Low") is 30 ms, 5 ("High") is 5 ms.
    static constexpr int kPositions = 6;

    //! Opens on macroMin, in ms.
    explicit OptionsDialog(int macroMin, QWidget* parent = nullptr);

    //! The slider position for a "MacroMin" of ms: (30 - ms) / 5, rounded toward zero. Values
    //! outside 0..5 are possible for values that are not one of the six; the slider shows them
    //! at its nearest end.
    static int positionFor(int macroMin);
    //! The "MacroMin" of a slider position: 30 - 5 x position.
    static int macroMinFor(int position);

    //! The "MacroMin" of the slider's current position.
    int macroMin() const;
    QSlider* slider() const { return m_slider; }

private:
    QSlider* m_slider;
};

} // namespace glimra::app
