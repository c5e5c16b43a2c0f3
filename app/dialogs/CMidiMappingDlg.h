#pragma once

#include "midiimport/MidiMapping.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QRadioButton;

namespace glimra::app {

//! The "MIDI mapping" dialog: which envelope the notes' pitch drives and which their
//! velocity drives, one column of three buttons each (flicker, colour, contrast). A click
//! takes both choices at once, so the dialog ends with the last choices however it is
//! closed, Escape included. The two columns can never name the same envelope: the button of
//! the other column's choice is disabled. User interface thread.
class CMidiMappingDlg final : public QDialog
{
    Q_OBJECT

public:
    //! Control ids of the buttons: pitch flicker, colour, contrast, then velocity's.
    static constexpr int kIdPitchButtons[3] = {1124, 1125, 1126};
    static constexpr int kIdVelocityButtons[3] = {1127, 1128, 1129};

    //! parent is borrowed and may be null. Both choices start at none (-1).
    explicit CMidiMappingDlg(QWidget* parent = nullptr);

    //! The choices the dialog shows when it opens.
    void setMapping(const midiimport::MidiMapping& mapping);
    //! The last choices made; -1 for a column with no choice.
    midiimport::MidiMapping mapping() const { return {m_pitchTarget, m_velocityTarget}; }

    //! The button of target (0 flicker, 1 colour, 2 contrast) in the pitch or velocity column.
    QRadioButton* pitchButton(int target) const { return m_pitch[static_cast<std::size_t>(target)]; }
    QRadioButton* velocityButton(int target) const { return m_velocity[static_cast<std::size_t>(target)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeChoices();
    void keepTargetsApart();

    std::array<QRadioButton*, 3> m_pitch{};
    std::array<QRadioButton*, 3> m_velocity{};
    QButtonGroup* m_pitchGroup;
    QButtonGroup* m_velocityGroup;
    int m_pitchTarget = -1;
    int m_velocityTarget = -1;
};

} // namespace glimra::app
