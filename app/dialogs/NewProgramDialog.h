#pragma once

#include "dialogs/NewProgramValues.h"

#include <QDialog>
#include <array>

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace glimra::app {

class AcceleratingUpDown;
class DialogUnits;
class MessageBoxes;

//! The "New program" dialog: the name, duration and geometry of a program made from the
//! template. Refused values are reported in information boxes and keep the dialog open.
//! User interface thread.
class NewProgramDialog final : public QDialog
{
    Q_OBJECT

public:
    //! The four geometry fields, in the order they are read.
    enum Field
    {
        GridWidth,
        GridHeight,
        CellWidth,
        CellHeight,
        FieldCount,
    };
    //! Every geometry value must lie within this range, whatever its arrows allow.
    static constexpr int kMinGeometry = 4;
    static constexpr int kMaxGeometry = 64;
    static const char* const kDurationMessage;

    //! initial: the template's values. boxes is borrowed and must outlive the dialog.
    NewProgramDialog(const NewProgramValues& initial, MessageBoxes& boxes, QWidget* parent = nullptr);

    //! The values the user accepted; meaningful once the dialog ended with OK.
    NewProgramValues values() const;

    //! OK: checks a changed duration, then the geometry, and ends the dialog only when both
    //! pass.
    void accept() override;

    QLineEdit& nameEdit() const { return *m_name; }
    QLineEdit& durationEdit() const { return *m_durationEdit; }
    AcceleratingUpDown& durationUpDown() const { return *m_durationUpDown; }
    QLineEdit& geometryEdit(Field field) const { return *m_geometry[field]; }
    AcceleratingUpDown& geometryUpDown(Field field) const { return *m_geometryUpDowns[field]; }
    QLabel& areaLabel() const { return *m_area; }
    QPushButton& okButton() const { return *m_ok; }
    QPushButton& cancelButton() const { return *m_cancel; }
    //! The duration the dialog holds, in ms.
    std::int32_t duration() const { return m_duration; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    //! The name and the duration fields under their labels.
    QGridLayout* buildNameAndDuration(const DialogUnits& du);
    //! The "Display size" group: the grid's fields, the "Cell size" group and the area.
    QGroupBox* buildSizeGroup(const DialogUnits& du);
    //! A width field and a height field of the geometry, each after its label, into row; the
    //! widgets go to parent.
    void addGeometryFields(QHBoxLayout& row, QWidget* parent, const DialogUnits& du, Field width,
                           const char* widthLabel, Field height, const char* heightLabel);
    void setTabOrders();
    void connectSignals();
    //! A changed duration text: parsed and taken, or refused with the message, the previous
    //! text back and the focus in the field. True when nothing was refused.
    bool checkDuration();
    //! Reads the four geometry fields into m_values, refusing the first bad one with its
    //! message and the focus in its field. True when all four pass.
    bool readGeometry();
    void updateArea();
    void stepDuration(int seconds);
    void stepGeometry(Field field, int step);

    MessageBoxes& m_boxes;
    NewProgramValues m_values;
    std::int32_t m_duration;
    QString m_acceptedDurationText; // the text to put back when a typed one is refused
    bool m_durationTyped = false;   // the user typed in the duration since it was last taken
    bool m_refusing = false;        // a refusal's message is up: focus changes are not checks

    QLineEdit* m_name = nullptr;
    QLineEdit* m_durationEdit = nullptr;
    AcceleratingUpDown* m_durationUpDown = nullptr;
    std::array<QLineEdit*, FieldCount> m_geometry{};
    std::array<AcceleratingUpDown*, FieldCount> m_geometryUpDowns{};
    std::array<int, FieldCount> m_arrowPositions{}; // where each field's arrows stand
    QLabel* m_area = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace glimra::app
