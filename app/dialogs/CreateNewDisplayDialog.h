#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace glimra::app {

//! The "Create new display" dialog: a new program from a MIDI file or from the template.
//! User interface thread.
class CreateNewDisplayDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Choice
    {
        FromMidiFile = 0,
        FromTemplate = 1,
    };

    //! Opens with "Create display from template" selected.
    explicit CreateNewDisplayDialog(QWidget* parent = nullptr);

    Choice choice() const;

    QRadioButton& fromMidiButton() const { return *m_fromMidi; }
    QRadioButton& fromTemplateButton() const { return *m_fromTemplate; }
    QPushButton& okButton() const { return *m_ok; }
    QPushButton& cancelButton() const { return *m_cancel; }

private:
    QRadioButton* m_fromMidi = nullptr;
    QRadioButton* m_fromTemplate = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace glimra::app
