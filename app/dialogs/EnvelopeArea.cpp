/*
 * Builds the envelope controls and keeps them in step with the editing state. run performs an
 * editor operation, refreshes the whole area from the state and emits changed if the program was
 * edited. Text typed into the two fields goes through m_typed to takeCursor and takeValue. The
 * graph talks to the editor itself and reports back through released. The constructor has to
 * create the controls before it calls refresh, which uses them without null checks.
 */
#include "dialogs/EnvelopeArea.h"

#include "dialogs/EditSelectionDialog.h"
#include "dialogs/EnvelopeGraph.h"
#include "dialogs/FlickerTestDialog.h"
#include "editor/EditProgramState.h"
#include "editor/EnvelopeEditor.h"
#include "editor/TimeText.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace glimra::app {

namespace {

const QColor kFrameGrey(128, 128, 128);
const QColor kNavy(0, 0, 128);

QColor shown(const editor::Rgb& c)
{
    // Levels beyond a colour's range (programs made from MIDI files) show at its ends.
    return {std::clamp(c.r, 0, 255), std::clamp(c.g, 0, 255), std::clamp(c.b, 0, 255)};
}

// setText clears the modified flag and typing sets it, so the flag marks text the user has not yet
// handed over. Equal text is left alone, because setting it would move the caret.
void showUntyped(QLineEdit& edit, const QString& text)
{
    if (!edit.isModified() && edit.text() != text)
        edit.setText(text);
}

//! The rates beside the flicker graph, drawn against the graph's logarithmic axis: "Hz" at the
//! top, 20, 13, 7, 4 and 1 Hz at their rows, and the names of the four bands between them.
//! Drawn as text and lines, so it stays sharp at any pixel density.
class FlickerScale final : public QWidget
{
public:
    explicit FlickerScale(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(250, 250, 250));
        const QColor lettering(128, 128, 128);
        p.setPen(lettering);
        QFont small = font();
        small.setPixelSize(std::max(7, height() / 20));
        p.setFont(small);
        const int w = width();
        const int h = height();
        const editor::GraphMapping axis{w, h, 0, 1};
        // The axis runs over periods in milliseconds, not rates: 20 Hz becomes 50 and 1 Hz 1000,
        // the two limits given here. The division drops fractions, so 13 Hz is placed at 76.
        const auto row = [&](int rate) { return axis.valueToY(1000 / rate, true, 50, 1000); };
        const int lineHeight = QFontMetrics(small).height();
        const auto text = [&](int left, int right, int centreY, const QString& t, Qt::Alignment align) {
            // Keeps the labels of the top and bottom rows inside the widget; the inner max keeps
            // clamp's upper bound from falling below 0 when the widget is lower than a line.
            const int top = std::clamp(centreY - lineHeight / 2, 0, std::max(0, h - lineHeight));
            p.drawText(QRect(left, top, right - left, lineHeight), align | Qt::AlignVCenter, t);
        };
        text(1, w / 2, lineHeight / 2, QStringLiteral("Hz"), Qt::AlignLeft);
        const int rates[] = {20, 13, 7, 4, 1};
        for (int rate : rates) {
            const int y = row(rate);
            p.drawLine(w - 3, y, w - 1, y);
            text(w / 3, w - 4, y, QString::number(rate), Qt::AlignRight);
        }
        // beta, alpha, theta, delta: the bands between the rates above.
        const QString bands[] = {QString(QChar(0x03B2)), QString(QChar(0x03B1)), QString(QChar(0x03B8)),
                                 QString(QChar(0x03B4))};
        // A name sits halfway between the rows of its two rates, so five rates give four bands:
        // the first lies between 20 and 13 Hz.
        for (int i = 0; i < 4; ++i)
            text(2, w / 2, (row(rates[i]) + row(rates[i + 1])) / 2, bands[i], Qt::AlignLeft);
    }
};

//! The on/off swatch at the cursor: the upper half beside "On", the lower beside "Off".
class SwatchFrame final : public QWidget
{
public:
    SwatchFrame(editor::EnvelopeEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int w = width();
        const int h = height();
        p.fillRect(rect(), kFrameGrey);
        const editor::EnvelopeEditor::Swatch s = m_editor.swatch();
        // QRect includes both corner points, which leaves a one-pixel grey frame: at a height of
        // 40 the upper half covers rows 1 to 19 and the lower 20 to 38.
        p.fillRect(QRect(QPoint(1, 1), QPoint(w - 2, h / 2 - 1)), shown(s.upper));
        p.fillRect(QRect(QPoint(1, h / 2), QPoint(w - 2, h - 2)), shown(s.lower));
    }

private:
    editor::EnvelopeEditor& m_editor;
};

} // namespace

EnvelopeArea::EnvelopeArea(editor::EditProgramState& state, editor::EnvelopeEditor& editor,
                           editor::EditorPrompts& prompts, playback::TimerService& timers,
                           const DialogUnits& du, QWidget& group)
    : QWidget(&group), m_state(state), m_editor(editor), m_prompts(prompts), m_timers(timers)
{
    setGeometry(group.rect());

    auto* envelopes = new QLabel(QStringLiteral("Envelopes"), this);
    du.place(*envelopes, 12, 170, 34, 8);
    m_kind = new QComboBox(this);
    // The order matters: an item's index is the kind number given to chooseKind and compared in
    // refresh, 0 for flicker and 2 for RGB.
    m_kind->addItems({QStringLiteral("Flicker Rate"), QStringLiteral("Contrast"), QStringLiteral("RGB")});
    // A drop-down list: the rectangle's height is that of the list when open.
    m_kind->setGeometry(du.rect(12, 179, 60, 60));
    m_kind->resize(m_kind->width(), std::min(m_kind->sizeHint().height(), du.y(13)));

    m_colourGroup = new QGroupBox(this);
    du.place(*m_colourGroup, 12, 190, 60, 47);
    const char* colours[] = {"Red", "Green", "Blue"};
    for (int c = 0; c < 3; ++c) {
        // The buttons are children of the area, not of the group box, so hiding the box leaves
        // them visible and refresh must hide them too. Sharing one parent makes them exclude each
        // other.
        auto* button = new QRadioButton(QString::fromLatin1(colours[c]), this);
        du.place(*button, 16, 200 + 11 * c, 40, 10);
        m_colours[static_cast<std::size_t>(c)] = button;
    }

    // The two end labels share their place with the flicker scale, and refresh shows one or the
    // other. The lower one ends at 282, as the graph does (174 + 108).
    m_top = new QLabel(this);
    m_top->setAlignment(Qt::AlignRight | Qt::AlignTop);
    du.place(*m_top, 78, 174, 21, 8);
    m_bottom = new QLabel(this);
    m_bottom->setAlignment(Qt::AlignRight | Qt::AlignTop);
    du.place(*m_bottom, 78, 274, 21, 8);

    m_graph = new EnvelopeGraph(m_editor, this);
    du.place(*m_graph, 102, 174, 192, 108);
    // The pixel mappings follow the graph from now on, before it is first shown too.
    m_editor.setGraphSize(m_graph->width(), m_graph->height());
    // The scale's rows are the graph's: as tall as the graph, its own width.
    m_scale = new FlickerScale(this);
    m_scale->setGeometry(QRect(du.rect(77, 174, 1, 1).topLeft(), QSize(37, m_graph->height())));

    m_viewStart = new QLabel(this);
    du.place(*m_viewStart, 102, 286, 22, 8);
    m_toStart = addButton(du, "[<", {124, 284, 12, 12});
    m_cursorUpDown = new AcceleratingUpDown(Qt::Horizontal, this);
    du.place(*m_cursorUpDown, 137, 284, 18, 12);
    m_toEnd = addButton(du, ">]", {156, 284, 12, 12});
    m_cursor = new QLineEdit(this);
    du.place(*m_cursor, 169, 284, 38, 12);
    m_value = new QLineEdit(this);
    du.place(*m_value, 210, 284, 27, 12);
    m_valueUpDown = new AcceleratingUpDown(Qt::Vertical, this);
    du.place(*m_valueUpDown, 237, 284, 11, 12);
    m_zoom = addButton(du, "&Zoom", {254, 284, 25, 12});
    m_zoom->setCheckable(true);
    m_viewEnd = new QLabel(this);
    m_viewEnd->setAlignment(Qt::AlignRight | Qt::AlignTop);
    du.place(*m_viewEnd, 280, 286, 19, 8);

    QPalette navy = palette();
    navy.setColor(QPalette::WindowText, kNavy);
    m_readout = new QLabel(QStringLiteral("Time"), this);
    m_readout->setPalette(navy);
    du.place(*m_readout, 171, 299, 36, 8);
    m_name = new QLabel(this);
    m_name->setPalette(navy);
    du.place(*m_name, 211, 299, 32, 8);

    m_swatch = new SwatchFrame(m_editor, this);
    du.place(*m_swatch, 54, 246, 18, 28);
    // The swatch runs from 246 to 274 with its middle at 260, so a label at 250 falls beside the
    // upper half and one at 264 beside the lower.
    for (const auto& [text, y] : {std::pair{"On", 250}, std::pair{"Off", 264}}) {
        auto* label = new QLabel(QString::fromLatin1(text), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        du.place(*label, 36, y, 16, 8);
    }
    m_reverse = new QCheckBox(QStringLiteral("Reverse"), this);
    du.place(*m_reverse, 29, 276, 43, 10);
    m_test = addButton(du, "&Test", {12, 256, 25, 12});

    m_selectAll = addButton(du, "Sel &all", {303, 185, 30, 12});
    m_cut = addButton(du, "C&ut", {303, 203, 30, 12});
    m_copy = addButton(du, "Cop&y", {303, 221, 30, 12});
    m_paste = addButton(du, "&Paste", {303, 239, 30, 12});
    m_more = addButton(du, "&More...", {303, 257, 30, 12});

    connectSignals();
    refresh();
}

QPushButton* EnvelopeArea::addButton(const DialogUnits& du, const char* text, QRect units)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    // Push buttons in a dialog are auto-default otherwise, and Enter in a text field could then
    // press one of these.
    button->setAutoDefault(false);
    du.place(*button, units.x(), units.y(), units.width(), units.height());
    return button;
}

QWidget& EnvelopeArea::colourGroup() const
{
    return *m_colourGroup;
}

std::vector<QWidget*> EnvelopeArea::tabOrder() const
{
    return {m_kind,    m_colours[0],   m_colours[1], m_colours[2], m_test,  m_reverse,
            m_toStart, m_cursorUpDown, m_toEnd,      m_cursor,     m_value, m_valueUpDown,
            m_zoom,    m_selectAll,    m_cut,        m_copy,       m_paste, m_more};
}

// Uses activated and clicked, which Qt does not emit for setCurrentIndex or setChecked, so refresh
// can set the controls without starting another operation. The flag given to run is true for value
// steps, Reverse, cut and paste, and false for what moves the cursor, view or selection.
void EnvelopeArea::connectSignals()
{
    connect(m_kind, &QComboBox::activated, this,
            [this](int kind) { run([&] { m_editor.chooseKind(kind); }, false); });
    for (int c = 0; c < 3; ++c)
        connect(m_colours[static_cast<std::size_t>(c)], &QRadioButton::clicked, this, [this, c] {
            // A radio button also reports a click when it is already checked; that click is
            // dropped here.
            if (m_state.envelopeView().colour != c)
                run([&] { m_editor.chooseColour(c); }, false);
        });
    connect(m_graph, &EnvelopeGraph::readout, m_readout, &QLabel::setText);
    connect(m_graph, &EnvelopeGraph::released, this, &EnvelopeArea::refresh);
    connect(m_toStart, &QPushButton::clicked, this,
            [this] { run([this] { m_editor.cursorToViewStart(); }, false); });
    connect(m_toEnd, &QPushButton::clicked, this,
            [this] { run([this] { m_editor.cursorToViewEnd(); }, false); });
    connect(m_cursorUpDown, &AcceleratingUpDown::stepRequested, this,
            [this](int step) { run([&] { m_editor.stepCursor(step); }, false); });
    // Just the direction of a value step counts, so 1 and 5 do the same, while stepCursor gets the
    // step itself.
    connect(m_valueUpDown, &AcceleratingUpDown::stepRequested, this,
            [this](int step) { run([&] { m_editor.stepValue(step > 0); }, true); });
    connect(m_zoom, &QPushButton::clicked, this, [this] { run([this] { m_editor.toggleZoom(); }, false); });
    connect(m_reverse, &QCheckBox::clicked, this, [this] { run([this] { m_state.toggleReverse(); }, true); });
    connect(m_test, &QPushButton::clicked, this, &EnvelopeArea::openTest);
    connect(m_selectAll, &QPushButton::clicked, this,
            [this] { run([this] { m_editor.selectAll(); }, false); });
    connect(m_cut, &QPushButton::clicked, this, [this] { run([this] { m_editor.cut(); }, true); });
    connect(m_copy, &QPushButton::clicked, this, [this] { run([this] { m_editor.copy(); }, false); });
    connect(m_paste, &QPushButton::clicked, this, [this] { run([this] { m_editor.paste(); }, true); });
    connect(m_more, &QPushButton::clicked, this, &EnvelopeArea::openSelectionEdit);
    m_typed.add(*m_cursor, [this](const QString& text) { return takeCursor(text); });
    m_typed.add(*m_value, [this](const QString& text) { return takeValue(text); });
}

void EnvelopeArea::run(const std::function<void()>& operation, bool edits)
{
    // The area is refreshed before changed goes out, so listeners find its controls up to date. An
    // empty operation serves callers that need just the refresh and the signal.
    operation();
    refresh();
    if (edits)
        emit changed();
}

void EnvelopeArea::refresh()
{
    const editor::EnvelopeView& view = m_state.envelopeView();
    const bool flicker = view.kind == 0;
    m_kind->setCurrentIndex(view.kind);
    for (int c = 0; c < 3; ++c) {
        QRadioButton* button = m_colours[static_cast<std::size_t>(c)];
        // Qt ignores unchecking the checked button of an exclusive group; checking the new one
        // clears it, so the loop works whichever of the two comes first.
        button->setChecked(view.colour == c);
        button->setVisible(view.kind == 2);
    }
    m_colourGroup->setVisible(view.kind == 2);
    m_scale->setVisible(flicker);
    m_top->setVisible(!flicker);
    m_bottom->setVisible(!flicker);
    m_top->setText(QString::number(view.topValue));
    m_bottom->setText(QString::number(view.bottomValue));
    m_viewStart->setText(QString::fromStdString(editor::formatMinutesSeconds(view.viewStart)));
    m_viewEnd->setText(QString::fromStdString(editor::formatMinutesSeconds(view.viewEnd)));
    m_name->setText(QString::fromStdString(m_editor.envelopeName()));
    m_zoom->setChecked(view.zoom);
    showUntyped(*m_cursor, QString::fromStdString(m_editor.cursorFieldText()));
    showUntyped(*m_value, QString::fromStdString(m_editor.valueFieldText()));
    // hasCurrentPattern is asked first, so current() is not called without a pattern and the box
    // is then unchecked.
    m_reverse->setChecked(m_state.hasCurrentPattern() && m_state.current().reverse != 0);

    const bool selection = m_editor.selectionButtonsEnabled();
    m_cut->setEnabled(selection);
    m_copy->setEnabled(selection);
    m_more->setEnabled(selection);
    m_paste->setEnabled(m_editor.pasteEnabled());
    m_graph->update();
    m_swatch->update();
}

bool EnvelopeArea::takeCursor(const QString& text)
{
    const editor::FieldOutcome outcome = m_editor.typeCursor(text.toStdString());
    // A refused text is shown again with the rest.
    refresh();
    return outcome != editor::FieldOutcome::Restored;
}

bool EnvelopeArea::takeValue(const QString& text)
{
    const editor::FieldOutcome outcome = m_editor.typeValue(text.toStdString());
    // Taken alone announces a change and Restored alone returns false; another outcome refreshes
    // the area and counts as accepted.
    run([] {}, outcome == editor::FieldOutcome::Taken);
    return outcome != editor::FieldOutcome::Restored;
}

void EnvelopeArea::leaveFields()
{
    // The cursor goes first, so a value typed along with it is handed over after the new cursor
    // time.
    m_typed.take(*m_cursor);
    m_typed.take(*m_value);
}

void EnvelopeArea::openSelectionEdit()
{
    EditSelectionDialog dialog(m_editor, m_prompts, this);
    // A reshaping refreshes the area and emits changed while exec is still running, so the graph
    // behind the dialog follows at once. The same is done once more after closing, whichever way
    // it closed, even if nothing was altered.
    connect(&dialog, &EditSelectionDialog::envelopeChanged, this, [this] { run([] {}, true); });
    dialog.exec();
    run([] {}, true);
}

void EnvelopeArea::openTest()
{
    // The values are read once, before the window opens. Index 0 is the period, 1 to 3 are the
    // colours and 4 is the contrast.
    const auto v = m_editor.valuesAtCursor();
    FlickerTestDialog dialog(m_timers,
                             {.period = v[0], .red = v[1], .green = v[2], .blue = v[3], .contrast = v[4]},
                             m_prompts, this);
    dialog.exec();
}

} // namespace glimra::app
