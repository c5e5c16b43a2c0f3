/*
 * Checks how a JSON source of presets becomes displays, and which sources are refused. One valid
 * source serves all tests: the first reads it unchanged, the others parse it, alter a single thing
 * and turn it back into text, so that a refusal can be put down to that change. Besides the
 * syntax, the reader enforces rules between values, such as nodes that span the whole duration,
 * cells that belong to one pattern at most and a last display that can serve as a template.
 */
#include "presets/PresetSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>

using glimra::cli::presetsFromSource;

namespace {

// Two displays: a 4 x 4 grid with one pattern drawn by a map, and a valid template.
const char* const kSource = R"({"presets": [
  {
    "name": "Checker", "duration": "2:30", "columns": 4, "rows": 4, "cellWidth": 20, "cellHeight": 20,
    "soundOptions": 1, "soundPattern": 1,
    "map": ["A.B.", ".A.B", "....", "BB.."],
    "patterns": [
      {"name": "First", "pattern": {"border": 1}, "envelopes": [
        {"nodes": [["0:00", 100], ["1:15", 250], [150000, 100]]},
        {"nodes": [[0, 1], ["2:30", 2]]}, {"nodes": [[0, 1], ["2:30", 2]]},
        {"nodes": [[0, 1], ["2:30", 2]]}, {"nodes": [[0, 1], ["2:30", 2]]}]},
      {"name": "Second", "reverse": 1, "envelopes": [
        {"nodes": [[0, 500], ["2:30", 500]]},
        {"nodes": [[0, 1], ["2:30", 2]]}, {"nodes": [[0, 1], ["2:30", 2]]},
        {"nodes": [[0, 1], ["2:30", 2]]}, {"nodes": [[0, 1], ["2:30", 2]]}]}
    ]
  },
  {
    "name": "New program", "duration": "1:00", "columns": 4, "rows": 4, "cellWidth": 20, "cellHeight": 20,
    "map": ["A..B", "....", "....", "B..A"],
    "patterns": [
      {"envelopes": [{"nodes": [[0, 100], ["1:00", 100]]}, {"nodes": [[0, 9], ["1:00", 9]]},
        {"nodes": [[0, 9], ["1:00", 9]]}, {"nodes": [[0, 9], ["1:00", 9]]}, {"nodes": [[0, 9], ["1:00", 9]]}]},
      {"envelopes": [{"nodes": [[0, 100], ["1:00", 100]]}, {"nodes": [[0, 9], ["1:00", 9]]},
        {"nodes": [[0, 9], ["1:00", 9]]}, {"nodes": [[0, 9], ["1:00", 9]]}, {"nodes": [[0, 9], ["1:00", 9]]}]}
    ]
  }
]})";

// Parses the source anew at each call, so a change made for one case cannot reach the next.
QJsonObject sourceObject()
{
    return QJsonDocument::fromJson(kSource).object();
}

QByteArray textOf(const QJsonObject& root)
{
    return QJsonDocument(root).toJson();
}

// Applies change to the first display of the source.
QByteArray withFirstDisplay(const std::function<void(QJsonObject&)>& change)
{
    // Qt's JSON classes hand out copies, so a change to an inner object has no effect until it is
    // put back into each level above it: display into array, array into root.
    QJsonObject root = sourceObject();
    QJsonArray presets = root["presets"].toArray();
    QJsonObject display = presets[0].toObject();
    change(display);
    presets[0] = display;
    root["presets"] = presets;
    return textOf(root);
}

// Sets one envelope's nodes of the first pattern of the first display.
void setFlickerNodes(QJsonObject& display, const QJsonArray& nodes)
{
    QJsonArray patterns = display["patterns"].toArray();
    QJsonObject program = patterns[0].toObject();
    QJsonArray envelopes = program["envelopes"].toArray();
    // Replaces the whole envelope at index 0; the other four keep their valid nodes, so an error
    // can only come from the new ones.
    envelopes[0] = QJsonObject{{"nodes", nodes}};
    program["envelopes"] = envelopes;
    patterns[0] = program;
    display["patterns"] = patterns;
}

// Gives pattern index of the first display these cells, in place of the map's.
void setCells(QJsonObject& display, int index, std::initializer_list<std::pair<int, int>> list)
{
    QJsonArray cells;
    for (const auto& [column, row] : list)
        cells.append(QJsonArray{column, row});
    QJsonArray patterns = display["patterns"].toArray();
    QJsonObject program = patterns[index].toObject();
    // The new object takes the place of the old one, so a border given there is lost. The caller
    // has to remove the map first, because cells beside a map are refused.
    program["pattern"] = QJsonObject{{"cells", cells}};
    patterns[index] = program;
    display["patterns"] = patterns;
}

} // namespace

TEST(PresetSource, mapFillsCellsInRowOrderAndTheirBounds)
{
    const auto presets = presetsFromSource(kSource);
    ASSERT_EQ(presets->displays.size(), 2u);
    const auto& d = *presets->displays[0];
    // 2:30 is 2 x 60000 + 30000 = 150000 ms.
    EXPECT_EQ(d.duration, 150000);

    const auto& first = *d.program(0).pattern;
    ASSERT_EQ(first.cells.size(), 2u);
    EXPECT_EQ(std::make_pair(first.cells[0].column, first.cells[0].row), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(first.cells[1].column, first.cells[1].row), std::make_pair(1, 1));
    // The bounds are the lowest column and row, then the highest column and row, both inclusive:
    // cells (0, 0) and (1, 1) give 0, 0, 1, 1.
    EXPECT_EQ(first.bounds, (std::array<std::int32_t, 4>{0, 0, 1, 1}));
    EXPECT_EQ(first.border, 1);
    EXPECT_EQ(first.name, "First"); // a cell pattern is named after its pattern

    // The second pattern has no pattern object in the source; the letter B in the map is enough to
    // create one.
    const auto& second = *d.program(1).pattern;
    ASSERT_EQ(second.cells.size(), 4u);
    // Row by row the letter B stands at columns 2, 3, then 0 and 1 of the last row. Reading by
    // columns would put (0, 3) first.
    const std::pair<int, int> expected[] = {{2, 0}, {3, 1}, {0, 3}, {1, 3}};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::make_pair(second.cells[i].column, second.cells[i].row), expected[i]) << i;
    EXPECT_EQ(second.bounds, (std::array<std::int32_t, 4>{0, 0, 3, 3}));

    // Durations come from the owner, times may be written as m:ss.
    EXPECT_EQ(d.program(1).duration, 150000);
    EXPECT_EQ(d.program(1).envelope(3).duration(), 150000);
    ASSERT_EQ(d.program(0).envelope(0).nodeCount(), 3u);
    // 1:15 is 75000 ms; the node after it is written as a plain 150000, so both notations meet in
    // one list.
    EXPECT_EQ(d.program(0).envelope(0).node(1).time, 75000);
}

TEST(PresetSource, refusesASourceThatBreaksARuleAndSaysWhere)
{
    using Change = std::function<void(QJsonObject&)>;
    const struct
    {
        const char* what;
        Change change;
        const char* message;
    } cases[] = {
        {"map row too short",
         [](QJsonObject& d) {
             d["map"] = QJsonArray{"A.B", ".A.B", "....", "BB.."};
         },
         "presets[0]: map[0]: expected a string of 4 characters"},
        {"map with too few rows", [](QJsonObject& d) { d["map"] = QJsonArray{"A.B."}; },
         "presets[0]: map: expected 4 strings"},
        {"letter without a pattern",
         [](QJsonObject& d) {
             // Letters stand for patterns in order, A for the first. With two patterns B is the
             // last one valid, and C names nothing.
             d["map"] = QJsonArray{"A.C.", ".A.B", "....", "BB.."};
         },
         "presets[0]: map[0]: 'C' names no pattern"},
        {"cells given twice",
         [](QJsonObject& d) {
             QJsonArray patterns = d["patterns"].toArray();
             QJsonObject p = patterns[0].toObject();
             // Even an empty list counts as cells given by hand, and the map already supplies
             // them.
             p["pattern"] = QJsonObject{{"cells", QJsonArray{}}};
             patterns[0] = p;
             d["patterns"] = patterns;
         },
         "presets[0]: patterns[0].pattern: cells and bounds come from the map"},
        {"bad time text",
         [](QJsonObject& d) {
             // Seconds run to 59, so 2:60 is refused although it could be read as 3:00.
             setFlickerNodes(d, {QJsonArray{"0:00", 100}, QJsonArray{"2:60", 1}});
         },
         "presets[0]: patterns[0].envelopes[0].nodes[1]: expected a time as m:ss"},
        {"last node before the end",
         [](QJsonObject& d) {
             // The display lasts 150000 ms, so a last node at 1000 leaves the rest without a
             // value.
             setFlickerNodes(d, {QJsonArray{0, 100}, QJsonArray{1000, 1}});
         },
         "patterns[0].envelopes[0]: the nodes must run from 0 to the duration"},
        {"two nodes at one time",
         [](QJsonObject& d) {
             setFlickerNodes(d, {QJsonArray{0, 100}, QJsonArray{0, 200}, QJsonArray{150000, 100}});
         },
         "patterns[0].envelopes[0].nodes[1]: the times must increase"},
        {"flicker too fast",
         [](QJsonObject& d) {
             // 49 is one below the shortest period, which tests the edge of the range itself.
             setFlickerNodes(d, {QJsonArray{0, 49}, QJsonArray{150000, 100}});
         },
         "patterns[0].envelopes[0].nodes[0]: the flicker period 49 lies outside 50 to 1000"},
        {"cell outside the grid",
         [](QJsonObject& d) {
             // Without this the map would still be there and its own error would come first. Rows
             // run from 0 to 3, so row 4 is the first outside.
             d.remove("map");
             setCells(d, 0, {{0, 4}});
         },
         "patterns[0].pattern.cells[0]: the cell lies outside the grid"},
        {"cell in two patterns",
         [](QJsonObject& d) {
             d.remove("map");
             setCells(d, 0, {{1, 2}});
             // The first cell is free and the second repeats (1, 2) of the other pattern, so the
             // message has to name cells[1].
             setCells(d, 1, {{3, 3}, {1, 2}});
         },
         "patterns[1].pattern.cells[1]: the cell already belongs to a pattern"},
        {"binaural beat without a pattern", [](QJsonObject& d) { d["soundPattern"] = 2; },
         "presets[0]: soundPattern: the sound pattern 2 lies outside 0 to 1"},
        {"unknown key", [](QJsonObject& d) { d["colour"] = 1; }, "presets[0]: unknown key \"colour\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The exception is caught by hand because its text is checked as well; reaching the line
        // after the call means that the source was accepted.
        try {
            presetsFromSource(withFirstDisplay(c.change));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(PresetSource, theLastDisplayMustBeATemplateTheNewFlowCanUse)
{
    QJsonObject root = sourceObject();
    QJsonArray presets = root["presets"].toArray();
    QJsonObject tmpl = presets[1].toObject();

    // The display is otherwise valid, so the name alone has to cause the refusal.
    tmpl["name"] = "Template";
    presets[1] = tmpl;
    root["presets"] = presets;
    EXPECT_THROW(presetsFromSource(textOf(root)), glimra::cli::PresetError);

    // The valid name is put back before the map is changed; otherwise the name would still cause
    // the exception and the map would go untested.
    tmpl["name"] = "New program";
    tmpl["map"] = QJsonArray{"A..B", "....", "....", "...A"}; // the second pattern has one cell
    presets[1] = tmpl;
    root["presets"] = presets;
    EXPECT_THROW(presetsFromSource(textOf(root)), glimra::cli::PresetError);
}
