/*
 * Drives the dialog state and the envelope editor from a text with one command per line. Each line
 * is cut into a command word and its rest, the word is looked up for the dialog open at that
 * point, and the action takes its arguments from the rest. A line that cannot be carried out
 * throws and ends the run with a numbered message; what earlier lines did stays in the model.
 * Refusals by the dialog itself go through the prompts instead. A Run carries what passes from
 * line to line: the open dialog, its fields and the way the script ended.
 */
#include "EditScript.h"

#include "EnvelopeEditor.h"
#include "model/Cp1252.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace glimra::editor {

namespace {

//! What makes a line impossible to carry out.
struct LineError
{
    // Holds no line number: runEditScript() adds it when it catches the error.
    std::string what;
};

//! The dialog whose lines a script may use at a point: the Edit Program dialog, or the
//! Edit selection dialog while it is open over it.
enum class Place
{
    // Where a run starts. The command "more" leaves it, and "done" or the inner "cancel" comes
    // back to it.
    EditProgram,
    EditSelection,
};

std::string quoted(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

std::string_view trimmed(std::string_view text)
{
    // Only spaces count, so a tab stays part of the text. The result is a view into the same
    // characters: "  12 3 " gives "12 3", from position 2 through 5.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

//! A whole decimal number with an optional sign that fits 32 bits.
std::optional<std::int32_t> integerFrom(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus, so one plus is removed here. The test of the
    // next character keeps "+-5" from passing as -5, and a lone "+" is left to fail below.
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping before the end of the text is a failure too, so "12x" is refused rather than read
    // as 12. A number beyond 32 bits comes back as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

//! One line's command word and what follows it.
class Line
{
public:
    // Keeps views into the script, which must outlive the line. Trimming here and after each word
    // means the rest is either empty or starts with a word.
    Line(std::string_view command, std::string_view rest) : m_command(command), m_rest(trimmed(rest)) {}

    std::string_view command() const { return m_command; }
    //! The rest of the line without its leading and trailing spaces: what a field is typed with.
    std::string_view text() const { return m_rest; }
    bool atEnd() const { return m_rest.empty(); }

    //! The next word; what names it in the message when there is none.
    std::string_view word(std::string_view what)
    {
        if (m_rest.empty())
            throw LineError{std::string(m_command) + " needs " + std::string(what)};
        const auto space = m_rest.find(' ');
        // Without a space the count is npos and the word is everything left. From "3  4" it takes
        // "3" and leaves "4", since the remainder is trimmed again.
        const std::string_view word = m_rest.substr(0, space);
        m_rest = space == std::string_view::npos ? std::string_view() : trimmed(m_rest.substr(space));
        return word;
    }

    std::int32_t integer(std::string_view what)
    {
        // The description is used just when the word is missing; a word that is no number is
        // quoted in the message instead.
        const std::string_view text = word(what);
        if (const auto value = integerFrom(text))
            return *value;
        throw LineError{std::string(m_command) + ": " + quoted(text) + " is not a whole number"};
    }

    //! Nothing may follow the words taken.
    void end() const
    {
        // Actions call this before they change something, so a line with a word too many leaves
        // the state untouched.
        if (!m_rest.empty())
            throw LineError{std::string(m_command) + ": unexpected " + quoted(m_rest)};
    }

private:
    std::string_view m_command;
    std::string_view m_rest;
};

//! One run of a script.
struct Run
{
    EditProgramState& state;
    EnvelopeEditor& envelopes;
    Place place = Place::EditProgram;
    std::optional<ScriptEnd> end{};                 // set by the line that closes the dialog
    // Holds a value exactly while place is EditSelection. The commands of that dialog use it
    // without a check, so the two must be set and cleared together.
    std::optional<SelectionEditFields> selection{}; // the Edit selection dialog's fields while it is open
};

//! Typed into a field, which then loses the focus.
template <EditField field> void typeInto(Run& run, Line& line)
{
    // The whole rest is typed, spaces inside it included, and may be empty. The outcome is not
    // looked at: where the field refuses with a message, it goes through the state's prompts.
    run.state.typeField(field, line.text());
}

void typeName(Run& run, Line& line)
{
    // The script's text is UTF-8, while the names are kept as Windows-1252 bytes.
    run.state.typeProgramName(model::utf8ToCp1252(line.text()));
}

void typePatternName(Run& run, Line& line)
{
    run.state.typePatternName(model::utf8ToCp1252(line.text()));
}

void step(Run& run, Line& line)
{
    static constexpr struct
    {
        std::string_view name;
        EditField field;
    } kFields[] = {
        {"columns", EditField::Columns},      {"rows", EditField::Rows},
        {"cell-width", EditField::CellWidth}, {"cell-height", EditField::CellHeight},
        {"padding", EditField::Padding},      {"duration", EditField::Duration},
    };
    // Names both arguments, because this message appears when the line has neither.
    const std::string_view name = line.word("a field and a number of steps");
    const auto named =
        std::find_if(std::begin(kFields), std::end(kFields), [&](const auto& f) { return f.name == name; });
    if (named == std::end(kFields))
        throw LineError{"step: " + quoted(name) +
                        " is no field: columns, rows, cell-width, cell-height, padding or duration"};
    const std::int32_t delta = line.integer("a number of steps");
    line.end();
    // The number goes in as one step, not repeated single ones: "step columns 3" takes 20 to 23,
    // or is refused as a whole if 23 is not allowed. A refusal does not make the line an error.
    run.state.stepField(named->field, delta);
}

void constrain(Run& run, Line& line)
{
    line.end();
    run.state.toggleConstrain();
}

//! The Sound dialog closed with OK: the values given, the others as they were.
void sound(Run& run, Line& line)
{
    // Starts from a copy of the present settings, so keys that are not given keep their values.
    SoundSettings sound = run.state.settings().sound;
    while (!line.atEnd()) {
        // Cannot find the line empty, as the loop has just checked, so it needs no description for
        // the message.
        const std::string_view pair = line.word({});
        // Splits at the first equals sign, so a value may contain further ones. It cannot contain
        // a space, because that ends the word.
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            throw LineError{"sound: " + quoted(pair) + " is not KEY=VALUE"};
        const std::string_view key = pair.substr(0, equals);
        const std::string_view value = pair.substr(equals + 1);
        if (key == "midi" || key == "ogg" || key == "wave") {
            std::string& file = key == "midi"  ? sound.midiFile
                                : key == "ogg" ? sound.oggFile
                                               : sound.waveFile;
            // An empty value, as in "midi=", clears the file name.
            file = model::utf8ToCp1252(value);
            continue;
        }
        // Points at the setting the key names, so that parsing and error handling are written once
        // for the four numbers.
        std::int32_t* number = key == "options"   ? &sound.options
                               : key == "pattern" ? &sound.pattern
                               : key == "octave"  ? &sound.octave
                               : key == "note"    ? &sound.note
                                                  : nullptr;
        if (number == nullptr)
            throw LineError{"sound: unknown key " + quoted(key) +
                            "; the keys are options, pattern, octave, note, midi, ogg and wave"};
        const auto given = integerFrom(value);
        if (!given)
            throw LineError{"sound: " + quoted(pair) + " needs a whole number"};
        // The dialog's list offers the patterns there are, or none.
        if (number == &sound.pattern &&
            (*given < -1 || *given >= static_cast<std::int64_t>(run.state.model().patternCount())))
            throw LineError{"sound: there is no pattern " + std::to_string(*given)};
        *number = *given;
    }
    // Reached after every pair has been read. An error in a later pair throws before this, and
    // none of the line's values are taken.
    run.state.takeSound(sound);
}

void selectPattern(Run& run, Line& line)
{
    const std::int32_t index = line.integer("a pattern index");
    line.end();
    // clickPattern() ignores an index outside the list without a word, so the check is made here
    // to turn it into an error.
    if (index < 0 || index >= static_cast<std::int64_t>(run.state.model().patternCount()))
        throw LineError{"select-pattern: there is no pattern " + std::to_string(index)};
    run.state.clickPattern(index);
}

//! A button or check box of the dialog, which takes no argument.
template <void (EditProgramState::*press)()> void button(Run& run, Line& line)
{
    line.end();
    (run.state.*press)();
}

void cell(Run& run, Line& line)
{
    const std::int32_t column = line.integer("a column and a row");
    const std::int32_t row = line.integer("a row");
    line.end();
    // Acts as a toggle: the same line given twice adds the cell and frees it again. A cell outside
    // the grid or of another pattern does nothing, and the script goes on.
    run.state.releaseOverCell(column, row);
}

void ok(Run& run, Line& line)
{
    line.end();
    run.state.accept();
    // Ends the dialog but not the reading: the remaining lines are still looked at, and a further
    // command is reported as an error.
    run.end = ScriptEnd::Ok;
}

void cancel(Run& run, Line& line)
{
    line.end();
    // Undoes nothing in the model. The caller learns from the result that the edits are not to be
    // used.
    run.end = ScriptEnd::Cancel;
}

// The envelope area.

//! A time in ms: a whole number, not negative.
std::int32_t timeFrom(Line& line, std::string_view what)
{
    const std::int32_t ms = line.integer(what);
    if (ms < 0)
        throw LineError{std::string(line.command()) + ": a time cannot be negative"};
    return ms;
}

void kind(Run& run, Line& line)
{
    // The combo numbers are those of EnvelopeView::kind; a colour of -1 marks an envelope that has
    // no colour button.
    static constexpr struct
    {
        std::string_view name;
        int combo;
        int colour;
    } kKinds[] = {{"flicker", 0, -1}, {"contrast", 1, -1}, {"red", 2, 0}, {"green", 2, 1}, {"blue", 2, 2}};
    const std::string_view name = line.word("an envelope: flicker, contrast, red, green or blue");
    line.end();
    const auto named =
        std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.name == name; });
    if (named == std::end(kKinds))
        throw LineError{"kind: " + quoted(name) + " is no envelope: flicker, contrast, red, green or blue"};
    // The combo box acts only when its choice changes; the colour buttons only with RGB.
    if (run.state.envelopeView().kind != named->combo)
        run.envelopes.chooseKind(named->combo);
    // Comes after the kind, because the colour buttons need RGB to be chosen. With RGB already
    // showing, "green" changes just the colour.
    if (named->colour >= 0)
        run.envelopes.chooseColour(named->colour);
}

void cursor(Run& run, Line& line)
{
    const std::int32_t ms = timeFrom(line, "a time in ms");
    line.end();
    run.envelopes.clickAt(ms);
}

void value(Run& run, Line& line)
{
    run.envelopes.typeValue(line.text());
}

//! "up" or "down", as a line's only word.
bool upFrom(Line& line, std::string_view what)
{
    const std::string_view way = line.word(what);
    line.end();
    // Case matters, so "Up" is refused like any other word.
    if (way != "up" && way != "down")
        throw LineError{std::string(line.command()) + ": " + quoted(way) + " is neither up nor down"};
    return way == "up";
}

void valueStep(Run& run, Line& line)
{
    run.envelopes.stepValue(upFrom(line, "up or down"));
}

void select(Run& run, Line& line)
{
    const std::int32_t from = timeFrom(line, "a start and an end in ms");
    const std::int32_t to = timeFrom(line, "an end in ms");
    line.end();
    // An empty range is refused as well: "select 1000 1000" is an error.
    if (from >= to)
        throw LineError{"select: the start must come before the end"};
    run.envelopes.dragSelect(from, to);
}

void needSelection(const Run& run, const Line& line)
{
    // Makes a missing selection an error that ends the script at this line.
    if (!run.envelopes.hasSelection())
        throw LineError{std::string(line.command()) + " needs a selection"};
}

template <void (EnvelopeEditor::*press)()> void envelopeButton(Run& run, Line& line)
{
    // Makes no check for a selection. The commands of the inner dialog that come this way can rely
    // on "more" having required one.
    line.end();
    (run.envelopes.*press)();
}

template <void (EnvelopeEditor::*press)()> void selectionButton(Run& run, Line& line)
{
    line.end();
    needSelection(run, line);
    (run.envelopes.*press)();
}

void more(Run& run, Line& line)
{
    line.end();
    needSelection(run, line);
    run.envelopes.openSelectionEdit();
    // Fresh fields for each opening, so no grain or nudge total carries over from an earlier one.
    // They are set up for flicker or for the other envelopes, depending on which is showing.
    run.selection.emplace(run.envelopes.showsFlicker());
    run.place = Place::EditSelection;
}

// Inside "Edit selection".

void minimize(Run& run, Line& line)
{
    line.end();
    // A ramp with the same value at both ends, here the lower end that the dialog's fields give
    // for this kind of envelope.
    run.envelopes.rampSelection(run.selection->lowerEnd(), run.selection->lowerEnd());
}

void maximize(Run& run, Line& line)
{
    line.end();
    run.envelopes.rampSelection(run.selection->upperEnd(), run.selection->upperEnd());
}

void ramp(Run& run, Line& line)
{
    const std::int32_t from = line.integer("two values");
    const std::int32_t to = line.integer("a second value");
    line.end();
    run.envelopes.rampSelection(from, to);
}

void nudge(Run& run, Line& line)
{
    const std::string_view way = line.word("up, down, left or right");
    line.end();
    // The upper arrow of the value nudge and the right arrow of the time nudge step by -1.
    if (way == "up" || way == "down") {
        const int step = way == "up" ? -1 : 1;
        run.envelopes.nudgeSelectionValues(step);
        // The editor changes the envelope and the fields keep count, so both must get the same
        // step or the totals would no longer match what was done.
        run.selection->countValueNudge(step);
    } else if (way == "left" || way == "right") {
        const int step = way == "right" ? -1 : 1;
        run.envelopes.nudgeSelectionTimes(step);
        run.selection->countTimeNudge(step);
    } else {
        throw LineError{"nudge: " + quoted(way) + " is none of up, down, left and right"};
    }
}

//! The grain typed into its field: the transform with it, or the prompt for a whole number.
template <void (EnvelopeEditor::*transform)(int)> void generate(Run& run, Line& line)
{
    // The text stays in the field even when it is no whole number. A later "done" is then refused
    // until another generating command types a valid grain.
    run.selection->typeGrain(line.text());
    if (const auto grain = run.selection->grain())
        (run.envelopes.*transform)(*grain);
    else
        run.state.prompts().inform({report::Cause::EditorGrainNotInteger, {}});
}

void reset(Run& run, Line& line)
{
    line.end();
    run.envelopes.resetSelection();
    // The totals are cleared together with the envelope's nudges, so that counting starts over
    // from the restored selection.
    run.selection->resetTotals();
}

void done(Run& run, Line& line)
{
    line.end();
    // A grain that is no whole number keeps the dialog open: the prompt is given and the place
    // does not change, so a following Edit Program command is reported as misplaced.
    if (!run.selection->grain()) {
        run.state.prompts().inform({report::Cause::EditorGrainNotInteger, {}});
        return;
    }
    run.selection.reset();
    run.place = Place::EditProgram;
}

void cancelSelection(Run& run, Line& line)
{
    line.end();
    // Unlike "done", this asks nothing of the grain, so it closes the dialog whatever its field
    // holds.
    run.envelopes.cancelSelectionEdit();
    run.selection.reset();
    run.place = Place::EditProgram;
}

struct Command
{
    std::string_view word;
    Place place;
    // One signature for all actions. The templates above turn each button or field into a plain
    // function that fits here.
    void (*act)(Run&, Line&);
};

// Every line a script may hold, by the dialog it acts in. A word may stand for different
// actions in different dialogs.
constexpr Command kCommands[] = {
    {"name", Place::EditProgram, typeName},
    {"duration", Place::EditProgram, typeInto<EditField::Duration>},
    {"columns", Place::EditProgram, typeInto<EditField::Columns>},
    {"rows", Place::EditProgram, typeInto<EditField::Rows>},
    {"cell-width", Place::EditProgram, typeInto<EditField::CellWidth>},
    {"cell-height", Place::EditProgram, typeInto<EditField::CellHeight>},
    {"padding", Place::EditProgram, typeInto<EditField::Padding>},
    {"step", Place::EditProgram, step},
    {"constrain", Place::EditProgram, constrain},
    {"sound", Place::EditProgram, sound},
    {"select-pattern", Place::EditProgram, selectPattern},
    {"pattern-name", Place::EditProgram, typePatternName},
    {"new-pattern", Place::EditProgram, button<&EditProgramState::newPattern>},
    {"copy-pattern", Place::EditProgram, button<&EditProgramState::copyPattern>},
    {"delete-pattern", Place::EditProgram, button<&EditProgramState::deletePattern>},
    {"clear-cells", Place::EditProgram, button<&EditProgramState::clearCells>},
    {"mute", Place::EditProgram, button<&EditProgramState::toggleMute>},
    {"border", Place::EditProgram, button<&EditProgramState::toggleBorder>},
    {"reverse-flag", Place::EditProgram, button<&EditProgramState::toggleReverse>},
    {"cell", Place::EditProgram, cell},
    {"ok", Place::EditProgram, ok},
    {"cancel", Place::EditProgram, cancel},
    {"kind", Place::EditProgram, kind},
    {"cursor", Place::EditProgram, cursor},
    {"value", Place::EditProgram, value},
    {"value-step", Place::EditProgram, valueStep},
    {"select", Place::EditProgram, select},
    {"select-all", Place::EditProgram, envelopeButton<&EnvelopeEditor::selectAll>},
    {"copy", Place::EditProgram, selectionButton<&EnvelopeEditor::copy>},
    {"cut", Place::EditProgram, selectionButton<&EnvelopeEditor::cut>},
    {"paste", Place::EditProgram, envelopeButton<&EnvelopeEditor::paste>},
    {"more", Place::EditProgram, more},
    {"minimize", Place::EditSelection, minimize},
    {"maximize", Place::EditSelection, maximize},
    {"invert", Place::EditSelection, envelopeButton<&EnvelopeEditor::invertSelection>},
    {"reverse", Place::EditSelection, envelopeButton<&EnvelopeEditor::reverseSelection>},
    {"ramp", Place::EditSelection, ramp},
    {"nudge", Place::EditSelection, nudge},
    {"randomize", Place::EditSelection, generate<&EnvelopeEditor::randomizeSelection>},
    {"fractalize", Place::EditSelection, generate<&EnvelopeEditor::fractalizeSelection>},
    {"walk", Place::EditSelection, generate<&EnvelopeEditor::randomWalkSelection>},
    {"reset", Place::EditSelection, reset},
    {"done", Place::EditSelection, done},
    {"cancel", Place::EditSelection, cancelSelection},
};

const Command* commandFor(std::string_view word, Place place)
{
    // Word and place must both match, since "cancel" is listed once for each dialog with a
    // different action.
    for (const Command& command : kCommands)
        if (command.word == word && command.place == place)
            return &command;
    return nullptr;
}

} // namespace

ScriptResult runEditScript(std::string_view script, EditProgramState& state, ScriptPrompts& prompts,
                           EditorRandom& random)
{
    EnvelopeEditor envelopes(state, random);
    Run run{state, envelopes};
    int number = 0;
    int closedOn = 0;
    int openedOn = 0;
    // Running up to and including the size handles a last line without a newline. After "ok\n"
    // there is one more pass with an empty text, which is skipped; a start of size + 1 ends the
    // loop.
    for (std::size_t start = 0; start <= script.size();) {
        const std::size_t newline = script.find('\n', start);
        // Without a newline the count is far larger than what is left, and substr() cuts it to the
        // end of the script.
        std::string_view text = script.substr(start, newline - start);
        start = newline == std::string_view::npos ? script.size() + 1 : newline + 1;
        ++number;
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        // Everything from the first # on is a comment, wherever it stands, so a name typed by a
        // script cannot contain that character.
        text = trimmed(text.substr(0, text.find('#')));
        if (text.empty())
            continue;

        const auto fail = [&](const std::string& what) {
            return ScriptResult{ScriptEnd::Error, ScriptPrompts::lineMessage(number, what)};
        };
        const std::string_view word = text.substr(0, text.find(' '));
        // Tested after empty lines are skipped, so blank lines and comments may follow the line
        // that closed the dialog.
        if (run.end)
            return fail(quoted(word) + " follows line " + std::to_string(closedOn) +
                        ", where the dialog closed");
        const Command* command = commandFor(word, run.place);
        if (command == nullptr) {
            // Looks in the other dialog to tell a misplaced command from an unknown one in the
            // message.
            const Place other = run.place == Place::EditProgram ? Place::EditSelection : Place::EditProgram;
            if (commandFor(word, other) == nullptr)
                return fail("unknown command " + quoted(word));
            return fail(quoted(word) + (run.place == Place::EditProgram
                                            ? " acts in the Edit selection dialog, which is not open"
                                            : " cannot be used while the Edit selection dialog is open"));
        }
        // Set before the action, so that a prompt raised while it runs belongs to this line.
        prompts.setLine(number);
        Line line(word, text.substr(word.size()));
        try {
            command->act(run, line);
        } catch (const LineError& e) {
            return fail(e.what);
        }
        if (run.end)
            closedOn = number;
        // True just for the command that opened the dialog: it is listed under Edit Program but
        // leaves the run in Edit selection. The number is kept for the message below.
        if (run.place == Place::EditSelection && command->place == Place::EditProgram)
            openedOn = number;
    }
    // Checked before the acceptance below, so a script that leaves the inner dialog open ends as
    // an error and is not accepted.
    if (run.place == Place::EditSelection)
        return {ScriptEnd::Error,
                ScriptPrompts::lineMessage(openedOn, "the Edit selection dialog opened here is "
                                                     "still open at the end of the script")};
    // A script without "ok" or "cancel" ends as if "ok" were its last line; an empty one does too.
    if (!run.end) {
        state.accept();
        run.end = ScriptEnd::Ok;
    }
    return {*run.end, {}};
}

} // namespace glimra::editor
