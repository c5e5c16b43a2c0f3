/*
 * Turns preset source text into a list of checked displays, or throws at the first problem. Each
 * display first passes through a rewrite on raw JSON that resolves the shorthand: times, inherited
 * durations, names and the map. displayFromJson then builds the model object, and the range and
 * consistency rules run on that object, so they also cover values filled in by default. The
 * rewrite leaves many wrongly typed values untouched so that the JSON reader can report them.
 * JsonError stands for text that cannot be read as a display, PresetError for a readable one that
 * breaks a rule.
 */
#include "PresetSource.h"

#include "model/CPresets.h"

#include <QJsonArray>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace glimra::cli {

namespace {

// What a source leaves out keeps the defaults of a new display.
const model::DisplayHeader kNewDisplay;
// expandMap can address up to 26 patterns by letter, so a display with 15 or more gets through the
// rewrite and is refused by checkPreset.
constexpr int kMaxPatterns = 14;

// "m:ss" (any number of minutes, two digits of seconds below 60) in ms; -1 when the text has
// another form.
qint64 parseMinutesSeconds(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // One to four characters of minutes and exactly two after the colon. A missing colon gives -1
    // and fails here too, so the indexing below stays inside the text. Four digits keep the result
    // within an int: 9999:59 is 599999000 ms.
    if (colon < 1 || colon > 4 || text.size() != colon + 3)
        return -1;
    qint64 minutes = 0;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!text[i].isDigit())
            return -1;
        minutes = minutes * 10 + text[i].digitValue();
    }
    if (!text[colon + 1].isDigit() || !text[colon + 2].isDigit())
        return -1;
    const int seconds = text[colon + 1].digitValue() * 10 + text[colon + 2].digitValue();
    if (seconds >= 60)
        return -1;
    // For example "1:05" gives 1 * 60000 + 5 * 1000 = 65000.
    return minutes * 60000 + seconds * 1000;
}

// A time written as "m:ss" becomes its number of ms; anything else stays for the reader to
// judge.
QJsonValue expandTime(const QJsonValue& value, const std::string& where)
{
    // Numbers, null and other types pass through unchanged; only strings are held to the m:ss form
    // here.
    if (!value.isString())
        return value;
    const qint64 ms = parseMinutesSeconds(value.toString());
    if (ms < 0 || ms > INT_MAX)
        throw JsonError(where + ": expected a time as m:ss, or a number of ms");
    return QJsonValue(static_cast<qint64>(ms));
}

// The number the reader would take for key, or fallback when the key is missing or not a
// whole number (the reader reports that one itself).
int intOr(const QJsonObject& object, const char* key, int fallback)
{
    const QJsonValue v = object.value(QLatin1String(key));
    // toInt() gives 0 for a fraction or a number outside int, so 2.5 compares unequal to 0 and
    // yields the fallback, while a real 0 still passes.
    if (!v.isDouble() || v.toDouble() != static_cast<double>(v.toInt()))
        return fallback;
    return v.toInt();
}

// Works on the object in place. It has to run before intOr reads the same key, because an
// unexpanded "2:30" is a string and would silently yield the fallback. An empty where means the
// display itself.
void expandDuration(QJsonObject& object, int fallback, const std::string& where)
{
    const QLatin1String key("duration");
    if (!object.contains(key))
        object.insert(key, fallback);
    else
        object.insert(key, expandTime(object.value(key), where.empty() ? "duration" : where + ".duration"));
}

// programDuration is the owner's duration already in ms; an envelope that states its own keeps it,
// and checkEnvelope later demands that the two agree.
void expandEnvelope(QJsonObject& envelope, int programDuration, const std::string& where)
{
    expandDuration(envelope, programDuration, where);
    const QLatin1String key("nodes");
    if (!envelope.value(key).isArray())
        return;
    // toArray() hands out a separate value, so changed nodes go back into the array and the array
    // back into the envelope; without both steps the expanded times would be lost.
    QJsonArray nodes = envelope.value(key).toArray();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isArray())
            continue;
        QJsonArray node = nodes[i].toArray();
        // The time is a node's first element. An empty node has no element 0 to access and is left
        // as it is.
        if (!node.isEmpty())
            node[0] = expandTime(node[0], where + ".nodes[" + std::to_string(i) + "]");
        nodes[i] = node;
    }
    envelope.insert(key, nodes);
}

void expandProgram(QJsonObject& program, int displayDuration, const std::string& where)
{
    expandDuration(program, displayDuration, where);
    // Read after the expansion above, so envelopes inherit the program's own duration where it has
    // one, not the display's.
    const int duration = intOr(program, "duration", displayDuration);
    // The editor names a new cell pattern after its pattern; so does the source.
    const QLatin1String patternKey("pattern");
    const QLatin1String nameKey("name");
    // Inserted before the name step so that a filled-in pattern also receives the name. A pattern
    // written as null counts as present and stays null.
    if (!program.contains(patternKey))
        program.insert(patternKey, QJsonObject());
    if (program.value(patternKey).isObject() && program.value(nameKey).isString()) {
        QJsonObject pattern = program.value(patternKey).toObject();
        // A name given in the cell pattern wins over the program's.
        if (!pattern.contains(nameKey))
            pattern.insert(nameKey, program.value(nameKey));
        program.insert(patternKey, pattern);
    }
    const QLatin1String envelopesKey("envelopes");
    if (!program.value(envelopesKey).isArray())
        return;
    QJsonArray envelopes = program.value(envelopesKey).toArray();
    for (qsizetype i = 0; i < envelopes.size(); ++i) {
        if (!envelopes[i].isObject())
            continue;
        QJsonObject envelope = envelopes[i].toObject();
        expandEnvelope(envelope, duration, where + ".envelopes[" + std::to_string(i) + "]");
        envelopes[i] = envelope;
    }
    program.insert(envelopesKey, envelopes);
}

// Fills each pattern named in the map with its cells, row by row from the top, and with the
// box that holds them.
void expandMap(const QJsonValue& map, int columns, int rows, QJsonArray& patterns)
{
    // The row count must match exactly; a display that leaves out rows is measured against the
    // default of a new display.
    if (!map.isArray() || map.toArray().size() != rows)
        throw JsonError("map: expected " + std::to_string(rows) + " strings, one per row");
    std::vector<QJsonArray> cells(static_cast<std::size_t>(patterns.size()));
    // Left, top, right, bottom, both ends inclusive. The extreme start values let the first cell
    // set all four: cells (3,2) and (1,4) give 3,2,3,2 and then 1,2,3,4.
    std::vector<std::array<int, 4>> bounds(cells.size(), {INT_MAX, INT_MAX, INT_MIN, INT_MIN});
    const QJsonArray lines = map.toArray();
    for (int row = 0; row < rows; ++row) {
        const std::string where = "map[" + std::to_string(row) + "]";
        const QString line = lines[row].toString();
        if (!lines[row].isString() || line.size() != columns)
            throw JsonError(where + ": expected a string of " + std::to_string(columns) + " characters");
        for (int column = 0; column < columns; ++column) {
            const QChar c = line[column];
            if (c == QLatin1Char('.'))
                continue;
            // 'A' gives 0 and 'C' gives 2; a lower-case 'a' gives 32 and is refused. The test
            // against patterns.size() also keeps the index valid for cells and bounds.
            const int index = c.unicode() - 'A';
            if (index < 0 || index >= 26 || index >= patterns.size())
                throw JsonError(where + ": '" + QString(c).toStdString() + "' names no pattern");
            const auto i = static_cast<std::size_t>(index);
            cells[i].append(QJsonArray{column, row});
            bounds[i] = {std::min(bounds[i][0], column), std::min(bounds[i][1], row),
                         std::max(bounds[i][2], column), std::max(bounds[i][3], row)};
        }
    }
    for (qsizetype p = 0; p < patterns.size(); ++p) {
        const auto i = static_cast<std::size_t>(p);
        // A pattern the map does not mention keeps the cells and bounds it gives itself.
        if (cells[i].isEmpty() || !patterns[p].isObject())
            continue;
        const std::string where = "patterns[" + std::to_string(p) + "].pattern";
        QJsonObject program = patterns[p].toObject();
        const QJsonValue patternValue = program.value(QLatin1String("pattern"));
        // A missing pattern was already filled in by expandProgram, so this catches one given as
        // null or as another type.
        if (!patternValue.isObject())
            throw JsonError(where + ": a pattern named in the map needs a cell pattern");
        QJsonObject pattern = patternValue.toObject();
        if (pattern.contains(QLatin1String("cells")) || pattern.contains(QLatin1String("bounds")))
            throw JsonError(where + ": cells and bounds come from the map; give them in one place only");
        pattern.insert(QLatin1String("cells"), cells[i]);
        pattern.insert(QLatin1String("bounds"),
                       QJsonArray{bounds[i][0], bounds[i][1], bounds[i][2], bounds[i][3]});
        program.insert(QLatin1String("pattern"), pattern);
        patterns[p] = program;
    }
}

// Never returns, so callers may rely on the tested condition afterwards, as checkPreset does when
// it dereferences program.pattern.
[[noreturn]] void reject(const std::string& where, const std::string& what)
{
    throw PresetError(where.empty() ? what : where + ": " + what);
}

// Both low and high are allowed values.
void checkRange(const std::string& where, const char* what, int value, int low, int high)
{
    if (value < low || value > high)
        reject(where, std::string(what) + " " + std::to_string(value) + " lies outside " +
                          std::to_string(low) + " to " + std::to_string(high));
}

void checkEnvelope(const model::CEnvelope& envelope, int index, int duration, const std::string& where)
{
    if (envelope.duration() != duration)
        reject(where, "the duration differs from the program's");
    const auto& nodes = envelope.nodes();
    // The size test comes first because front() and back() need a node to look at.
    if (nodes.size() < 2 || nodes.front().time != 0 || nodes.back().time != duration)
        reject(where, "the nodes must run from 0 to the duration");
    // Strictly increasing: the preset copy adds the nodes one by one, and two nodes at one
    // time would come out in another order.
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].time <= nodes[i - 1].time)
            reject(where + ".nodes[" + std::to_string(i) + "]", "the times must increase");
    // The envelope's position decides its range: a value of 0 is fine elsewhere but too low for
    // the flicker envelope.
    const bool flicker = index == model::kFlicker;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        checkRange(where + ".nodes[" + std::to_string(i) + "]", flicker ? "the flicker period" : "the value",
                   nodes[i].value, flicker ? 50 : 0, flicker ? 1000 : 255);
}

} // namespace

// Works from the outside in: the display's duration, then the programs and their envelopes, then
// the map. The map comes last because it writes into the cell patterns that expandProgram may have
// just created.
QJsonObject expandPresetSource(QJsonObject display)
{
    expandDuration(display, kNewDisplay.duration, "");
    const int duration = intOr(display, "duration", kNewDisplay.duration);
    const QLatin1String patternsKey("patterns");
    // Empty when patterns is missing or not an array; any letter in a map then names no pattern
    // and throws.
    QJsonArray patterns = display.value(patternsKey).toArray();
    if (display.value(patternsKey).isArray()) {
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            if (!patterns[i].isObject())
                continue;
            QJsonObject program = patterns[i].toObject();
            expandProgram(program, duration, "patterns[" + std::to_string(i) + "]");
            patterns[i] = program;
        }
    }
    const QLatin1String mapKey("map");
    if (display.contains(mapKey)) {
        expandMap(display.value(mapKey), intOr(display, "columns", kNewDisplay.columns),
                  intOr(display, "rows", kNewDisplay.rows), patterns);
        // The reader refuses unknown keys, so the map must be gone before displayFromJson sees the
        // object.
        display.remove(mapKey);
    }
    // A missing or wrongly typed patterns value is not replaced by an empty array, which would
    // hide the mistake from the reader.
    if (display.value(patternsKey).isArray())
        display.insert(patternsKey, patterns);
    return display;
}

// Stops at the first broken rule. The grid size is checked before the cells that are measured
// against it.
void checkPreset(const model::CDisplay& d)
{
    // In ms: half a minute to one hour.
    checkRange("duration", "the duration", d.duration, 30000, 3600000);
    checkRange("columns", "the column count", d.columns, 4, 64);
    checkRange("rows", "the row count", d.rows, 4, 64);
    checkRange("cellWidth", "the cell width", d.cellWidth, 8, 64);
    checkRange("cellHeight", "the cell height", d.cellHeight, 8, 64);
    checkRange("padding", "the padding", d.padding, 0, 4);
    checkRange("soundOptions", "the sound options", d.soundOptions, 0, 15);
    checkRange("rootOctave", "the root octave", d.rootOctave, -2, 2);
    checkRange("rootNote", "the root note", d.rootNote, 0, 11);
    const int count = static_cast<int>(d.programCount());
    checkRange("patterns", "the pattern count", count, 1, kMaxPatterns);
    // -1 is accepted only while the binaural option is off. With three patterns the other valid
    // values are 0 to 2.
    if (d.soundPattern != -1 || (d.soundOptions & model::kSoundBinaural) != 0)
        checkRange("soundPattern", "the sound pattern", d.soundPattern, 0, count - 1);

    // Shared by all patterns of the display, so a cell listed twice within one pattern is refused
    // just like one shared by two.
    std::set<std::pair<int, int>> used;
    for (int p = 0; p < count; ++p) {
        const model::CProgram& program = d.program(static_cast<std::size_t>(p));
        const std::string where = "patterns[" + std::to_string(p) + "]";
        // Together with checkEnvelope this ties display, programs and envelopes to one common
        // duration.
        if (program.duration != d.duration)
            reject(where, "the duration differs from the display's");
        if (!program.pattern)
            reject(where, "a pattern needs a cell pattern");
        for (std::size_t c = 0; c < program.pattern->cells.size(); ++c) {
            const model::CCell& cell = program.pattern->cells[c];
            const std::string cellWhere = where + ".pattern.cells[" + std::to_string(c) + "]";
            if (cell.column < 0 || cell.column >= d.columns || cell.row < 0 || cell.row >= d.rows)
                reject(cellWhere, "the cell lies outside the grid");
            if (!used.emplace(cell.column, cell.row).second)
                reject(cellWhere, "the cell already belongs to a pattern");
        }
        for (int e = 0; e < model::kEnvelopeCount; ++e)
            checkEnvelope(program.envelope(e), e, program.duration,
                          where + ".envelopes[" + std::to_string(e) + "]");
    }
}

std::unique_ptr<model::CPresets> presetsFromSource(const QByteArray& text)
{
    const QJsonObject root = parseJsonObject(text);
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != QLatin1String("presets"))
            throw JsonError("unknown key \"" + it.key().toStdString() + "\"");
    if (!root.value(QLatin1String("presets")).isArray())
        throw JsonError("presets: expected an array of displays");
    const QJsonArray sources = root.value(QLatin1String("presets")).toArray();
    if (sources.isEmpty())
        throw PresetError("presets: at least one display is needed");

    auto presets = std::make_unique<model::CPresets>();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const std::string where = "presets[" + std::to_string(i) + "]";
        // Errors are rethrown as the same type with the display's index in front, for example
        // "presets[2]: patterns[0]: the duration differs from the display's".
        try {
            if (!sources[i].isObject())
                throw JsonError("expected an object");
            presets->displays.push_back(displayFromJson(expandPresetSource(sources[i].toObject())));
            // Checked straight after it is added; a failure leaves by exception and the partly
            // filled list is destroyed with it.
            checkPreset(*presets->displays.back());
        } catch (const JsonError& e) {
            throw JsonError(where + ": " + e.what());
        } catch (const PresetError& e) {
            throw PresetError(where + ": " + e.what());
        }
    }

    // The New flow moves the first two cells of the template's first two patterns to the
    // corners of the grid the user chooses.
    const model::CDisplay& tmpl = *presets->displays.back();
    const std::string where = "presets[" + std::to_string(sources.size() - 1) + "]";
    if (tmpl.name != "New program")
        throw PresetError(where +
                          ": the last display is the New flow's template and must be named \"New program\"");
    // The count is tested first so that program(1) exists. The pattern pointers need no test here
    // because checkPreset has already refused a program without one.
    if (tmpl.programCount() < 2 || tmpl.program(0).pattern->cells.size() < 2 ||
        tmpl.program(1).pattern->cells.size() < 2)
        throw PresetError(where + ": the template needs two patterns of at least two cells each");
    return presets;
}

} // namespace glimra::cli
