/*
 * Reshapes the selected range of an envelope while the user watches: each button or arrow works on
 * the borrowed envelope editor at once, and envelopeChanged tells the owner to redraw. m_fields
 * keeps the numbers behind the boxes and readouts, and showFields copies them to the widgets. The
 * constructor opens the selection edit, Cancel has the editor undo it, and Done merely closes,
 * since the changes are already made. Done and the three generators first need a usable grain.
 */
#include "dialogs/EditSelectionDialog.h"

#include "editor/EditorPrompts.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogUnits.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace glimra::app {

// The selection edit is opened before the controls are built because buildFrames already asks the
// editor for its title. showFields comes last: it writes to the ramp and grain boxes and to both
// nudge readouts, made in three different build steps.
EditSelectionDialog::EditSelectionDialog(editor::EnvelopeEditor& editor, editor::EditorPrompts& prompts,
                                         QWidget* parent)
    : QDialog(parent), m_editor(editor), m_prompts(prompts), m_fields(editor.showsFlicker())
{
    setWindowTitle(QStringLiteral("Edit selection"));
    m_editor.openSelectionEdit();
    // Laid out control by control from a fixed table: units from the letters' width keep its
    // texts whole in any font.
    const DialogUnits du = DialogUnits::ofLetters(*this);
    setFixedSize(du.size(220, 178));
    // Built in the tab order; the frames first, so that the controls lie over them.
    buildFrames(du);
    buildExtremes(du);
    buildNudges(du);
    buildGenerators(du);
    buildRamp(du);
    buildClosing(du);
    showFields();
}

void EditSelectionDialog::buildFrames(const DialogUnits& du)
{
    for (const QRect& r : {QRect(114, 3, 102, 24), QRect(114, 49, 102, 48), QRect(6, 24, 102, 54),
                           QRect(6, 84, 102, 60), QRect(114, 103, 102, 25)}) {
        auto* frame = new QFrame(this);
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        du.place(*frame, r.x(), r.y(), r.width(), r.height());
    }
    // A read-only box without frame or focus stands in for a label, so Tab passes over it.
    auto* title = new QLineEdit(QString::fromStdString(m_editor.selectionEditTitle()), this);
    title->setReadOnly(true);
    title->setFrame(false);
    title->setFocusPolicy(Qt::NoFocus);
    du.place(*title, 6, 3, 102, 10);
}

// units is the rectangle in dialog units. Auto-default is switched off so that a focused button
// does not take Enter away from Done, which buildClosing makes the default through the returned
// pointer.
QPushButton* EditSelectionDialog::addButton(const DialogUnits& du, const char* text, QRect units,
                                            const std::function<void()>& action)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setAutoDefault(false);
    du.place(*button, units.x(), units.y(), units.width(), units.height());
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// The operation may also change m_fields, as the nudges do with their totals, so the fields are
// shown after it. The signal comes last, when envelope and dialog agree.
void EditSelectionDialog::reshape(const std::function<void()>& operation)
{
    operation();
    showFields();
    emit envelopeChanged();
}

// Both buttons are ramps that start and end at the same value: the lower end of the range for
// Minimize, the upper end for Maximize.
void EditSelectionDialog::buildExtremes(const DialogUnits& du)
{
    addButton(du, "&Minimize", {120, 9, 42, 12}, [this] {
        reshape([this] { m_editor.rampSelection(m_fields.lowerEnd(), m_fields.lowerEnd()); });
    });
    addButton(du, "Ma&ximize", {168, 9, 42, 12}, [this] {
        reshape([this] { m_editor.rampSelection(m_fields.upperEnd(), m_fields.upperEnd()); });
    });
}

void EditSelectionDialog::buildNudges(const DialogUnits& du)
{
    du.place(*new QLabel(QStringLiteral("Nudge"), this), 13, 32, 22, 8);
    du.place(*new QLabel(QStringLiteral("Up/down"), this), 13, 42, 31, 8);
    auto* valueNudge = new AcceleratingUpDown(Qt::Vertical, this);
    du.place(*valueNudge, 45, 37, 11, 19);
    // The upper arrow raises the values: its step is -1.
    connect(valueNudge, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        // Only the step's sign counts: -1 gives d = 1 and so would -5. The same d goes to the
        // editor and to the total, which keeps the readout in line with the nudges asked for.
        const int d = step > 0 ? -1 : 1;
        reshape([&] {
            m_editor.nudgeSelectionValues(d);
            m_fields.countValueNudge(d);
        });
    });
    m_valueNudge = new QLabel(this);
    du.place(*m_valueNudge, 66, 42, 39, 10);

    du.place(*new QLabel(QStringLiteral("Left/right"), this), 14, 63, 30, 10);
    auto* timeNudge = new AcceleratingUpDown(Qt::Horizontal, this);
    du.place(*timeNudge, 45, 60, 19, 12);
    // The right arrow moves the inner nodes later: its step is -1.
    connect(timeNudge, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        const int d = step > 0 ? -1 : 1;
        reshape([&] {
            m_editor.nudgeSelectionTimes(d);
            m_fields.countTimeNudge(d);
        });
    });
    m_timeNudge = new QLabel(this);
    du.place(*m_timeNudge, 66, 63, 39, 10);
}

// The three generators share one grain and differ only in the editor method passed to generate.
void EditSelectionDialog::buildGenerators(const DialogUnits& du)
{
    addButton(du, "&Randomize", {12, 89, 42, 12},
              [this] { generate(&editor::EnvelopeEditor::randomizeSelection); });
    addButton(du, "&Fractalize", {12, 108, 42, 12},
              [this] { generate(&editor::EnvelopeEditor::fractalizeSelection); });
    addButton(du, "Rand.&walk", {12, 126, 42, 12},
              [this] { generate(&editor::EnvelopeEditor::randomWalkSelection); });

    m_grain = new QLineEdit(this);
    du.place(*m_grain, 66, 90, 18, 12);
    // Leaving the box is never refused, whatever it holds. The grain is checked when it is used,
    // in grain().
    m_typed.add(*m_grain, [this](const QString& text) {
        m_fields.typeGrain(text.toStdString());
        return true;
    });
    auto* grainUpDown = new AcceleratingUpDown(Qt::Vertical, this);
    du.place(*grainUpDown, 84, 90, 12, 12);
    connect(grainUpDown, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        // Takes the text in the box first, so that the step starts from what the user sees, even
        // if it was typed a moment ago and the box has not been left.
        m_fields.typeGrain(m_grain->text().toStdString());
        m_fields.stepGrain(step);
        showFields();
    });
    auto* grainLabel = new QLabel(QStringLiteral("Grain (secs)"), this);
    grainLabel->setWordWrap(true);
    du.place(*grainLabel, 68, 105, 20, 17);
}

void EditSelectionDialog::buildRamp(const DialogUnits& du)
{
    du.place(*new QLabel(QStringLiteral("Start/end Y values"), this), 126, 52, 60, 8);
    // 0 is the start value and 1 the end value, in m_ramp as in m_fields.
    for (int which = 0; which < 2; ++which) {
        QLineEdit* edit = m_ramp[which] = new QLineEdit(this);
        du.place(*edit, which == 0 ? 120 : 162, 62, 25, 12);
        m_typed.add(*edit, [this, which](const QString& text) {
            // A refused text is replaced by the stored value through showFields, and the false
            // result tells m_typed of the refusal.
            const bool taken = m_fields.typeRamp(which, text.toStdString()) != editor::FieldOutcome::Restored;
            showFields();
            return taken;
        });
        auto* upDown = new AcceleratingUpDown(Qt::Vertical, this);
        du.place(*upDown, which == 0 ? 145 : 187, 62, 11, 12);
        connect(upDown, &AcceleratingUpDown::stepRequested, this, [this, which](int step) {
            m_fields.stepRamp(which, step > 0);
            showFields();
        });
    }
    addButton(du, "Ram&p", {138, 80, 42, 12}, [this] {
        reshape([this] {
            // Takes both boxes before the ramp is drawn, so typing not yet left counts. The
            // outcomes are not looked at: the ramp uses whatever m_fields holds afterwards.
            for (int which = 0; which < 2; ++which)
                m_fields.typeRamp(which, m_ramp[which]->text().toStdString());
            m_editor.rampSelection(m_fields.rampStart(), m_fields.rampEnd());
        });
    });
}

void EditSelectionDialog::buildClosing(const DialogUnits& du)
{
    addButton(du, "&Invert", {120, 109, 42, 12}, [this] { reshape([this] { m_editor.invertSelection(); }); });
    addButton(du, "Re&verse", {168, 109, 42, 12},
              [this] { reshape([this] { m_editor.reverseSelection(); }); });
    // The dialog stays open after a reset, so the nudge totals are reset too; otherwise they would
    // count nudges the envelope no longer shows.
    addButton(du, "R&eset", {120, 133, 42, 12}, [this] {
        reshape([this] {
            m_editor.resetSelection();
            m_fields.resetTotals();
        });
    });
    addButton(du, "&Done", {174, 133, 42, 16}, [this] { accept(); })->setDefault(true);
    QPushButton* cancel = addButton(du, "Cancel", {174, 157, 42, 16}, [this] { reject(); });
    // Cancel puts the range back: text typed on the way to it is not taken.
    m_typed.setCancelButton(*cancel);
}

// Overwrites the boxes without asking whether they hold typing not yet taken. Code that wants to
// keep such text gives it to m_fields first, as the grain's arrows and the Ramp button do.
void EditSelectionDialog::showFields()
{
    for (int which = 0; which < 2; ++which)
        m_ramp[which]->setText(QString::fromStdString(m_fields.rampText(which)));
    m_grain->setText(QString::fromStdString(m_fields.grainText()));
    m_valueNudge->setText(QString::fromStdString(m_fields.valueNudgeText()));
    m_timeNudge->setText(QString::fromStdString(m_fields.timeNudgeText()));
}

// Reads the box anew at each call, so it does not depend on the box having been left. When the
// text gives no grain, the user is told here and the caller gets nothing, so callers need no
// message of their own.
std::optional<int> EditSelectionDialog::grain()
{
    m_fields.typeGrain(m_grain->text().toStdString());
    const auto g = m_fields.grain();
    if (!g)
        m_prompts.inform({report::Cause::EditorGrainNotInteger, {}});
    return g;
}

// Without a grain neither the envelope changes nor the signal is sent. The fields are not shown
// again, as the transform works on the editor and leaves m_fields alone.
void EditSelectionDialog::generate(void (editor::EnvelopeEditor::*transform)(int))
{
    if (const auto g = grain()) {
        (m_editor.*transform)(*g);
        emit envelopeChanged();
    }
}

// The grain is required even if no generator was used: a bad one brings the message from grain()
// and keeps the dialog open.
void EditSelectionDialog::accept()
{
    if (grain())
        QDialog::accept();
}

// The editor puts the range back before the signal, so whoever redraws on it finds the restored
// envelope. Escape and closing the window arrive here too, because QDialog routes both to reject.
void EditSelectionDialog::reject()
{
    m_editor.cancelSelectionEdit();
    emit envelopeChanged();
    QDialog::reject();
}

} // namespace glimra::app
