#include "dialogs/EditSelectionDialog.h"

#include "editor/EditorPrompts.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogUnits.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace glimra::app {

namespace {

// A field whose typed text the dialog takes when it loses the focus.
class FocusEdit final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    std::function<void()> left;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        if (left)
            left();
    }
};

} // namespace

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
    const auto place = [&](QWidget* w, int x, int y, int width, int height) {
        w->setParent(this);
        QRect at(du.x(x), du.y(y), du.x(width), du.y(height));
        // A label in a font wider than the layout's runs on to the right rather than losing
        // its end: a one-line label for its whole text, a wrapped one for its longest word.
        if (auto* label = qobject_cast<QLabel*>(w)) {
            int needed = label->sizeHint().width();
            if (label->wordWrap()) {
                needed = 0;
                for (const QString& word : label->text().split(QLatin1Char(' ')))
                    needed = std::max(needed, label->fontMetrics().horizontalAdvance(word) + 2);
            }
            at.setWidth(std::max(at.width(), needed));
        }
        w->setGeometry(at);
        return w;
    };
    for (const QRect& r : {QRect(114, 3, 102, 24), QRect(114, 49, 102, 48), QRect(6, 24, 102, 54),
                           QRect(6, 84, 102, 60), QRect(114, 103, 102, 25)}) {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        place(frame, r.x(), r.y(), r.width(), r.height());
    }
    auto* title = new QLineEdit(QString::fromStdString(m_editor.selectionEditTitle()));
    title->setReadOnly(true);
    title->setFrame(false);
    title->setFocusPolicy(Qt::NoFocus);
    place(title, 6, 3, 102, 10);

    const auto button = [&](const char* text, int x, int y, int width, int height, auto action) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        b->setAutoDefault(false);
        place(b, x, y, width, height);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    const auto request = [this](auto op) {
        return [this, op] {
            op();
            showFields();
            emit envelopeChanged();
        };
    };
    button("&Minimize", 120, 9, 42, 12,
           request([this] { m_editor.rampSelection(m_fields.lowerEnd(), m_fields.lowerEnd()); }));
    button("Ma&ximize", 168, 9, 42, 12,
           request([this] { m_editor.rampSelection(m_fields.upperEnd(), m_fields.upperEnd()); }));

    auto* nudge = new QLabel(QStringLiteral("Nudge"));
    place(nudge, 13, 32, 22, 8);
    place(new QLabel(QStringLiteral("Up/down")), 13, 42, 31, 8);
    auto* valueNudge = new AcceleratingUpDown(Qt::Vertical);
    place(valueNudge, 45, 37, 11, 19);
    // The upper arrow raises the values: its step is -1.
    connect(valueNudge, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        const int d = step > 0 ? -1 : 1;
        m_editor.nudgeSelectionValues(d);
        m_fields.countValueNudge(d);
        showFields();
        emit envelopeChanged();
    });
    m_valueNudge = new QLabel;
    place(m_valueNudge, 66, 42, 39, 10);
    place(new QLabel(QStringLiteral("Left/right")), 14, 63, 30, 10);
    auto* timeNudge = new AcceleratingUpDown(Qt::Horizontal);
    place(timeNudge, 45, 60, 19, 12);
    // The right arrow moves the inner nodes later: its step is -1.
    connect(timeNudge, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        const int d = step > 0 ? -1 : 1;
        m_editor.nudgeSelectionTimes(d);
        m_fields.countTimeNudge(d);
        showFields();
        emit envelopeChanged();
    });
    m_timeNudge = new QLabel;
    place(m_timeNudge, 66, 63, 39, 10);

    button("&Randomize", 12, 89, 42, 12, [this] { generate(&editor::EnvelopeEditor::randomizeSelection); });
    button("&Fractalize", 12, 108, 42, 12,
           [this] { generate(&editor::EnvelopeEditor::fractalizeSelection); });
    button("Rand.&walk", 12, 126, 42, 12, [this] { generate(&editor::EnvelopeEditor::randomWalkSelection); });
    auto* grainEdit = new FocusEdit;
    m_grain = grainEdit;
    place(m_grain, 66, 90, 18, 12);
    grainEdit->left = [this] { m_fields.typeGrain(m_grain->text().toStdString()); };
    auto* grainUpDown = new AcceleratingUpDown(Qt::Vertical);
    place(grainUpDown, 84, 90, 12, 12);
    connect(grainUpDown, &AcceleratingUpDown::stepRequested, this, [this](int step) {
        m_fields.typeGrain(m_grain->text().toStdString());
        m_fields.stepGrain(step);
        showFields();
    });
    auto* grainLabel = new QLabel(QStringLiteral("Grain (secs)"));
    grainLabel->setWordWrap(true);
    place(grainLabel, 68, 105, 20, 17);

    place(new QLabel(QStringLiteral("Start/end Y values")), 126, 52, 60, 8);
    for (int which = 0; which < 2; ++which) {
        auto* edit = new FocusEdit;
        m_ramp[which] = edit;
        place(edit, which == 0 ? 120 : 162, 62, 25, 12);
        edit->left = [this, which] {
            m_fields.typeRamp(which, m_ramp[which]->text().toStdString());
            showFields();
        };
        auto* upDown = new AcceleratingUpDown(Qt::Vertical);
        place(upDown, which == 0 ? 145 : 187, 62, 11, 12);
        connect(upDown, &AcceleratingUpDown::stepRequested, this, [this, which](int step) {
            m_fields.stepRamp(which, step > 0);
            showFields();
        });
    }
    button("Ram&p", 138, 80, 42, 12, request([this] {
               for (int which = 0; which < 2; ++which)
                   m_fields.typeRamp(which, m_ramp[which]->text().toStdString());
               m_editor.rampSelection(m_fields.rampStart(), m_fields.rampEnd());
           }));
    button("&Invert", 120, 109, 42, 12, request([this] { m_editor.invertSelection(); }));
    button("Re&verse", 168, 109, 42, 12, request([this] { m_editor.reverseSelection(); }));
    button("R&eset", 120, 133, 42, 12, request([this] {
               m_editor.resetSelection();
               m_fields.resetTotals();
           }));
    auto* done = button("&Done", 174, 133, 42, 16, [this] { accept(); });
    done->setDefault(true);
    button("Cancel", 174, 157, 42, 16, [this] { reject(); });
    showFields();
}

void EditSelectionDialog::showFields()
{
    for (int which = 0; which < 2; ++which)
        m_ramp[which]->setText(QString::fromStdString(m_fields.rampText(which)));
    m_grain->setText(QString::fromStdString(m_fields.grainText()));
    m_valueNudge->setText(QString::fromStdString(m_fields.valueNudgeText()));
    m_timeNudge->setText(QString::fromStdString(m_fields.timeNudgeText()));
}

std::optional<int> EditSelectionDialog::grain()
{
    m_fields.typeGrain(m_grain->text().toStdString());
    const auto g = m_fields.grain();
    if (!g)
        m_prompts.inform({report::Cause::EditorGrainNotInteger, {}});
    return g;
}

void EditSelectionDialog::generate(void (editor::EnvelopeEditor::*transform)(int))
{
    if (const auto g = grain()) {
        (m_editor.*transform)(*g);
        emit envelopeChanged();
    }
}

void EditSelectionDialog::accept()
{
    if (grain())
        QDialog::accept();
}

void EditSelectionDialog::reject()
{
    m_editor.cancelSelectionEdit();
    emit envelopeChanged();
    QDialog::reject();
}

} // namespace glimra::app
