/*
 * Converts displays and presets to JSON text and builds displays from parsed JSON. Writing walks
 * the model from display to program to pattern and envelopes, and passes one JsonWriter along that
 * keeps track of commas, indentation and nesting. Reading descends the same way, with a Where at
 * each level so that a JsonError can name the exact place. Reading is strict about unknown keys,
 * types and ranges, while a missing key leaves the model's default in place. Key names appear both
 * in the write functions and in the read functions with their checkKeys lists, so a new field has
 * to be added to all of them.
 */
#include "ModelJson.h"

#include "model/Cp1252.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <vector>

namespace glimra::cli {

using model::CCell;
using model::CDisplay;
using model::CEnvelope;
using model::CEnvNode;
using model::CPattern;
using model::CProgram;

namespace {

// ---------------------------------------------------------------------------------------
// Writing. QJsonObject keeps its keys sorted, so the text is written by hand to keep the
// order of the file's fields; a program with millions of nodes then costs one pass.

class JsonWriter
{
public:
    // Only reserves memory: a guess that is too low costs copying as the text grows, not
    // correctness.
    explicit JsonWriter(std::size_t expectedSize) { m_out.reserve(expectedSize); }

    void beginObject()
    {
        openValue();
        m_out += '{';
        // Each begin pushes one entry that the matching end pops, so calls must be paired; close()
        // reads the last entry without checking that there is one.
        m_empty.push_back(true);
    }
    void endObject() { close('}'); }
    void beginArray()
    {
        openValue();
        m_out += '[';
        m_empty.push_back(true);
    }
    void endArray() { close(']'); }

    // Valid inside an object, and to be followed by exactly one value. The flag it sets tells
    // openValue() that comma and line break have already been written, so the value stays on the
    // key's line.
    void key(std::string_view name)
    {
        nextItem();
        // The name is escaped but not converted from Windows-1252 as string() does, so it has to
        // be UTF-8 already; the keys used here are plain ASCII.
        appendQuoted(name);
        m_out += ": ";
        m_afterKey = true;
    }

    void integer(std::int32_t v)
    {
        openValue();
        appendInt(v);
    }
    void boolean(bool v)
    {
        openValue();
        m_out += v ? "true" : "false";
    }
    void null()
    {
        openValue();
        m_out += "null";
    }
    //! A Windows-1252 string, written as UTF-8.
    void string(std::string_view cp1252)
    {
        openValue();
        appendQuoted(model::cp1252ToUtf8(cp1252));
    }
    //! Numbers that belong together ([column, row], [time, value], bounds) on one line.
    void inlineInts(std::initializer_list<std::int32_t> values)
    {
        // The list counts as one value of the container around it. Its numbers bypass nextItem()
        // and m_empty, which would put each on a line of its own.
        openValue();
        m_out += '[';
        bool first = true;
        for (const std::int32_t v : values) {
            if (!first)
                m_out += ", ";
            first = false;
            appendInt(v);
        }
        m_out += ']';
    }

    // Moves the text out, so it is the last call on a writer, made when all containers are closed.
    std::string take()
    {
        m_out += '\n';
        return std::move(m_out);
    }

private:
    // Runs before every value. After a key it only clears the flag; for an array element or the
    // outermost value it leaves the separator to nextItem().
    void openValue()
    {
        if (m_afterKey)
            m_afterKey = false;
        else
            nextItem();
    }

    void nextItem()
    {
        // No container is open, so this is the outermost value, which gets neither comma nor line
        // break.
        if (m_empty.empty())
            return;
        // The comma is written before an item rather than after one, so no trailing comma can
        // arise and no caller needs to know which item is last.
        if (!m_empty.back())
            m_out += ',';
        m_empty.back() = false;
        newLine(m_empty.size());
    }

    // The entry is popped before the line break, so the bracket is indented like the line that
    // opened the container. An empty container skips the break and comes out as {} or [].
    void close(char bracket)
    {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty)
            newLine(m_empty.size());
        m_out += bracket;
    }

    void newLine(std::size_t depth)
    {
        m_out += '\n';
        m_out.append(depth * 2, ' ');
    }

    void appendInt(std::int32_t v)
    {
        // The longest value, -2147483648, takes 11 characters, so the conversion cannot run out of
        // room and its error code needs no check.
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        m_out.append(buffer, result.ptr);
    }

    void appendQuoted(std::string_view utf8)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        m_out += '"';
        for (const char c : utf8) {
            // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and
            // would pass the test for control characters below; as unsigned they are 0x80 or more.
            const auto u = static_cast<unsigned char>(c);
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    m_out += "\\u00";
                    m_out += kHex[u >> 4];
                    m_out += kHex[u & 0xF];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    std::string m_out;
    // Its size is also the nesting depth that sets the indentation, two spaces a level.
    std::vector<bool> m_empty; // per open container: nothing written in it yet
    bool m_afterKey = false;
};

void writeEnvelope(JsonWriter& w, const CEnvelope& envelope)
{
    w.beginObject();
    w.key("name");
    w.string(envelope.name());
    w.key("duration");
    w.integer(envelope.duration());
    w.key("nodes");
    w.beginArray();
    // Each node becomes a [time, value] pair, in the order that readEnvelope() takes apart again.
    for (const CEnvNode& n : envelope.nodes())
        w.inlineInts({n.time, n.value});
    w.endArray();
    w.endObject();
}

void writePattern(JsonWriter& w, const CPattern& pattern)
{
    w.beginObject();
    w.key("name");
    w.string(pattern.name);
    w.key("border");
    w.integer(pattern.border);
    w.key("bounds");
    w.inlineInts({pattern.bounds[0], pattern.bounds[1], pattern.bounds[2], pattern.bounds[3]});
    w.key("cells");
    w.beginArray();
    for (const CCell& c : pattern.cells)
        w.inlineInts({c.column, c.row});
    w.endArray();
    w.endObject();
}

void writeProgram(JsonWriter& w, const CProgram& program)
{
    w.beginObject();
    w.key("name");
    w.string(program.name);
    w.key("duration");
    w.integer(program.duration);
    w.key("reverse");
    w.integer(program.reverse);
    w.key("mute");
    w.integer(program.mute);
    w.key("pattern");
    // A program without a pattern is written as null rather than left out; readProgram() accepts
    // both.
    if (program.pattern)
        writePattern(w, *program.pattern);
    else
        w.null();
    w.key("envelopes");
    w.beginArray();
    for (const CEnvelope& e : program.envelopes)
        writeEnvelope(w, e);
    w.endArray();
    w.endObject();
}

void writeDisplay(JsonWriter& w, const CDisplay& d)
{
    w.beginObject();
    w.key("name");
    w.string(d.name);
    w.key("duration");
    w.integer(d.duration);
    w.key("reserved1");
    w.integer(d.reserved1);
    w.key("columns");
    w.integer(d.columns);
    w.key("rows");
    w.integer(d.rows);
    w.key("cellWidth");
    w.integer(d.cellWidth);
    w.key("cellHeight");
    w.integer(d.cellHeight);
    w.key("padding");
    w.integer(d.padding);
    w.key("constrain");
    w.boolean(d.constrain);
    w.key("soundOptions");
    w.integer(d.soundOptions);
    w.key("soundPattern");
    w.integer(d.soundPattern);
    w.key("rootOctave");
    w.integer(d.rootOctave);
    w.key("rootNote");
    w.integer(d.rootNote);
    w.key("reserved2");
    w.integer(d.reserved2);
    w.key("midiFile");
    w.string(d.midiFile);
    w.key("waveVolume");
    w.integer(d.waveVolume);
    w.key("midiVolume");
    w.integer(d.midiVolume);
    w.key("waveFile");
    w.string(d.waveFile);
    w.key("oggFile");
    w.string(d.oggFile);
    // The key is "patterns", but its elements are whole programs, each with its own "pattern"
    // inside.
    w.key("patterns");
    w.beginArray();
    for (const auto& p : d.programs)
        writeProgram(w, *p);
    w.endArray();
    w.endObject();
}

// A generous guess at the text's size, so that a large program is not copied as it grows.
std::size_t expectedTextSize(const CDisplay& d)
{
    std::size_t items = 0;
    for (const auto& p : d.programs) {
        items += p->pattern ? p->pattern->cells.size() : 0;
        for (const CEnvelope& e : p->envelopes)
            items += e.nodeCount();
    }
    // Two programs with 100 cells and nodes between them give 1024 + 1024 + 3200 = 5248 bytes.
    return 1024 + 512 * d.programs.size() + 32 * items;
}

// ---------------------------------------------------------------------------------------
// Reading

// Where a value lies in the document. Built on the stack as the reader descends and turned
// into text only for a message.
struct Where
{
    // Points at the caller's Where and does not own it, so a parent has to outlive its children.
    // That is why the readers keep places such as nodesWhere in named locals while they loop.
    const Where* parent = nullptr;
    std::string_view key; // empty for an array element
    qsizetype index = -1;
    // Set on the root only; lossyTexts() climbs the parents to find it. Null means that nobody
    // wants the list.
    std::vector<std::string>* lossy = nullptr; // the root's list of texts changed by encoding

    std::vector<std::string>* lossyTexts() const { return parent != nullptr ? parent->lossyTexts() : lossy; }

    // Builds the path from the root down: keys are joined by dots and indexes follow directly, as
    // in patterns[2].envelopes[0].nodes[5][1]. The root has neither key nor index and gives an
    // empty text.
    std::string text() const
    {
        std::string out = parent != nullptr ? parent->text() : std::string();
        if (!key.empty()) {
            if (!out.empty())
                out += '.';
            out += key;
        } else if (index >= 0) {
            out += '[' + std::to_string(index) + ']';
        }
        return out;
    }
    Where at(std::string_view childKey) const { return Where{this, childKey, -1}; }
    Where at(qsizetype childIndex) const { return Where{this, {}, childIndex}; }
};

// Never returns, which lets toInt() end in a call to it without a return value. At the root, where
// the place is empty, the message stands without a prefix.
[[noreturn]] void fail(const Where& where, const std::string& what)
{
    const std::string place = where.text();
    throw JsonError(place.empty() ? what : place + ": " + what);
}

// Refuses keys outside the list. A misspelt key would otherwise count as missing and silently
// leave the default in place.
void checkKeys(const QJsonObject& object, std::initializer_list<std::string_view> allowed, const Where& where)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        bool known = false;
        for (const std::string_view a : allowed)
            known = known || key == QLatin1String(a.data(), static_cast<qsizetype>(a.size()));
        if (!known) {
            const std::string place = where.text();
            throw JsonError("unknown key \"" + key.toStdString() + "\"" +
                            (place.empty() ? "" : " in " + place));
        }
    }
}

std::int32_t toInt(const QJsonValue& value, const Where& where)
{
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined. Both limits are exact as doubles. 2.0 is accepted as 2, while 2.5 fails the
        // trunc comparison.
        if (d >= kMin && d <= kMax && std::trunc(d) == d)
            return static_cast<std::int32_t>(d);
    }
    fail(where, "expected a whole number from -2147483648 to 2147483647");
}

QJsonObject toObject(const QJsonValue& value, const Where& where)
{
    if (!value.isObject())
        fail(where, "expected an object");
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value, const Where& where)
{
    if (!value.isArray())
        fail(where, "expected an array");
    return value.toArray();
}

// A fixed-length array of numbers: [column, row], [time, value] or the four bounds.
template <std::size_t N>
std::array<std::int32_t, N> toInts(const QJsonValue& value, const Where& where, const char* shape)
{
    const QJsonArray array = value.toArray();
    // The length must match exactly: a pair with a third number is refused, not cut short.
    if (!value.isArray() || array.size() != static_cast<qsizetype>(N))
        fail(where, std::string("expected ") + shape);
    std::array<std::int32_t, N> out{};
    // Each number gets its own index in the place, so a bad second number in a pair is reported
    // with [1] at the end.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = toInt(array.at(static_cast<qsizetype>(i)), where.at(static_cast<qsizetype>(i)));
    return out;
}

class ObjectReader
{
public:
    // Keeps references to both arguments, so the object and the place must outlive the reader.
    ObjectReader(const QJsonObject& object, const Where& where) : m_object(object), m_where(where) {}

    //! The value of key, or an undefined value when the key is missing.
    QJsonValue value(const char* key) const { return m_object.value(QLatin1String(key)); }
    bool has(const char* key) const { return m_object.contains(QLatin1String(key)); }
    Where at(const char* key) const { return m_where.at(key); }

    // This and the other read() overloads leave out untouched when the key is missing, so whatever
    // the caller put there beforehand is the default. A key that is present with the wrong type,
    // null included, is an error.
    void read(const char* key, std::int32_t& out) const
    {
        if (has(key))
            out = toInt(value(key), at(key));
    }
    // Loss is found by converting the result back and comparing it with the original. A question
    // mark that was in the text from the start survives that round trip and is not reported.
    // Losses are collected and reading goes on, unlike the errors, which throw.
    void read(const char* key, std::string& out) const
    {
        if (!has(key))
            return;
        const QJsonValue v = value(key);
        if (!v.isString())
            fail(at(key), "expected a string");
        const std::string text = v.toString().toStdString();
        out = model::utf8ToCp1252(text);
        // The format holds Windows-1252: what it cannot hold became "?", and the caller
        // hears of each such text.
        if (std::vector<std::string>* lossy = m_where.lossyTexts();
            lossy != nullptr && model::cp1252ToUtf8(out) != text)
            lossy->push_back(at(key).text());
    }
    void read(const char* key, bool& out) const
    {
        if (!has(key))
            return;
        const QJsonValue v = value(key);
        // The numbers 0 and 1 do not pass for booleans here, although fields such as "reverse" and
        // "mute" are read as integers.
        if (!v.isBool())
            fail(at(key), "expected true or false");
        out = v.toBool();
    }

private:
    const QJsonObject& m_object;
    const Where& m_where;
};

// Changes an envelope that already exists. Name and duration are first copied from it, so that
// setting them again changes nothing when their keys are missing.
void readEnvelope(const QJsonObject& object, CEnvelope& envelope, const Where& where)
{
    checkKeys(object, {"name", "duration", "nodes"}, where);
    const ObjectReader r(object, where);
    std::string name = envelope.name();
    r.read("name", name);
    envelope.setName(std::move(name));
    std::int32_t duration = envelope.duration();
    r.read("duration", duration);
    envelope.setDuration(duration);
    // Without the key the envelope keeps the nodes it has; an empty array replaces them with none.
    if (r.has("nodes")) {
        const Where nodesWhere = r.at("nodes");
        const QJsonArray nodes = toArray(r.value("nodes"), nodesWhere);
        std::vector<CEnvNode> out;
        out.reserve(static_cast<std::size_t>(nodes.size()));
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const auto [time, value] = toInts<2>(nodes.at(i), nodesWhere.at(i), "[time, value]");
            out.emplace_back(time, value);
        }
        envelope.setNodes(std::move(out));
    }
}

std::unique_ptr<CPattern> readPattern(const QJsonObject& object, const Where& where)
{
    checkKeys(object, {"name", "border", "bounds", "cells"}, where);
    const ObjectReader r(object, where);
    auto pattern = std::make_unique<CPattern>();
    r.read("name", pattern->name);
    r.read("border", pattern->border);
    // toInts<4> returns the numbers in file order, which must stay the order in which
    // writePattern() writes bounds[0] to bounds[3].
    if (r.has("bounds"))
        pattern->bounds = toInts<4>(r.value("bounds"), r.at("bounds"), "[left, top, right, bottom]");
    if (r.has("cells")) {
        const Where cellsWhere = r.at("cells");
        const QJsonArray cells = toArray(r.value("cells"), cellsWhere);
        pattern->cells.reserve(static_cast<std::size_t>(cells.size()));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const auto [column, row] = toInts<2>(cells.at(i), cellsWhere.at(i), "[column, row]");
            // Cells are added one at a time in file order, through the pattern's own method
            // instead of straight into the vector.
            pattern->addCell(column, row);
        }
    }
    return pattern;
}

std::unique_ptr<CProgram> readProgram(const QJsonObject& object, const Where& where)
{
    checkKeys(object, {"name", "duration", "reverse", "mute", "pattern", "envelopes"}, where);
    const ObjectReader r(object, where);
    auto program = std::make_unique<CProgram>();
    r.read("name", program->name);
    r.read("duration", program->duration);
    r.read("reverse", program->reverse);
    r.read("mute", program->mute);
    // An object is read, null or a missing key leaves the program's pattern as it was constructed,
    // and any other type is refused.
    if (r.has("pattern")) {
        const QJsonValue v = r.value("pattern");
        if (v.isObject())
            program->pattern = readPattern(v.toObject(), r.at("pattern"));
        else if (!v.isNull())
            fail(r.at("pattern"), "expected an object or null");
    }
    if (r.has("envelopes")) {
        const Where envelopesWhere = r.at("envelopes");
        const QJsonArray envelopes = toArray(r.value("envelopes"), envelopesWhere);
        // The envelopes are told apart by position alone, so a shorter list is refused rather than
        // filled up. The message spells out the number and the order and has to change together
        // with kEnvelopeCount.
        if (envelopes.size() != model::kEnvelopeCount)
            fail(envelopesWhere, "expected 5 envelopes: flicker, red, green, blue, contrast");
        for (int i = 0; i < model::kEnvelopeCount; ++i) {
            const Where e = envelopesWhere.at(i);
            // Fills the envelope that the new program already has at this index.
            readEnvelope(toObject(envelopes.at(i), e), program->envelope(i), e);
        }
    }
    return program;
}

} // namespace

std::string displayToJsonText(const CDisplay& display)
{
    JsonWriter w(expectedTextSize(display));
    writeDisplay(w, display);
    return w.take();
}

std::string presetsToJsonText(const model::CPresets& presets)
{
    // The 64 bytes cover the wrapping object; the displays' own estimates are added so that the
    // whole text is reserved at once.
    std::size_t size = 64;
    for (const auto& d : presets.displays)
        size += expectedTextSize(*d);
    JsonWriter w(size);
    // Wraps the displays in an object with the single key "presets". displayFromJson() does not
    // know that key, so it takes a single display's text but not this one.
    w.beginObject();
    w.key("presets");
    w.beginArray();
    for (const auto& d : presets.displays)
        writeDisplay(w, *d);
    w.endArray();
    w.endObject();
    return w.take();
}

QJsonObject parseJsonObject(const QByteArray& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // The offset counts bytes; a line number is easier to find in an editor.
        const qsizetype offset = std::min<qsizetype>(error.offset, text.size());
        const qsizetype line = text.left(offset).count('\n') + 1;
        throw JsonError("line " + std::to_string(line) + ": " + error.errorString().toStdString());
    }
    // A valid document can also be an array, which is refused here because the readers start from
    // an object.
    if (!document.isObject())
        throw JsonError("expected an object at the top level");
    return document.object();
}

// Builds a new display or throws JsonError; a half-filled display is freed on the way out and
// never reaches the caller. When lossy is not null, it receives the places of texts that
// Windows-1252 could not hold.
std::unique_ptr<CDisplay> displayFromJson(const QJsonObject& object, std::vector<std::string>* lossy)
{
    const Where root{nullptr, {}, -1, lossy};
    // The list has to name each key that is read below, or a file using that key would be refused
    // before its value is looked at.
    checkKeys(object, {"name",         "duration",   "reserved1", "columns",   "rows",
                       "cellWidth",    "cellHeight", "padding",   "constrain", "soundOptions",
                       "soundPattern", "rootOctave", "rootNote",  "reserved2", "midiFile",
                       "waveVolume",   "midiVolume", "waveFile",  "oggFile",   "patterns"},
              root);
    const ObjectReader r(object, root);
    auto d = std::make_unique<CDisplay>();
    r.read("name", d->name);
    r.read("duration", d->duration);
    r.read("reserved1", d->reserved1);
    r.read("columns", d->columns);
    r.read("rows", d->rows);
    r.read("cellWidth", d->cellWidth);
    r.read("cellHeight", d->cellHeight);
    r.read("padding", d->padding);
    r.read("constrain", d->constrain);
    r.read("soundOptions", d->soundOptions);
    r.read("soundPattern", d->soundPattern);
    r.read("rootOctave", d->rootOctave);
    r.read("rootNote", d->rootNote);
    r.read("reserved2", d->reserved2);
    r.read("midiFile", d->midiFile);
    r.read("waveVolume", d->waveVolume);
    r.read("midiVolume", d->midiVolume);
    r.read("waveFile", d->waveFile);
    r.read("oggFile", d->oggFile);
    if (r.has("patterns")) {
        const Where patternsWhere = r.at("patterns");
        const QJsonArray patterns = toArray(r.value("patterns"), patternsWhere);
        // Programs are appended in array order, each only after it has been read completely.
        for (qsizetype i = 0; i < patterns.size(); ++i) {
            const Where p = patternsWhere.at(i);
            d->appendProgram(readProgram(toObject(patterns.at(i), p), p));
        }
    }
    return d;
}

} // namespace glimra::cli
