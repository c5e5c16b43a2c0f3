#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;

namespace glimra::model {
class CPresets;
}

namespace glimra::app {

//! The "Load Display" dialog: a drop-down list of the ready-made displays and "&Browse..."
//! for a program file. OK ends it with the chosen preset, "&Browse..." ends it accepted
//! without one, Cancel rejects it. User interface thread.
class LoadDisplayDialog final : public QDialog
{
    Q_OBJECT

public:
    //! The list holds at most this many names.
    static constexpr int kMaxNames = 16;

    //! The names the list offers: every preset but the last, which is the template of new
    //! programs, up to kMaxNames, in order.
    static QStringList presetNames(const model::CPresets& presets);

    //! names are offered as they are; the first is selected.
    explicit LoadDisplayDialog(const QStringList& names, QWidget* parent = nullptr);

    //! Whether the dialog ended with OK (a preset) rather than "&Browse...".
    bool usePreset() const { return m_usePreset; }
    //! The selected preset's index; -1 when the list is empty.
    int selectedIndex() const;

    QComboBox& list() const { return *m_list; }
    QPushButton& browseButton() const { return *m_browse; }
    QPushButton& okButton() const { return *m_ok; }
    QPushButton& cancelButton() const { return *m_cancel; }

private:
    QComboBox* m_list = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_usePreset = true;
};

} // namespace glimra::app
