/*
 * Checks the command line tool from outside, as a process with arguments, an exit code and two
 * output streams. Displays are built in memory with the model classes, written to a temporary
 * folder and passed to dump, build or list; what comes back is compared with exact text, or read
 * again with the model's own reader. The exit codes follow one scheme throughout: 0 for success, 1
 * for a file that cannot be read, 2 for wrong arguments or JSON that describes no program.
 */
#include "TestBytes.h"
#include "ToolsTestSupport.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using glimra::model::CDisplay;
using glimra::model::CEnvNode;
using glimra::model::CPattern;
using glimra::model::CProgram;
using glimra::model::DisplayHeader;
using glimra::test::CliResult;
using glimra::test::runCli;
using glimra::test::TempFolder;

namespace {

// A CProgram starts without a cell pattern, so one is attached here; callers can then add cells
// through the pointer without checking it.
std::unique_ptr<CProgram> makeProgram(const std::string& name, int duration)
{
    auto p = std::make_unique<CProgram>(name, duration);
    p->pattern = std::make_unique<CPattern>(name);
    return p;
}

// A small program whose JSON is checked character by character.
std::unique_ptr<CDisplay> tinyDisplay()
{
    auto d = std::make_unique<CDisplay>();
    // The model holds text as Windows-1252, where E9 is é. The dump has to turn this one byte into
    // the two bytes of UTF-8.
    d->name = "Caf\xE9";
    d->columns = 2;
    d->rows = 1;
    d->constrain = true;
    // Backslashes and quotation marks are the characters JSON has to escape, so this name tests
    // the escaping.
    d->midiFile = "C:\\music\\\"x\".mid";
    auto p = makeProgram("Pulse", 1000);
    p->reverse = 1;
    // The cell pattern gets a name other than its program's, so that a dump that mixed up the two
    // would show.
    p->pattern->name = "Cells";
    p->pattern->border = 1;
    p->pattern->bounds = {0, 0, 1, 0};
    p->pattern->addCell(0, 0);
    p->pattern->addCell(1, 0);
    p->envelope(0).addNode(0, 100);
    p->envelope(0).addNode(1000, 200);
    d->appendProgram(std::move(p));
    return d;
}

// Everything a damaged or hand-made file may hold that the program's own builders never
// make: nodes out of order and at one time, no cell pattern, extreme numbers, every byte
// of Windows-1252 in a name.
std::unique_ptr<CDisplay> oddDisplay()
{
    auto d = std::make_unique<CDisplay>();
    // Windows-1252 assigns no character to 81 and 9D, yet both bytes have to survive the way
    // through JSON text and back.
    d->name = "Caf\xE9 \x80\x81\x9D";
    // The counter is an int because an unsigned char would wrap before reaching 256. Byte 0 is
    // left out here and tested in the next name instead.
    for (int b = 1; b < 256; ++b)
        d->oggFile += static_cast<char>(b);
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // just "nul": 3 letters, the zero and 6 letters make 10.
    d->waveFile = std::string("nul\0inside", 10);
    d->duration = INT_MIN;
    d->reserved1 = INT_MAX;
    // There are only two patterns, so this index points at none; the round trip has to keep it
    // rather than correct it.
    d->soundPattern = 99;
    // Read as a signed 16-bit number, 65535 would become -1, which is the default volume, so a
    // narrowing on the way would show.
    d->waveVolume = 65535;
    auto first = makeProgram("Unordered", 500);
    first->mute = 2;
    first->pattern->bounds = {-1, -2, INT_MAX, INT_MIN};
    first->pattern->addCell(3, 3);
    first->pattern->addCell(3, 3);
    first->pattern->addCell(-5, 100);
    first->envelope(0).setNodes({CEnvNode(500, 1), CEnvNode(0, 2), CEnvNode(500, 3), CEnvNode(-7, INT_MIN)});
    // An empty name and a negative duration are values of their own and must not be replaced by
    // the default name or the program's duration.
    first->envelope(3).setName("");
    first->envelope(3).setDuration(-1);
    d->appendProgram(std::move(first));
    // Built without makeProgram, so that the cell pattern stays null and the dump has to express
    // its absence.
    auto second = std::make_unique<CProgram>("No cells", 500);
    d->appendProgram(std::move(second));
    return d;
}

// Dumps bytes with the CLI, builds them back and returns the rebuilt bytes.
std::string dumpThenBuild(const std::string& bytes, TempFolder& dir)
{
    // The folder belongs to the caller and the three file names are fixed, so each call overwrites
    // the files of the one before.
    dir.write("in.glm", bytes);
    const CliResult dump = runCli({"dump", dir.arg("in.glm")});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    dir.write("in.json", dump.out);
    const CliResult build = runCli({"build", dir.arg("in.json"), "-o", dir.arg("out.glm")});
    EXPECT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(build.out, "");
    return dir.read("out.glm");
}

} // namespace

TEST(CliRoundTrip, dumpThenBuildGivesBackTheSameBytes)
{
    struct Case
    {
        std::string name;
        // A function rather than a finished display, so that each display is built when its turn
        // comes and freed after its bytes are taken.
        std::function<std::unique_ptr<CDisplay>()> make;
    };
    std::vector<Case> cases = {
        {"default display", [] { return std::make_unique<CDisplay>(); }},
        {"small program", tinyDisplay},
        {"odd values", oddDisplay},
    };
    glimra::model::CPresets presets;
    std::string error;
    // The result is the index of the last preset and not a count, hence the loop up to and
    // including it; a negative value means that loading failed, with the reason in error.
    const int last =
        glimra::model::LoadPresets(presets, std::filesystem::path(GLIMRA_PRESETS_DAT).parent_path(), error);
    ASSERT_GE(last, 0) << error;
    // The stored functions refer to presets and copy i. The presets therefore have to outlive the
    // cases, while each function keeps its own index.
    for (int i = 0; i <= last; ++i)
        cases.push_back({"preset " + std::to_string(i),
                         [&presets, i] { return glimra::model::DisplayFromPreset(presets, i); }});

    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = glimra::model::programBytes(*c.make());
        // The round trip alone would still pass if writer and reader changed the format together;
        // the fixed size of the default display catches that.
        if (c.name == "default display") {
            ASSERT_EQ(bytes.size(), 73u);
        }
        // Comparing hex text makes a difference readable in the failure message, since the bytes
        // hold zeros and unprintable characters.
        EXPECT_EQ(glimra::test::hex(dumpThenBuild(bytes, dir)), glimra::test::hex(bytes));
    }
}

TEST(CliDump, writesEveryKeyInFileOrderWithTextAsUtf8)
{
    TempFolder dir;
    dir.write("tiny.glm", glimra::model::programBytes(*tinyDisplay()));
    const CliResult r = runCli({"dump", dir.arg("tiny.glm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The envelopes that tinyDisplay leaves alone still appear, without nodes and with the
    // program's duration of 1000, not the display's 60000. The text begins with a line break so
    // that it can follow the comma of the envelope before it.
    const std::string emptyEnvelope = R"(
        {
          "name": "Unnamed",
          "duration": 1000,
          "nodes": []
        })";
    // Being raw, this literal shows the JSON escapes as they stand in the output: two backslashes
    // for one in the name. Values such as the duration of 60000 are never set by tinyDisplay and
    // show the defaults of the display.
    EXPECT_EQ(r.out, R"({
  "name": "Café",
  "duration": 60000,
  "reserved1": 1,
  "columns": 2,
  "rows": 1,
  "cellWidth": 12,
  "cellHeight": 14,
  "padding": 1,
  "constrain": true,
  "soundOptions": 0,
  "soundPattern": -1,
  "rootOctave": 0,
  "rootNote": 0,
  "reserved2": 0,
  "midiFile": "C:\\music\\\"x\".mid",
  "waveVolume": -1,
  "midiVolume": -1,
  "waveFile": "",
  "oggFile": "",
  "patterns": [
    {
      "name": "Pulse",
      "duration": 1000,
      "reverse": 1,
      "mute": 0,
      "pattern": {
        "name": "Cells",
        "border": 1,
        "bounds": [0, 0, 1, 0],
        "cells": [
          [0, 0],
          [1, 0]
        ]
      },
      "envelopes": [
        {
          "name": "Unnamed",
          "duration": 1000,
          "nodes": [
            [0, 100],
            [1000, 200]
          ]
        },)" + emptyEnvelope +
                         "," + emptyEnvelope + "," + emptyEnvelope + "," + emptyEnvelope + R"(
      ]
    }
  ]
}
)");
    EXPECT_EQ(r.err, "");
}

// The loss is a warning and not a refusal: the exit code stays 0, the file is written, and each
// affected text is named by its path in the JSON. The é fits Windows-1252 and the plain MIDI name
// needs no replacement, so neither adds a message.
TEST(CliBuild, textsWindows1252CannotHoldAreWrittenAsQuestionMarksAndNamed)
{
    TempFolder dir;
    dir.write("in.json", "{\"name\": \"Caf\u00e9 \u03a9\", \"midiFile\": \"plain.mid\", "
                         "\"patterns\": [{\"name\": \"\u2603\"}]}");
    const CliResult r = runCli({"build", dir.arg("in.json"), "-o", dir.arg("out.glm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string in = dir.path("in.json").string();
    EXPECT_EQ(r.err,
              in + ": name: characters that Windows-1252 cannot hold are written as \"?\"\n" + in +
                  ": patterns[0].name: characters that Windows-1252 cannot hold are written as \"?\"\n");
    // Read with the model instead of dump, so that the stored byte E9 itself is checked and not
    // its UTF-8 form.
    const auto d = glimra::model::readProgramFile(dir.path("out.glm"));
    EXPECT_EQ(d->name, "Caf\xe9 ?");
    EXPECT_EQ(d->program(0).name, "?");
}

// File names are bytes: a name in Latin-1 is written and read under exactly its bytes.
TEST(CliBuild, aFileNameThatIsNotUtf8NamesItsOwnFile)
{
    TempFolder dir;
    dir.write("in.json", R"({"name": "Latin"})");
    const std::string folder = dir.path("").string();
    const std::string latin1 = "caf\xe9.glm";
    // The shell's printf makes the name, as octal 351 is the byte E9 and that byte alone is not
    // valid UTF-8. The steps are joined with &&, so a result of 0 means that all went as expected;
    // the ! turns the failure of the last dump, whose file does not exist, into success.
    const std::string command = "cd '" + folder +
                                "' && '" GLIMRA_CLI "' build in.json -o \"$(printf 'caf\\351.glm')\"" +
                                " && '" GLIMRA_CLI "' dump \"$(printf 'caf\\351.glm')\" > dump.json" +
                                " && ! '" GLIMRA_CLI "' dump \"$(printf 'caf\\351x.glm')\" 2> missing.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path(latin1)));
    EXPECT_EQ(glimra::model::readProgramFile(dir.path(latin1))->name, "Latin");
    EXPECT_NE(dir.read("dump.json").find("\"Latin\""), std::string::npos);
    // The message too has to carry the raw byte, not a replacement character.
    EXPECT_EQ(dir.read("missing.txt"), dir.path("caf\xe9x.glm").string() + " was not found.\n");
}

// An empty object has to build the same bytes as a default CDisplay. The sparse source then leaves
// out keys at each level: the first pattern has no cell pattern and a node in its last envelope
// alone, the second has an empty cell pattern and no envelopes.
TEST(CliBuild, missingKeysTakeTheDefaultsOfEachClass)
{
    TempFolder dir;
    dir.write("empty.json", "{}");
    ASSERT_EQ(runCli({"build", dir.arg("empty.json"), "-o", dir.arg("empty.glm")}).exitCode, 0);
    EXPECT_EQ(dir.read("empty.glm"), glimra::model::programBytes(CDisplay()));

    dir.write("sparse.json", R"({"name": "Sparse", "columns": 4,
        "patterns": [{"envelopes": [{}, {}, {}, {}, {"nodes": [[0, 7]]}]}, {"pattern": {}}]})");
    const CliResult r = runCli({"build", dir.arg("sparse.json"), "-o", dir.arg("sparse.glm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = glimra::model::readProgramFile(dir.path("sparse.glm"));
    EXPECT_EQ(d->name, "Sparse");
    EXPECT_EQ(d->columns, 4);
    EXPECT_EQ(d->rows, 8);
    EXPECT_EQ(d->duration, 60000);
    EXPECT_EQ(d->reserved1, 1);
    EXPECT_EQ(d->soundPattern, -1);
    EXPECT_EQ(d->waveVolume, -1);
    ASSERT_EQ(d->programCount(), 2u);
    const CProgram& first = d->program(0);
    EXPECT_EQ(first.name, "Unnamed");
    EXPECT_EQ(first.duration, 60000);
    EXPECT_EQ(first.pattern, nullptr); // a default program has no cell pattern
    EXPECT_EQ(first.envelope(4).name(), "Unnamed");
    EXPECT_EQ(first.envelope(4).duration(), 60000);
    ASSERT_EQ(first.envelope(4).nodeCount(), 1u);
    EXPECT_EQ(first.envelope(4).node(0).value, 7);
    const CProgram& second = d->program(1);
    // An empty object for the key still creates a cell pattern, with default values; leaving the
    // key out, as in the first program, creates none.
    ASSERT_NE(second.pattern, nullptr);
    EXPECT_EQ(second.pattern->name, "Unnamed");
    EXPECT_EQ(second.pattern->border, 0);
    EXPECT_TRUE(second.pattern->cells.empty());
    // With no envelopes in the source the program still has its own, which are empty.
    EXPECT_EQ(second.envelope(0).nodeCount(), 0u);
}

// A refusal has to give the path of the faulty value, with indices counted from 0. The whole
// numbers are tried just outside the 32-bit range, at 2147483648 and -2147483649, and with a
// fraction; a syntax error is placed by its line instead, here the second, after the line break.
TEST(CliBuild, refusesJsonThatDescribesNoProgramAndNamesTheKey)
{
    const struct
    {
        const char* json;
        const char* named;
    } cases[] = {
        {R"({"name": "x", "bogus": 1})", R"(unknown key "bogus")"},
        {R"({"patterns": [{"envelopes": [{}, {"colour": 3}, {}, {}, {}]}]})",
         R"(unknown key "colour" in patterns[0].envelopes[1])"},
        {R"({"patterns": [{"pattern": {"cells": [], "shape": 1}}]})",
         R"(unknown key "shape" in patterns[0].pattern)"},
        {R"({"name": 5})", "name: expected a string"},
        {R"({"constrain": 1})", "constrain: expected true or false"},
        {R"({"duration": 2147483648})", "duration: expected a whole number"},
        {R"({"rows": -2147483649})", "rows: expected a whole number"},
        {R"({"padding": 1.5})", "padding: expected a whole number"},
        {R"({"patterns": [{"envelopes": [{}, {}, {}, {}]}]})", "patterns[0].envelopes: expected 5 envelopes"},
        {R"({"patterns": [{"envelopes": [{"nodes": [[0, 1, 2]]}, {}, {}, {}, {}]}]})",
         "patterns[0].envelopes[0].nodes[0]: expected [time, value]"},
        {R"({"patterns": [{"pattern": {"cells": [[0, "1"]]}}]})",
         "patterns[0].pattern.cells[0][1]: expected a whole"},
        {R"({"patterns": [{"pattern": {"bounds": [0, 0, 0]}}]})",
         "patterns[0].pattern.bounds: expected [left"},
        {R"({"patterns": [{"pattern": 3}]})", "patterns[0].pattern: expected an object or null"},
        {R"({"patterns": {}})", "patterns: expected an array"},
        {R"([1, 2])", "expected an object at the top level"},
        {"{\"name\": \"x\",\n \"rows\": }", "line 2"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        dir.write("bad.json", c.json);
        const CliResult r = runCli({"build", dir.arg("bad.json"), "-o", dir.arg("bad.glm")});
        EXPECT_EQ(r.exitCode, 2);
        // A part of the message is enough, because the text may hold more around it, such as the
        // file name.
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // The cases share one output name that must never come into being, so a file written by
        // mistake in one case fails the later ones as well.
        EXPECT_FALSE(std::filesystem::exists(dir.path("bad.glm")));
    }
}

TEST(CliFailures, aFileThatCannotBeReadPrintsItsMessageAndNothingElse)
{
    TempFolder dir;
    const std::string good = glimra::model::programBytes(*tinyDisplay());
    // Without its last 9 bytes the file still begins well, so the reader fails only when it runs
    // out of data near the end.
    dir.write("cut.glm", good.substr(0, good.size() - 9));
    // The pattern list of a default display with one element whose tag names class 5 of an
    // empty table.
    const std::string defaults = glimra::model::programBytes(CDisplay());
    // The last two bytes of a default display are the count of its empty pattern list; they are
    // cut off and replaced by a count of 1 and the faulty tag.
    dir.write("badclass.glm", defaults.substr(0, defaults.size() - 2) + glimra::test::unhex("01 00 05 80"));
    // Two presets, the first cut off in its name.
    dir.write("cut.dat", glimra::test::unhex("02 00 FF FF 01 00 08 00 43 44 69 73 70 6C 61 79 05 41 42"));
    // The tool runs in this folder with relative names and reports absolute ones. The folder sub
    // does not exist, so "./sub/../missing.glm" has to be shortened as text to give the expected
    // path.
    const std::string abs = std::filesystem::canonical(dir.path(".")).string();

    const struct
    {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"dump", "cut.glm"}, "An attempt was made to access an unnamed file past its end.\n"},
        {{"dump", "--presets", "cut.dat"}, "An attempt was made to access an unnamed file past its end.\n"},
        {{"list", "cut.dat"}, "An attempt was made to access an unnamed file past its end.\n"},
        {{"dump", "badclass.glm"}, abs + "/badclass.glm has a bad format.\n"},
        {{"dump", "./sub/../missing.glm"}, abs + "/missing.glm was not found.\n"},
        {{"build", "missing.json", "-o", "out.glm"}, abs + "/missing.json was not found.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runCli(c.args, QString::fromStdString(abs));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        // Nothing may reach the standard output even when the beginning of a file was readable, so
        // a caller never gets half a dump.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliUsage, wrongUsageExitsWithTwoAndTheUsageText)
{
    // The files named here are not created by the test. An exit code of 2 and not 1 shows that the
    // arguments are judged before a file is opened.
    const QStringList cases[] = {
        {},
        {"frobnicate"},
        {"dump"},
        {"dump", "a.glm", "b.glm"},
        {"dump", "--bogus", "a.glm"},
        {"build", "a.json"},
        {"build", "a.json", "-o"},
        {"list"},
        {"list", "a.dat", "b.dat"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Arguments are read from left to right and the first wrong one decides the message: a second file
// before "--bogus" is reported as the file, after it as the option. An option takes the next
// argument as its value whatever it looks like, so "--pitch -o" complains about '-o'. An empty
// file name leaves its place open for the next one, but counts as one too many when the places are
// filled.
TEST(CliUsage, theFirstWrongArgumentNamesTheProblem)
{
    // The limit of 2147483 seconds is 2147483000 milliseconds, which still fits a signed 32-bit
    // number; 1e10 and inf lie beyond it. A position is given in milliseconds, and 2147483648 is
    // the first value that no longer fits.
    const struct
    {
        QStringList args;
        std::string message;
    } cases[] = {
        {{"dump", "a.glm", "b.glm", "--bogus"}, "dump takes one file"},
        {{"dump", "--bogus=1", "a.glm", "b.glm"}, "dump: unknown option '--bogus=1'"},
        {{"dump", "--presets=1", "a.glm"}, "dump: unknown option '--presets=1'"},
        {{"dump", "-presets", "a.glm"}, "dump: unknown option '-presets'"},
        {{"dump", "a.glm", ""}, "dump takes one file"},
        {{"build", "a.json", "b.json", "-o"}, "build takes one JSON file"},
        {{"build", "a.json", "-o", "x.glm", "-o"}, "build: -o needs a file name"},
        {{"build", "a.json", "-o", "x.glm", "-o", "y.glm"}, "build takes one output file"},
        {{"build", "", "-o", "x.glm"}, "build needs a JSON file and -o with the output file"},
        {{"list", "-x", "a.dat"}, "list takes one presets file"},
        {{"from-midi", "--pitch", "red", "a.mid", "b.mid"},
         "from-midi: --pitch takes flicker, colour or contrast, not 'red'"},
        {{"from-midi", "a.mid", "b.mid", "--pitch", "red"}, "from-midi takes one MIDI file"},
        {{"from-midi", "a.mid", "-o", "x.glm", "--pitch", "-o"},
         "from-midi: --pitch takes flicker, colour or contrast, not '-o'"},
        {{"from-midi", "a.mid", "-o", "x.glm", "--velocity"}, "from-midi: --velocity needs a value"},
        {{"from-midi", "a.mid", "-o", "x.glm", "--pitch", "colour", "--velocity", "colour"},
         "from-midi: pitch and velocity cannot drive the same envelope"},
        {{"trace", "a.glm", "--seconds", "-1"},
         "trace: --seconds needs a number of seconds from 0 to 2147483"},
        {{"trace", "a.glm", "--seconds", "1e10"},
         "trace: --seconds needs a number of seconds from 0 to 2147483"},
        {{"trace", "a.glm", "extra", "--seconds", "many"}, "trace takes one file"},
        {{"render-audio", "a.glm", "-o", "x.wav", "--seconds", "inf", "-o", "y.wav"},
         "render-audio: --seconds needs a number of seconds from 0 to 2147483"},
        {{"render-audio", "a.glm", "-o", "x.wav", "-o", "y.wav", "--seconds", "inf"},
         "render-audio takes one output file"},
        {{"edit", "a.glm", "-o", "x.glm"}, "edit needs a program file, a script and -o with the output file"},
        {{"edit", "a.glm", "", "-o", "x.glm"},
         "edit needs a program file, a script and -o with the output file"},
        {{"edit", "a.glm", "s.txt"}, "edit needs a program file, a script and -o with the output file"},
        {{"edit", "", "a.glm", "s.txt", "-o", "x.glm", "--position", "x"},
         "edit: --position needs a number of milliseconds"},
        {{"edit", "a.glm", "s.txt", "-", "--position", "x"}, "edit takes one program file and one script"},
        {{"edit", "a.glm", "s.txt", "", "-o", "x.glm"}, "edit takes one program file and one script"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "--position", "-5"},
         "edit: --position needs a number of milliseconds"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "--position", "1.5"},
         "edit: --position needs a number of milliseconds"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "--position", "2147483648"},
         "edit: --position needs a number of milliseconds"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "--position"},
         "edit: --position needs a number of milliseconds"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "-o", "y.glm"}, "edit takes one output file"},
        {{"edit", "a.glm", "-", "-o", "x.glm", "--bogus"}, "edit: unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runCli(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Only the first line is compared, as more text may follow it. Without a line break find
        // returns npos, and substr then gives the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "glimra-cli: " + c.message);
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliList, printsIndexNameDurationAndGridOfEachPreset)
{
    glimra::model::CPresets presets;
    // Designated initializers have to follow the order in which the members are declared; members
    // left out take their defaults.
    presets.displays.push_back(std::make_unique<CDisplay>(DisplayHeader{.name = "First",
                                                                        .duration = 90500,
                                                                        .reserved1 = 1,
                                                                        .columns = 8,
                                                                        .rows = 8,
                                                                        .cellWidth = 12,
                                                                        .cellHeight = 14,
                                                                        .padding = 1}));
    presets.displays.push_back(std::make_unique<CDisplay>(DisplayHeader{.name = "Caf\xE9",
                                                                        .duration = 3600000,
                                                                        .reserved1 = 1,
                                                                        .columns = 16,
                                                                        .rows = 4,
                                                                        .cellWidth = 12,
                                                                        .cellHeight = 14,
                                                                        .padding = 1}));
    TempFolder dir;
    glimra::model::writeFileSafely(dir.path("two.dat"),
                                   [&](glimra::model::Archive& ar) { presets.serialize(ar); });

    const CliResult r = runCli({"list", dir.arg("two.dat")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Times are cut to whole seconds and have no hours: 90500 ms is 1:30 and 3600000 ms is 60:00.
    // The grid is written as columns x rows, which the 16x4 of the second preset tells apart.
    EXPECT_EQ(r.out, "0\tFirst\t1:30\t8x8\n1\tCafé\t60:00\t16x4\n");
}
