#pragma once

#include "editor/EditCopy.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace glimra::editor {
class EditorPrompts;
class SoundSettingsState;
} // namespace glimra::editor

namespace glimra::app {

//! A media file name as the program stores it (bytes) and as a field shows it: the local file
//! system's bytes for paths chosen or typed here, so that the sound code opens the same file;
//! Windows-1252 for names that came from elsewhere and are no valid UTF-8.
QString mediaFileText(const std::string& stored);
std::string mediaFileBytes(const QString& text);

//! The "Sound" dialog: the window over an editor::SoundSettingsState. Its check boxes, lists and
//! fields call the state's operations and show what they leave. state is borrowed and must
//! outlive the dialog. User interface thread.
class SoundDialog final : public QDialog
{
    Q_OBJECT

public:
    //! Asks for a file to open: the chosen full path, empty when cancelled. filter is the file
    //! dialog's name filter, suffix the one added to a name typed without it.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter, const QString& suffix)>;

    explicit SoundDialog(editor::SoundSettingsState& state, QWidget* parent = nullptr);

    //! Replaces the file dialog of the "Browse..." buttons (tests).
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    //! OK: the state's checks; a refusal moves the focus to the empty field and keeps the
    //! dialog open.
    void accept() override;
    //! The settings OK handed back; nothing before OK.
    const std::optional<editor::SoundSettings>& result() const { return m_result; }

    QCheckBox& binauralBox() const { return *m_binaural; }
    QComboBox& patternList() const { return *m_pattern; }
    QComboBox& octaveList() const { return *m_octave; }
    QComboBox& noteList() const { return *m_note; }
    QCheckBox& oggBox() const { return *m_ogg; }
    QLineEdit& oggFileEdit() const { return *m_oggFile; }
    QPushButton& oggBrowseButton() const { return *m_oggBrowse; }
    QCheckBox& midiBox() const { return *m_midi; }
    QLineEdit& midiFileEdit() const { return *m_midiFile; }
    QPushButton& midiBrowseButton() const { return *m_midiBrowse; }
    QPushButton& okButton() const { return *m_ok; }
    QPushButton& cancelButton() const { return *m_cancel; }

private:
    void buildControls();
    void connectSignals();
    //! Shows the state: ticks, enabled controls, list entries and file names.
    void refresh();
    void browse(QLineEdit& field, const QString& filter, const QString& suffix);

    editor::SoundSettingsState& m_state;
    FileChooser m_chooseFile;
    std::optional<editor::SoundSettings> m_result;

    QCheckBox* m_binaural = nullptr;
    QComboBox* m_pattern = nullptr;
    QComboBox* m_octave = nullptr;
    QComboBox* m_note = nullptr;
    QCheckBox* m_ogg = nullptr;
    QLineEdit* m_oggFile = nullptr;
    QPushButton* m_oggBrowse = nullptr;
    QCheckBox* m_midi = nullptr;
    QLineEdit* m_midiFile = nullptr;
    QPushButton* m_midiBrowse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

//! Runs the Sound dialog modally over sound, with the program's pattern names (in order) and
//! pattern count; its refusals go through prompts (borrowed). The settings on OK, nothing on
//! Cancel. User interface thread.
std::optional<editor::SoundSettings> runSoundDialog(QWidget* parent, const editor::SoundSettings& sound,
                                                    std::vector<std::string> patternNames, int patternCount,
                                                    editor::EditorPrompts& prompts);

} // namespace glimra::app
