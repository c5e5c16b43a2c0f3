/*
 * Carries out the dialog's operations directly on the borrowed model, so an accepted value is in
 * the model as soon as its operation returns. The program name is the exception: it waits as text
 * until accept(). Operations that edit set m_changed, which tells the caller whether a rebuild is
 * needed. The current pattern is kept as an index beside a copy of its name, so a move to another
 * pattern stores the name first and then reloads it through selectPattern(). A change of duration
 * reaches the envelopes of every pattern and the time range of the view as well.
 */
#include "EditProgramState.h"

#include "TimeText.h"

#include <algorithm>
#include <cstdio>

namespace glimra::editor {

namespace {

// Milliseconds, so 0:30 and 60:00. Typing and stepping both test against these limits before
// takeDuration() runs, which makes no check of its own.
constexpr std::int32_t kMinDuration = 30000;
constexpr std::int32_t kMaxDuration = 3600000;
constexpr int kMaxPatterns = 14;
constexpr std::size_t kSoundPatternNames = 16;

// The enumerator's position is the place in m_texts, which has six entries. A new field needs a
// larger array and must keep the enumerators counting up from 0.
std::size_t index(EditField field)
{
    return static_cast<std::size_t>(field);
}

// Fits an envelope to a new duration: a longer one carries its last node to the new end; a
// shorter one loses its nodes after the end and ends in a node with the value of the last
// node lost (100 when none was).
void fitEnvelope(CEdEnvelope& envelope, std::int32_t duration)
{
    // An equal duration also goes this way, so no node is removed when the length stays the same.
    if (duration >= envelope.duration()) {
        envelope.moveLastNodeTo(duration);
        envelope.setDuration(duration);
        return;
    }
    // The 100 stands unless removeNodesAfter() reports a lost node. With nodes at 0, 40000 (value
    // 300) and 60000 (value 200), a new duration of 30000 drops the last two, and the envelope
    // then ends at 30000 with 200.
    CEdEnvNode lost{0, 100};
    envelope.removeNodesAfter(duration, &lost);
    envelope.setDuration(duration);
    envelope.setNode(duration, lost.value);
}

// Removes, in every pattern, the cells outside a grid of columns x rows.
void dropCellsOutside(CEdDisplay& model, std::int32_t columns, std::int32_t rows)
{
    // Columns and rows count from 0, so with 20 columns a cell in column 20 is already outside.
    for (std::size_t p = 0; p < model.patternCount(); ++p)
        std::erase_if(model.pattern(p).pattern.cells,
                      [&](const CEdCell& c) { return c.column >= columns || c.row >= rows; });
}

std::unique_ptr<CEdProgram> newPatternProgram(std::string name, std::int32_t duration)
{
    // The constructor gets the name before it is moved into the pattern; the other order would
    // hand it a moved-from string.
    auto p = std::make_unique<CEdProgram>(name, duration);
    p->pattern.name = std::move(name);
    return p;
}

} // namespace

void setUpEnvelopeView(EnvelopeView& view, int kind, std::int32_t duration)
{
    view.kind = kind;
    // Flicker runs upside down against the other kinds: its smaller value, 50, is at the top of
    // the graph and 1000 at the bottom.
    view.topValue = kind == 0 ? 50 : 255;
    view.bottomValue = kind == 0 ? 1000 : 0;
    if (view.zoom) {
        // Integer division rounds the cursor down to its whole minute: a cursor at 90000 shows
        // 60000 to 120000.
        std::int32_t start = view.cursor / 60000 * 60000;
        // A cursor at the very end of a program of whole minutes would show a minute that starts
        // where the program stops. With cursor and duration both 120000 the view steps back to
        // 60000; the lower limit keeps a duration of 0 at 0.
        if (start == duration)
            start = std::max(0, start - 60000);
        view.viewStart = start;
        view.viewEnd = start + 60000;
    } else {
        view.viewStart = 0;
        view.viewEnd = duration;
    }
}

int shownEnvelope(const EnvelopeView& view)
{
    switch (view.kind) {
    case 0:
        return kEdFlicker;
    case 1:
        return kEdContrast;
    default:
        // Relies on red, green and blue being consecutive in the model's envelope numbering. A
        // colour outside 0 to 2 is pulled to the nearest one, so the result stays among the three.
        return kEdRed + std::clamp(view.colour, 0, 2);
    }
}

EditProgramState::EditProgramState(CEdDisplay& model, ProgramSettings settings, std::int32_t playPosition,
                                   EditorPrompts& prompts)
    : m_model(model), m_settings(std::move(settings)), m_prompts(prompts)
{
    // Recorded even when the box is not ticked. If the program arrives with it ticked, the size at
    // opening is the limit. One factor is widened first so that the product is computed in 64
    // bits.
    m_constrainWidth = std::int64_t{m_model.cellWidth} * m_model.columns;
    m_constrainHeight = std::int64_t{m_model.cellHeight} * m_model.rows;
    m_view.cursor = playPosition;
    setUpKind(2);
    m_programName = m_model.name;
    showFields();
    selectPattern(0);
}

bool EditProgramState::hasCurrentPattern() const
{
    // current() passes m_current on as it is, so the operations here ask this first. In an empty
    // model m_current is 0 and the answer is false.
    return m_current >= 0 && static_cast<std::size_t>(m_current) < m_model.patternCount();
}

int EditProgramState::maxPatterns() const
{
    // The option bit of value 8 costs one pattern: options 9 gives 13, options 1 gives 14.
    return (m_settings.sound.options & 8) != 0 ? kMaxPatterns - 1 : kMaxPatterns;
}

std::string EditProgramState::displaySizeText() const
{
    // Room enough for the longest result: the fixed words take 30 characters and each 64-bit
    // number at most 20.
    char text[96];
    std::snprintf(text, sizeof text, "Display width %lld, height %lld pixels",
                  static_cast<long long>(std::int64_t{m_model.cellWidth} * m_model.columns),
                  static_cast<long long>(std::int64_t{m_model.cellHeight} * m_model.rows));
    return text;
}

void EditProgramState::setUpKind(int kind)
{
    setUpEnvelopeView(m_view, kind, m_model.duration);
    // Also puts the duration field back into its standard form, which is how a typed or stepped
    // duration gets its new text.
    m_texts[index(EditField::Duration)] = formatMinutesSeconds(m_model.duration);
}

const std::string& EditProgramState::fieldText(EditField field) const
{
    return m_texts[index(field)];
}

std::int32_t& EditProgramState::modelField(EditField field)
{
    switch (field) {
    case EditField::Columns:
        return m_model.columns;
    case EditField::Rows:
        return m_model.rows;
    case EditField::CellWidth:
        return m_model.cellWidth;
    case EditField::CellHeight:
        return m_model.cellHeight;
    case EditField::Padding:
        return m_model.padding;
    case EditField::Duration:
        break;
    }
    // Duration leaves the switch to end here, so every path returns a reference into the model and
    // a write through it is an edit at once.
    return m_model.duration;
}

void EditProgramState::showFields()
{
    for (EditField f : {EditField::Columns, EditField::Rows, EditField::CellWidth, EditField::CellHeight,
                        EditField::Padding})
        m_texts[index(f)] = std::to_string(modelField(f));
    m_texts[index(EditField::Duration)] = formatMinutesSeconds(m_model.duration);
}

bool EditProgramState::constrainAllowsField(EditField field, std::int64_t value)
{
    // The display size the value gives with its partner: cell width with columns, cell height
    // with rows; the other dimension is not being changed.
    switch (field) {
    // Passing 0 for the other dimension keeps it out of the comparison. With a limit of 640 pixels
    // and cells 16 wide, 40 columns give 640 and pass, while 41 give 656 and are refused.
    case EditField::Columns:
        return constrainAllows(value * m_model.cellWidth, 0);
    case EditField::Rows:
        return constrainAllows(0, value * m_model.cellHeight);
    case EditField::CellWidth:
        return constrainAllows(value * m_model.columns, 0);
    case EditField::CellHeight:
        return constrainAllows(0, value * m_model.rows);
    case EditField::Padding:
    case EditField::Duration:
        break;
    }
    return true;
}

bool EditProgramState::constrainAllows(std::int64_t width, std::int64_t height)
{
    // A size equal to the limit is allowed. The message is sent from here, so callers just report
    // the refusal and must not inform again.
    if (!m_settings.constrain || (width <= m_constrainWidth && height <= m_constrainHeight))
        return true;
    m_prompts.inform({report::Cause::EditorDisplayConstrained, {}});
    return false;
}

void EditProgramState::takeDuration(std::int32_t duration)
{
    // Must be set before setUpKind() below, which reads the model's duration for both the time
    // range and the field text.
    m_model.duration = duration;
    for (std::size_t p = 0; p < m_model.patternCount(); ++p)
        for (auto& envelope : m_model.pattern(p).envelopes)
            fitEnvelope(envelope, duration);
    setUpKind(m_view.kind);
    m_changed = true;
}

FieldOutcome EditProgramState::typeField(EditField field, std::string_view text)
{
    std::string& shown = m_texts[index(field)];
    // A field that loses the focus without being edited ends here, before any range check, so it
    // raises no message and does not mark the program as changed.
    if (text == shown)
        return FieldOutcome::Unchanged;

    if (field == EditField::Duration) {
        const auto ms = parseMinutesSeconds(text);
        if (!ms || *ms < kMinDuration || *ms > kMaxDuration) {
            m_prompts.inform({report::Cause::EditorDurationRange, {}});
            return FieldOutcome::Restored; // the text shown stays the previous one
        }
        // Narrowing to 32 bits loses nothing after the range check. The shown text is not written
        // here because takeDuration() refreshes it.
        takeDuration(static_cast<std::int32_t>(*ms));
        return FieldOutcome::Taken;
    }

    const std::int32_t value = readInteger(text);
    std::int32_t& target = modelField(field);
    if (field != EditField::Padding) {
        // The preview and the display divide by and multiply with these: nothing below 1.
        if (value < 1)
            return FieldOutcome::Restored;
        if (!constrainAllowsField(field, value))
            return FieldOutcome::Restored;
    }
    // Written before the comparison with the model, so a text that differs from the one shown but
    // reads as the same number is still replaced by the plain number.
    shown = std::to_string(value);
    if (target == value)
        return FieldOutcome::Unchanged;
    target = value;
    m_changed = true;
    return FieldOutcome::Taken;
}

bool EditProgramState::stepField(EditField field, int delta)
{
    if (field == EditField::Duration) {
        // Computed in 64 bits because a script may pass any 32-bit delta. A delta of 5 takes 60000
        // to 65000; a result outside the limits is refused as a whole, without a message.
        const std::int64_t next = std::int64_t{m_model.duration} + std::int64_t{delta} * 1000;
        if (next < kMinDuration || next > kMaxDuration)
            return false;
        takeDuration(static_cast<std::int32_t>(next));
        return true;
    }
    std::int32_t& target = modelField(field);
    const std::int64_t next = std::int64_t{target} + delta;
    if (field == EditField::Padding) {
        if (next < 0 || next > 4)
            return false;
    } else {
        // The up-downs' ranges: cell sizes 8 to 64 pixels, columns and rows 4 to 64.
        const bool cellSize = field == EditField::CellWidth || field == EditField::CellHeight;
        // The result is judged, not the start, since a typed value may lie outside the up-down's
        // range: from 100 columns a step of -1 is refused, but -36 lands on 64 and passes. The
        // constraint is tested last, so its message appears just for values within the range.
        if (next < (cellSize ? 8 : 4) || next > 64 || !constrainAllowsField(field, next))
            return false;
    }
    target = static_cast<std::int32_t>(next);
    m_texts[index(field)] = std::to_string(target);
    // Needs the new grid size already in the model. Going from 20 to 19 columns removes the cells
    // of column 19, and stepping back up does not bring them back.
    if (field == EditField::Columns || field == EditField::Rows)
        dropCellsOutside(m_model, m_model.columns, m_model.rows);
    m_changed = true;
    return true;
}

void EditProgramState::toggleConstrain()
{
    m_settings.constrain = !m_settings.constrain;
    // The limit is the size at the moment of the toggle, so unticking and ticking again after a
    // resize moves it to the new size.
    m_constrainWidth = std::int64_t{m_model.cellWidth} * m_model.columns;
    m_constrainHeight = std::int64_t{m_model.cellHeight} * m_model.rows;
    m_changed = true;
}

void EditProgramState::selectPattern(int i)
{
    // Overwrites the name text without storing it. A caller leaving a pattern that still exists
    // calls storePatternName() first.
    m_current = i;
    m_patternName = hasCurrentPattern() ? current().name : std::string();
}

void EditProgramState::storePatternName()
{
    // Compares before writing, so moving through the list without renaming leaves m_changed alone.
    if (hasCurrentPattern() && m_patternName != current().name) {
        m_changed = true;
        current().name = m_patternName;
    }
}

void EditProgramState::typePatternName(std::string_view text)
{
    m_patternName = text;
    storePatternName();
}

void EditProgramState::clickPattern(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_model.patternCount() || i == m_current)
        return;
    storePatternName();
    selectPattern(i);
}

void EditProgramState::pressListKey(ListKey key)
{
    const int count = static_cast<int>(m_model.patternCount());
    if (count == 0)
        return;
    // Without a current pattern the keys count from the first one.
    int i = hasCurrentPattern() ? m_current : 0;
    switch (key) {
    case ListKey::PageUp:
        i = 0;
        break;
    case ListKey::PageDown:
        i = count - 1;
        break;
    case ListKey::Up:
        i = std::max(0, i - 1);
        break;
    case ListKey::Down:
        i = i + 1;
        break;
    case ListKey::Other:
        break;
    }
    // The one upper limit for all keys. With three patterns and the last one current, Down gives
    // 3, which is cut back to 2, and nothing is selected anew.
    i = std::min(i, count - 1);
    if (i != m_current) {
        storePatternName();
        selectPattern(i);
    }
}

bool EditProgramState::roomForAnotherPattern()
{
    if (static_cast<int>(m_model.patternCount()) >= maxPatterns()) {
        m_prompts.inform({report::Cause::EditorTooManyPatterns, std::to_string(maxPatterns())});
        return false;
    }
    // A new pattern would have no cell to take: a grid of 20 by 15 is full at 300 cells.
    if (static_cast<std::int64_t>(m_model.totalCells()) >= std::int64_t{m_model.columns} * m_model.rows) {
        m_prompts.inform({report::Cause::EditorNoFreeCells, {}});
        return false;
    }
    return true;
}

void EditProgramState::newPattern()
{
    if (!roomForAnotherPattern())
        return;
    const std::int32_t d = m_model.duration;
    auto p = newPatternProgram("New", d);
    // A node at each end with the same value makes a flat line over the whole program, here at 500
    // and below at 128.
    p->envelope(kEdFlicker).setNode(0, 500);
    p->envelope(kEdFlicker).setNode(d, 500);
    for (int k : {kEdRed, kEdGreen, kEdBlue, kEdContrast}) {
        p->envelope(k).setNode(0, 128);
        p->envelope(k).setNode(d, 128);
    }
    m_model.appendPattern(std::move(p));
    m_changed = true;
    selectPattern(static_cast<int>(m_model.patternCount()) - 1);
}

void EditProgramState::copyPattern()
{
    if (!roomForAnotherPattern())
        return;
    if (!hasCurrentPattern())
        return;
    const CEdProgram& from = current();
    auto p = newPatternProgram("Copy of " + from.name, m_model.duration);
    // The cells are left out: a grid cell belongs to one pattern, and releaseOverCell() stops at
    // the first owner it finds.
    p->pattern.border = from.pattern.border;
    p->carried = from.carried;
    p->reverse = from.reverse;
    p->mute = from.mute;
    for (int k = 0; k < kEdEnvelopeCount; ++k)
        for (const CEdEnvNode& n : from.envelope(k).nodes())
            p->envelope(k).setNode(n.time, n.value);
    m_model.appendPattern(std::move(p));
    m_changed = true;
    selectPattern(static_cast<int>(m_model.patternCount()) - 1);
}

void EditProgramState::deletePattern()
{
    if (m_model.patternCount() < 2) {
        m_prompts.inform({report::Cause::EditorLastPattern, {}});
        return;
    }
    if (!hasCurrentPattern())
        return;
    const bool soundPattern = m_current == m_settings.sound.pattern;
    if (!m_prompts.confirm(
            {soundPattern ? report::Cause::EditorDeleteSoundPattern : report::Cause::EditorDeletePattern,
             {}}))
        return;
    const int deleted = m_current;
    m_model.removePattern(static_cast<std::size_t>(deleted));
    // The sound setting holds an index, so it must follow the removal. When pattern 2 goes, 3
    // becomes 2, 1 and -1 stay, and 2 itself falls back to 0.
    std::int32_t& sp = m_settings.sound.pattern;
    if (sp == deleted)
        sp = 0;
    else if (sp > deleted)
        --sp;
    m_changed = true;
    // The pattern before the deleted one becomes current, or the new first one. The name text is
    // not stored on the way, as that would write the deleted pattern's name into the one that
    // moved into its place.
    selectPattern(deleted > 0 ? deleted - 1 : 0);
}

void EditProgramState::clearCells()
{
    if (!m_prompts.confirm({report::Cause::EditorClearCells, {}}))
        return;
    if (hasCurrentPattern())
        current().pattern.removeAllCells();
    m_changed = true;
}

void EditProgramState::toggleMute()
{
    if (!hasCurrentPattern())
        return;
    // Any value other than 0 counts as set and turns to 0, so the flag ends as 0 or 1 whatever it
    // held before.
    current().mute = current().mute != 0 ? 0 : 1;
    m_changed = true;
}

void EditProgramState::toggleBorder()
{
    if (!hasCurrentPattern())
        return;
    current().pattern.border = current().pattern.border != 0 ? 0 : 1;
    m_changed = true;
}

void EditProgramState::toggleReverse()
{
    if (!hasCurrentPattern())
        return;
    current().reverse = current().reverse != 0 ? 0 : 1;
    m_changed = true;
}

CellClick EditProgramState::releaseOverCell(std::int32_t column, std::int32_t row)
{
    if (column < 0 || row < 0 || column >= m_model.columns || row >= m_model.rows || !hasCurrentPattern())
        return CellClick::Nothing;
    // Looks through all patterns for an owner before adding, which keeps a cell from ending up in
    // two patterns. If (3, 2) belongs to pattern 1 while pattern 0 is current, the click does
    // nothing.
    for (std::size_t p = 0; p < m_model.patternCount(); ++p) {
        auto& cells = m_model.pattern(p).pattern.cells;
        const auto at = std::find(cells.begin(), cells.end(), CEdCell{column, row});
        if (at == cells.end())
            continue;
        if (static_cast<int>(p) != m_current)
            return CellClick::Nothing;
        cells.erase(at);
        m_changed = true;
        return CellClick::Freed;
    }
    current().pattern.addCell(column, row);
    m_changed = true;
    return CellClick::Added;
}

std::vector<std::string> EditProgramState::patternNamesForSound() const
{
    std::vector<std::string> names;
    // A name's place in the list equals its pattern's index, the number the sound settings store.
    for (std::size_t i = 0; i < m_model.patternCount() && i < kSoundPatternNames; ++i)
        names.push_back(m_model.pattern(i).name);
    return names;
}

void EditProgramState::takeSound(const SoundSettings& sound)
{
    SoundSettings& mine = m_settings.sound;
    // Generic so that it serves numbers and strings alike. Closing the dialog with the same values
    // leaves m_changed as it was.
    const auto take = [&](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    };
    take(mine.options, sound.options);
    take(mine.pattern, sound.pattern);
    take(mine.octave, sound.octave);
    take(mine.note, sound.note);
    take(mine.midiFile, sound.midiFile);
    take(mine.oggFile, sound.oggFile);
    take(mine.waveFile, sound.waveFile);
}

void EditProgramState::accept()
{
    // Picks up a pattern name not yet stored. Accepting without any difference in either name
    // leaves changed() as it stood, so no rebuild is asked for.
    storePatternName();
    if (m_programName != m_model.name) {
        m_model.name = m_programName;
        m_changed = true;
    }
}

} // namespace glimra::editor
