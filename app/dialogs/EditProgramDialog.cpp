/*
 * Lays out the program editing window in dialog units at a fixed size and ties its widgets to the
 * borrowed state object. Clicks, steps and typed text go to that state first; then refresh reads
 * the whole state back into the widgets, so a widget shows what the state made of the input and
 * not the input itself. Six numeric fields share two arrays indexed by the field's enumerator, and
 * their text, like the pattern name, waits in m_typed until the field is left or OK is pressed.
 * The program name is handed over at each keystroke instead. Building comes before tab order,
 * signals and the first refresh, because those three use the widget pointers.
 */
#include "dialogs/EditProgramDialog.h"

#include "dialogs/DisplayPreview.h"
#include "dialogs/EnvelopeArea.h"
#include "dialogs/SoundDialog.h"
#include "editor/EditProgramState.h"
#include "editor/EnvelopeEditor.h"
#include "model/Cp1252.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

namespace glimra::app {

namespace {

using editor::EditField;

// Held down, the duration's arrows step by 1, then 5, 10 and 25 seconds.
const std::vector<AcceleratingUpDown::Acceleration> kDurationAcceleration = {
    {0, 1}, {3000, 5}, {5000, 10}, {9000, 25}};

// The enumerator's value is the slot in m_fields and m_upDowns, so the enumeration has to run from
// 0 to kFieldCount - 1 without gaps. The loops over the fields rely on the same rule when they
// cast a counter back to EditField.
int indexOf(EditField field)
{
    return static_cast<int>(field);
}

// Names are kept in the model as Windows-1252 bytes and reach Qt by way of UTF-8. Leaving out the
// conversion would garble letters such as é, which is one byte in the model and two in UTF-8.
QString fromModel(const std::string& bytes)
{
    return QString::fromStdString(model::cp1252ToUtf8(bytes));
}

// The way back for the program and pattern names, needed before they enter the state. Field texts
// with numbers skip it.
std::string toModel(const QString& text)
{
    return model::utf8ToCp1252(text.toStdString());
}

// Shows text in edit unless the user typed there and the typing was not taken yet.
void showUntyped(QLineEdit& edit, const QString& text)
{
    // isModified turns true when the user edits and setText clears it, so the flag marks typing
    // that is still pending. Comparing first keeps the cursor and selection where they are when a
    // refresh brings nothing new.
    if (!edit.isModified() && edit.text() != text)
        edit.setText(text);
}

// units holds the position and size in dialog units. align gives the horizontal side only; the top
// is added here. A label 8 units high stays on one line, those of 16 and 18 wrap. The parent owns
// the label.
QLabel* addLabel(QWidget* parent, const DialogUnits& du, const char* text, QRect units, Qt::Alignment align)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setAlignment(align | Qt::AlignTop);
    // Room for two lines: the text wraps as it was laid out to.
    label->setWordWrap(units.height() > 10);
    du.place(*label, units.x(), units.y(), units.width(), units.height());
    return label;
}

} // namespace

// The envelope editor is made in the initializer list because buildEnvelopeArea hands it on. The
// first refresh comes last of the set-up: it writes to widgets from each of the build steps, and
// the signals already connected do not answer it, since they listen for clicks and edits by the
// user or are blocked meanwhile.
EditProgramDialog::EditProgramDialog(editor::EditProgramState& state, editor::EditorPrompts& prompts,
                                     playback::TimerService& timers, QWidget* parent)
    : QDialog(parent), m_state(state), m_prompts(prompts), m_runSound(runSoundDialog),
      m_envelopeEditor(std::make_unique<editor::EnvelopeEditor>(state, editor::EditorRandom::shared()))
{
    setWindowTitle(QStringLiteral("Edit Program"));
    const DialogUnits du = DialogUnits::ofLetters(*this);
    setFixedSize(du.size(430, 317));
    // Group boxes first: the controls laid over them are drawn above them.
    buildDisplaySize(du);
    buildPatterns(du);
    buildEnvelopeArea(du, timers);
    buildTopRow(du);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    du.place(*m_ok, 372, 272, 42, 14);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // A button with auto-default on becomes the default while it has the focus. With it off, Enter
    // on Cancel still presses OK, and the same holds for the other push buttons built in this
    // dialog's own code.
    m_cancel->setAutoDefault(false);
    du.place(*m_cancel, 372, 292, 42, 14);

    setTabOrders();
    connectSignals();
    refresh();
    m_programName->setFocus();
}

// Defined here and not in the header, where EnvelopeEditor is only declared: the unique_ptr needs
// the complete type to delete it.
EditProgramDialog::~EditProgramDialog() = default;

void EditProgramDialog::buildTopRow(const DialogUnits& du)
{
    addLabel(this, du, "Name", {2, 6, 20, 8}, Qt::AlignRight);
    m_programName = new QLineEdit(this);
    du.place(*m_programName, 25, 4, 71, 12);
    addLabel(this, du, "Duration (mins:secs)", {112, 6, 64, 8}, Qt::AlignRight);
    // Fills the duration's slots in both arrays, so the two lines that adjust its alignment and
    // acceleration have to follow it. The edit gets 204 - 179 = 25 units.
    buildField(du, EditField::Duration, 179, 4, 204);
    m_fields[indexOf(EditField::Duration)]->setAlignment(Qt::AlignCenter);
    m_upDowns[indexOf(EditField::Duration)]->setAcceleration(kDurationAcceleration);
    m_sound = new QPushButton(QStringLiteral("Sound..."), this);
    m_sound->setAutoDefault(false);
    du.place(*m_sound, 246, 4, 51, 15);
}

// x and upDownX are the left ends of the edit and its arrows. Columns, with 41 and 59, gets an
// edit 18 units wide and arrows from 59 to 70. Each of the six fields must pass through here
// before connectSignals and refresh, which use the array slots without a null check.
void EditProgramDialog::buildField(const DialogUnits& du, EditField field, int x, int y, int upDownX)
{
    // Like an up-down attached to its edit: the edit gives up its right end to the arrows.
    auto* edit = new QLineEdit(this);
    du.place(*edit, x, y, upDownX - x, 12);
    auto* arrows = new AcceleratingUpDown(Qt::Vertical, this);
    arrows->setAcceleration(AcceleratingUpDown::steady());
    du.place(*arrows, upDownX, y, 11, 12);
    m_fields[indexOf(field)] = edit;
    m_upDowns[indexOf(field)] = arrows;
}

// The group boxes are siblings of the controls, not their parents, so the coordinates here count
// from the dialog's corner. Moving a box therefore does not move what lies in it.
void EditProgramDialog::buildDisplaySize(const DialogUnits& du)
{
    auto* group = new QGroupBox(QStringLiteral("Display size"), this);
    du.place(*group, 6, 20, 150, 138);
    auto* cells = new QGroupBox(QStringLiteral("Cell size"), this);
    du.place(*cells, 16, 59, 126, 61);

    addLabel(this, du, "Width (cells)", {16, 37, 23, 16}, Qt::AlignLeft);
    buildField(du, EditField::Columns, 41, 39, 59);
    addLabel(this, du, "Height (cells)", {79, 37, 26, 16}, Qt::AlignRight);
    buildField(du, EditField::Rows, 110, 39, 128);

    addLabel(this, du, "Width (pxls)", {17, 73, 23, 18}, Qt::AlignRight);
    buildField(du, EditField::CellWidth, 46, 76, 66);
    addLabel(this, du, "Height (pxls)", {81, 72, 23, 18}, Qt::AlignRight);
    buildField(du, EditField::CellHeight, 107, 76, 127);
    m_border = new QCheckBox(QStringLiteral("Border?"), this);
    du.place(*m_border, 30, 102, 40, 10);
    addLabel(this, du, "Padding (pxls)", {76, 96, 28, 18}, Qt::AlignRight);
    buildField(du, EditField::Padding, 107, 100, 126);

    m_sizeReadout = new QLabel(this);
    m_sizeReadout->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    du.place(*m_sizeReadout, 16, 127, 126, 11);
    m_constrain = new QCheckBox(QStringLiteral("Constrain"), this);
    du.place(*m_constrain, 97, 140, 45, 10);
}

// The tree serves as a flat, single-choice list in the model's order. Sorting stays off because a
// row's number is taken as the pattern's index, and editing stays off because names are typed in
// the box above it.
void EditProgramDialog::buildPatterns(const DialogUnits& du)
{
    auto* group = new QGroupBox(QStringLiteral("Patterns"), this);
    du.place(*group, 162, 20, 264, 138);

    m_patternName = new QLineEdit(this);
    du.place(*m_patternName, 168, 32, 60, 12);
    m_mute = new QCheckBox(QStringLiteral("Mute"), this);
    du.place(*m_mute, 246, 34, 32, 10);

    m_patterns = new QTreeWidget(this);
    du.place(*m_patterns, 168, 48, 120, 88);
    m_patterns->setColumnCount(1);
    m_patterns->setHeaderLabels({QStringLiteral("Patterns")});
    m_patterns->headerItem()->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_patterns->header()->setSectionsClickable(false);
    m_patterns->header()->setSectionsMovable(false);
    m_patterns->header()->setStretchLastSection(false);
    m_patterns->setRootIsDecorated(false);
    m_patterns->setItemsExpandable(false);
    m_patterns->setUniformRowHeights(true);
    m_patterns->setSelectionMode(QAbstractItemView::SingleSelection);
    m_patterns->setSortingEnabled(false);
    m_patterns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Polishing applies the style now, so the width read next already counts its frame. With
    // contents 199 pixels wide, 183 are left after the scroll bar's 16, and the division rounds
    // them down to 180.
    m_patterns->ensurePolished();
    // The one column fills the list but for room for a scroll bar, in steps of 4 pixels.
    m_patterns->setColumnWidth(0, std::max(0, (m_patterns->contentsRect().width() - 16) / 4 * 4));

    // Holds the addresses of the member pointers so that the loop can store each new button in its
    // member. The x values lie 31 apart: 27 units of button and a gap of 4.
    const struct
    {
        QPushButton** button;
        const char* text;
        int x;
    } buttons[] = {
        {&m_copy, "Copy", 168}, {&m_new, "New", 199}, {&m_clear, "Clear", 230}, {&m_delete, "Delete", 261}};
    for (const auto& b : buttons) {
        *b.button = new QPushButton(QString::fromLatin1(b.text), this);
        (*b.button)->setAutoDefault(false);
        du.place(**b.button, b.x, 141, 27, 12);
    }

    // Both bars exist before the preview, which takes them by reference.
    m_rowBar = new QScrollBar(Qt::Vertical, this);
    du.place(*m_rowBar, 409, 32, 9, 112);
    m_columnBar = new QScrollBar(Qt::Horizontal, this);
    du.place(*m_columnBar, 297, 145, 111, 9);
    m_preview = new DisplayPreview(m_state, *m_rowBar, *m_columnBar, this);
    du.place(*m_preview, 297, 32, 111, 112);
}

// The group is placed before its position is read, because the units given to the envelope area
// are derived from that position. The title stays empty here; refresh sets it to the current
// pattern's name.
void EditProgramDialog::buildEnvelopeArea(const DialogUnits& du, playback::TimerService& timers)
{
    m_envelopeGroup = new QGroupBox(this);
    du.place(*m_envelopeGroup, 6, 162, 336, 150);
    m_envelopes = new EnvelopeArea(m_state, *m_envelopeEditor, m_prompts, timers,
                                   du.inside(m_envelopeGroup->pos()), *m_envelopeGroup);
}

// Needs every widget in the list to exist, the envelope area's included, whose controls go between
// Delete and OK. A control added to the dialog has to be entered here to get its place in the
// order.
void EditProgramDialog::setTabOrders()
{
    const auto field = [this](EditField f) { return m_fields[indexOf(f)]; };
    const auto arrows = [this](EditField f) { return m_upDowns[indexOf(f)]; };
    std::vector<QWidget*> order = {m_programName,
                                   field(EditField::Duration),
                                   arrows(EditField::Duration),
                                   m_sound,
                                   field(EditField::Columns),
                                   arrows(EditField::Columns),
                                   field(EditField::Rows),
                                   arrows(EditField::Rows),
                                   field(EditField::CellWidth),
                                   arrows(EditField::CellWidth),
                                   field(EditField::CellHeight),
                                   arrows(EditField::CellHeight),
                                   m_border,
                                   field(EditField::Padding),
                                   arrows(EditField::Padding),
                                   m_constrain,
                                   m_patternName,
                                   m_mute,
                                   m_patterns,
                                   m_copy,
                                   m_new,
                                   m_clear,
                                   m_delete};
    const std::vector<QWidget*> envelopes = m_envelopes->tabOrder();
    order.insert(order.end(), envelopes.begin(), envelopes.end());
    order.push_back(m_ok);
    order.push_back(m_cancel);
    // setTabOrder puts its second widget right after its first, so the chain is linked from front
    // to back, one pair at a time.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Buttons and check boxes go through run, which refreshes afterwards. Fields go through m_typed,
// which calls back when their text is to be taken. The boxes are connected by clicked, which
// setChecked does not emit, so refresh can set them without toggling the state.
void EditProgramDialog::connectSignals()
{
    // textEdited reports the user's typing and not setText, so showing the name does not send it
    // back. As the state has the name after each keystroke, the box needs no place in m_typed.
    connect(m_programName, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.typeProgramName(toModel(text)); });
    // The field is captured by value: the connection outlives the loop's variable.
    for (int f = 0; f < kFieldCount; ++f) {
        const auto field = static_cast<EditField>(f);
        connect(m_upDowns[f], &AcceleratingUpDown::stepRequested, this,
                [this, field](int step) { stepField(field, step); });
    }
    // The order in which OK takes them; a refused duration keeps the focus until a good one,
    // or the old one, is in the field.
    m_typed.add(*m_patternName, [this](const QString& text) { return takePatternName(text); });
    for (int f = 0; f < kFieldCount; ++f) {
        const auto field = static_cast<EditField>(f);
        m_typed.add(
            *m_fields[f], [this, field](const QString& text) { return takeField(field, text); },
            field == EditField::Duration);
    }
    m_typed.setOkButton(*m_ok);
    m_typed.setCancelButton(*m_cancel);
    m_patterns->installEventFilter(this);

    connect(m_sound, &QPushButton::clicked, this, &EditProgramDialog::openSound);
    // A check box has flipped itself by the time clicked arrives. The refresh in run then sets it
    // from the state, so the mark follows the state even where the operation changed nothing.
    connect(m_border, &QCheckBox::clicked, this, [this] { run([this] { m_state.toggleBorder(); }); });
    connect(m_constrain, &QCheckBox::clicked, this, [this] { run([this] { m_state.toggleConstrain(); }); });
    connect(m_mute, &QCheckBox::clicked, this, [this] { run([this] { m_state.toggleMute(); }); });
    connect(m_copy, &QPushButton::clicked, this, [this] { run([this] { m_state.copyPattern(); }); });
    connect(m_new, &QPushButton::clicked, this, [this] { run([this] { m_state.newPattern(); }); });
    connect(m_clear, &QPushButton::clicked, this, [this] { run([this] { m_state.clearCells(); }); });
    connect(m_delete, &QPushButton::clicked, this, [this] { run([this] { m_state.deletePattern(); }); });
    // An empty selection is passed on as -1. Only changes made by the user or the list arrive
    // here, because refreshPatternList blocks the list's signals while it sets the selection
    // itself.
    connect(m_patterns, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = m_patterns->selectedItems();
        const int index = selected.isEmpty() ? -1 : m_patterns->indexOfTopLevelItem(selected.constFirst());
        run([this, index] { m_state.clickPattern(index); });
    });
    connect(m_preview, &DisplayPreview::cellsChanged, this, &EditProgramDialog::refresh);
    connect(m_envelopes, &EnvelopeArea::changed, this, &EditProgramDialog::refresh);
    connect(m_ok, &QPushButton::clicked, this, &EditProgramDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &EditProgramDialog::reject);
}

QLineEdit& EditProgramDialog::fieldEdit(EditField field) const
{
    return *m_fields[indexOf(field)];
}

AcceleratingUpDown& EditProgramDialog::fieldUpDown(EditField field) const
{
    return *m_upDowns[indexOf(field)];
}

void EditProgramDialog::run(const std::function<void()>& operation)
{
    operation();
    refresh();
}

// Reads from the state and writes to the widgets, so it can be called after anything, changed or
// not. It runs again for changes made in the preview or the envelope area, as these can affect
// what is shown elsewhere.
void EditProgramDialog::refresh()
{
    showUntyped(*m_programName, fromModel(m_state.programNameText()));
    for (int f = 0; f < kFieldCount; ++f)
        showUntyped(*m_fields[f], QString::fromStdString(m_state.fieldText(static_cast<EditField>(f))));
    showUntyped(*m_patternName, fromModel(m_state.patternNameText()));

    // Guards each use of current() below. Without a current pattern the border and mute boxes are
    // cleared and the envelope group has no title.
    const bool has = m_state.hasCurrentPattern();
    m_border->setChecked(has && m_state.current().pattern.border != 0);
    m_mute->setChecked(has && m_state.current().mute != 0);
    m_constrain->setChecked(m_state.settings().constrain);
    m_envelopeGroup->setTitle(has ? fromModel(m_state.current().name) : QString());
    refreshPatternList();
    m_preview->redraw();
    m_sizeReadout->setText(QString::fromStdString(m_state.displaySizeText()));
    m_envelopes->refresh();
}

// Rows are reused rather than rebuilt: the count is corrected at the end of the list, then names
// that differ are rewritten. If the second of four patterns goes, it is the last row that is
// removed, and rows two and three take over the names that moved up.
void EditProgramDialog::refreshPatternList()
{
    // Without this, removing rows or setting the current one would emit itemSelectionChanged,
    // which calls clickPattern and then refresh again, in the middle of this update.
    const QSignalBlocker quiet(m_patterns);
    const int count = static_cast<int>(m_state.model().patternCount());
    // takeTopLevelItem gives up ownership of the row, so it is deleted here.
    while (m_patterns->topLevelItemCount() > count)
        delete m_patterns->takeTopLevelItem(m_patterns->topLevelItemCount() - 1);
    while (m_patterns->topLevelItemCount() < count)
        m_patterns->addTopLevelItem(new QTreeWidgetItem(m_patterns));
    for (int i = 0; i < count; ++i) {
        const QString name = fromModel(m_state.model().pattern(static_cast<std::size_t>(i)).name);
        QTreeWidgetItem* item = m_patterns->topLevelItem(i);
        if (item->text(0) != name)
            item->setText(0, name);
    }
    // The row is looked up by the pattern's index, which is why the count has to be right first.
    // setCurrentItem also selects the row in this selection mode.
    if (m_state.hasCurrentPattern()) {
        QTreeWidgetItem* current = m_patterns->topLevelItem(m_state.currentPattern());
        m_patterns->setCurrentItem(current);
        m_patterns->scrollToItem(current);
    } else {
        m_patterns->clearSelection();
    }
}

// Takes plain keys away from the pattern list, so the state decides which pattern a key leads to
// and the list's own movement and search by letter do not act as well. Keys that move the focus,
// close the dialog or are combined with Alt, Ctrl or Meta pass through. Shift is not tested:
// Shift+Down counts as Down, while Ctrl+Down goes to the list.
bool EditProgramDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_patterns && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool passes = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
                            key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return ||
                            key->key() == Qt::Key_Enter ||
                            (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
        if (!passes) {
            pressListKey(key->key());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The duration is read before the state takes the text, since followDuration needs the old value
// to see a change. Restored is the one outcome reported as a refusal; the return value goes to
// m_typed, which lets takeAll and so OK stop there.
bool EditProgramDialog::takeField(EditField field, const QString& text)
{
    const std::int32_t durationBefore = m_state.model().duration;
    const bool taken = m_state.typeField(field, text.toStdString()) != editor::FieldOutcome::Restored;
    followDuration(durationBefore);
    refresh();
    return taken;
}

// A pattern name is not refused, so leaving its box or pressing OK is never held up by it.
bool EditProgramDialog::takePatternName(const QString& text)
{
    m_state.typePatternName(toModel(text));
    refresh();
    return true;
}

void EditProgramDialog::stepField(EditField field, int step)
{
    const std::int32_t durationBefore = m_state.model().duration;
    bool taken = false;
    // A refused step shows a message: the focus it takes leaves no field.
    m_typed.withoutLeaving([&] { taken = m_state.stepField(field, step); });
    followDuration(durationBefore);
    // A step that was taken replaces the text even if the user had typed there: showUntyped in
    // refresh would leave a modified box alone. setText also clears the modified mark. After a
    // refused step the typed text stays.
    if (taken)
        m_fields[indexOf(field)]->setText(QString::fromStdString(m_state.fieldText(field)));
    refresh();
}

// Keys other than these four are still reported, as Other, so the state hears of a letter or Home
// too. The refresh in run then moves the selection to the pattern the state has made current.
void EditProgramDialog::pressListKey(int key)
{
    editor::ListKey listKey = editor::ListKey::Other;
    switch (key) {
    case Qt::Key_PageUp:
        listKey = editor::ListKey::PageUp;
        break;
    case Qt::Key_PageDown:
        listKey = editor::ListKey::PageDown;
        break;
    case Qt::Key_Up:
        listKey = editor::ListKey::Up;
        break;
    case Qt::Key_Down:
        listKey = editor::ListKey::Down;
        break;
    default:
        break;
    }
    run([this, listKey] { m_state.pressListKey(listKey); });
}

// An empty result means Cancel and leaves the state untouched, without a refresh. The pattern
// count is passed beside the names because their list can be shorter.
void EditProgramDialog::openSound()
{
    const std::optional<editor::SoundSettings> sound =
        m_runSound(this, m_state.settings().sound, m_state.patternNamesForSound(),
                   static_cast<int>(m_state.model().patternCount()), m_prompts);
    if (sound)
        run([this, &sound] { m_state.takeSound(*sound); });
}

// Callers read the duration before their operation and call this before refresh, so the envelope
// area is drawn with its new set-up. Steps and entries that leave the duration as it was,
// including those in other fields, do nothing here.
void EditProgramDialog::followDuration(std::int32_t before)
{
    if (m_state.model().duration != before)
        m_envelopeEditor->kindSetUp();
}

// The order matters: pending envelope fields first, then the pattern name and the numeric fields,
// and only then the state's own accept, which thus sees the typed values. If takeAll fails, both
// accepts are skipped and the dialog stays open, but texts taken before the refusal remain in the
// state.
void EditProgramDialog::accept()
{
    m_envelopes->leaveFields();
    if (!m_typed.takeAll())
        return;
    m_state.accept();
    QDialog::accept();
}

} // namespace glimra::app
