#pragma once

#include "editor/EditCopy.h"
#include "widgets/FieldCommit.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTreeWidget;

namespace glimra::editor {
class EditProgramState;
class EditorPrompts;
class EnvelopeEditor;
enum class EditField;
} // namespace glimra::editor

namespace glimra::playback {
class TimerService;
}

namespace glimra::app {

class AcceleratingUpDown;
class DialogUnits;
class DisplayPreview;
class EnvelopeArea;

//! The "Edit Program" dialog: the window over an editor::EditProgramState. Its widgets call
//! the state's operations and show what they leave; it holds no program data of its own.
//! state, prompts and timers are borrowed and must outlive the dialog; the flicker test window
//! flashes on timers. User interface thread.
class EditProgramDialog final : public QDialog
{
    Q_OBJECT

public:
    //! Runs the Sound dialog over the program's sound settings, pattern names (in order, at
    //! most 16) and pattern count: the settings on OK, nothing on Cancel.
    using SoundRunner = std::function<std::optional<editor::SoundSettings>(
        QWidget* parent, const editor::SoundSettings& sound, std::vector<std::string> patternNames,
        int patternCount, editor::EditorPrompts& prompts)>;

    //! The fields with an edit box and an up-down, in the order of editor::EditField.
    static constexpr int kFieldCount = 6;

    EditProgramDialog(editor::EditProgramState& state, editor::EditorPrompts& prompts,
                      playback::TimerService& timers, QWidget* parent = nullptr);
    ~EditProgramDialog() override;

    //! Replaces the Sound dialog (tests).
    void setSoundRunner(SoundRunner runner) { m_runSound = std::move(runner); }

    //! OK: fields typed into and not yet left are taken as if left; a refusal keeps the dialog
    //! open with the focus in that field. Otherwise the state accepts and the dialog closes.
    void accept() override;

    QLineEdit& programNameEdit() const { return *m_programName; }
    QLineEdit& fieldEdit(editor::EditField field) const;
    AcceleratingUpDown& fieldUpDown(editor::EditField field) const;
    QPushButton& soundButton() const { return *m_sound; }
    QCheckBox& borderBox() const { return *m_border; }
    QCheckBox& constrainBox() const { return *m_constrain; }
    QLabel& sizeReadout() const { return *m_sizeReadout; }
    QLineEdit& patternNameEdit() const { return *m_patternName; }
    QCheckBox& muteBox() const { return *m_mute; }
    QTreeWidget& patternList() const { return *m_patterns; }
    QPushButton& copyButton() const { return *m_copy; }
    QPushButton& newButton() const { return *m_new; }
    QPushButton& clearButton() const { return *m_clear; }
    QPushButton& deleteButton() const { return *m_delete; }
    DisplayPreview& preview() const { return *m_preview; }
    QScrollBar& rowBar() const { return *m_rowBar; }
    QScrollBar& columnBar() const { return *m_columnBar; }
    QGroupBox& envelopeGroup() const { return *m_envelopeGroup; }
    EnvelopeArea& envelopeArea() const { return *m_envelopes; }
    editor::EnvelopeEditor& envelopeEditor() const { return *m_envelopeEditor; }
    QPushButton& okButton() const { return *m_ok; }
    QPushButton& cancelButton() const { return *m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopRow(const DialogUnits& du);
    void buildDisplaySize(const DialogUnits& du);
    void buildPatterns(const DialogUnits& du);
    void buildEnvelopeArea(const DialogUnits& du, playback::TimerService& timers);
    //! An edit with its up-down: the edit runs up to the up-down, which takes the edit's top
    //! and height (rectangles in dialog units).
    void buildField(const DialogUnits& du, editor::EditField field, int x, int y, int upDownX);
    void setTabOrders();
    void connectSignals();

    //! Shows the whole state: fields, flags, pattern list, preview and envelope area. Fields
    //! with typed text not yet taken keep it.
    void refresh();
    void refreshPatternList();
    //! Runs one operation of the state, then shows what it left.
    void run(const std::function<void()>& operation);
    //! Typed text of a field goes to the state. False when it was refused.
    bool takeField(editor::EditField field, const QString& text);
    bool takePatternName(const QString& text);
    void stepField(editor::EditField field, int step);
    void pressListKey(int key);
    void openSound();
    //! After a change of the duration the envelope area shows the new view and ranges.
    void followDuration(std::int32_t before);

    editor::EditProgramState& m_state;
    editor::EditorPrompts& m_prompts;
    SoundRunner m_runSound;
    //! The envelope area's operations, with its clipboards, for the dialog's life.
    std::unique_ptr<editor::EnvelopeEditor> m_envelopeEditor;
    //! The pattern name and the fields with up-downs: their typed text goes to the state.
    FieldCommit m_typed;

    QLineEdit* m_programName = nullptr;
    std::array<QLineEdit*, kFieldCount> m_fields{};
    std::array<AcceleratingUpDown*, kFieldCount> m_upDowns{};
    QPushButton* m_sound = nullptr;
    QCheckBox* m_border = nullptr;
    QCheckBox* m_constrain = nullptr;
    QLabel* m_sizeReadout = nullptr;
    QLineEdit* m_patternName = nullptr;
    QCheckBox* m_mute = nullptr;
    QTreeWidget* m_patterns = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_delete = nullptr;
    DisplayPreview* m_preview = nullptr;
    QScrollBar* m_rowBar = nullptr;
    QScrollBar* m_columnBar = nullptr;
    QGroupBox* m_envelopeGroup = nullptr;
    EnvelopeArea* m_envelopes = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace glimra::app
