/*
 * Runs the tool's edit command on a small program and a script, and checks the exit code, the
 * messages and the program that comes out. EditFiles puts both inputs into a folder of its own and
 * starts the tool; the result is then read back through the dump command as JSON or compared byte
 * for byte with the input. The input comes from programBytes, which has to give the same bytes at
 * each call, because it also supplies the expected result of an edit that changes nothing.
 */
#include "ToolsTestSupport.h"
#include "model/ProgramFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using glimra::model::CDisplay;
using glimra::model::CPattern;
using glimra::model::CProgram;
using glimra::test::CliResult;
using glimra::test::runCli;
using glimra::test::TempFolder;

namespace {

// Three patterns A, B and C of two minutes, pattern i holding cell (i, 0); the binaural beat
// follows B.
std::string programBytes()
{
    CDisplay d;
    d.name = "Waves";
    d.duration = 120000;
    d.soundOptions = 1;
    d.soundPattern = 1;
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('A' + i));
        auto p = std::make_unique<CProgram>(name, d.duration);
        p->pattern = std::make_unique<CPattern>(name);
        p->pattern->addCell(i, 0);
        // The five envelopes get three different values, so that a later check can tell which node
        // survived: after a cut to 60000, a 200 at the end comes from the old end node, while a
        // 150 would be the middle one.
        for (int k = 0; k < 5; ++k) {
            p->envelope(k).addNode(0, 100);
            p->envelope(k).addNode(60000, 150);
            p->envelope(k).addNode(120000, 200);
        }
        d.appendProgram(std::move(p));
    }
    return glimra::model::programBytes(d);
}

// A folder holding in.glm and script.txt.
struct EditFiles
{
    explicit EditFiles(const std::string& script)
    {
        dir.write("in.glm", programBytes());
        dir.write("script.txt", script);
    }
    CliResult edit(const QStringList& more = {}) const
    {
        return runCli(
            QStringList{"edit", dir.arg("in.glm"), dir.arg("script.txt"), "-o", dir.arg("out.glm")} + more);
    }
    bool written() const { return std::filesystem::exists(dir.path("out.glm")); }

    TempFolder dir;
};

// Reads a program back through dump. The check is an EXPECT because an ASSERT cannot stand in a
// function that returns a value; output that is not JSON gives an empty object, on which the
// caller's checks then fail.
QJsonObject dumped(const TempFolder& dir, const std::string& name)
{
    const CliResult dump = runCli({"dump", dir.arg(name)});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(dump.out)).object();
}

} // namespace

// The indices in the script count from 0 and shift as patterns go: 1 is B, which gets the new
// name, cell and border; deleting 0 removes A, so B and C become 0 and 1, and the new pattern
// lands at 2.
TEST(CliEdit, aScriptEditsTheProgramAsTheDialogWouldAndDumpShowsTheResult)
{
    const EditFiles files("# Rename, shorten and regroup\n"
                          "name Caf\xC3\xA9 Bleu\n"
                          "duration 1:00\n"
                          "select-pattern 1\n"
                          "pattern-name Waves\n"
                          "cell 4 4\n"
                          "border\n"
                          "select-pattern 0\n"
                          "delete-pattern\n"
                          "sound octave=-1 note=9 midi=song.mid\n"
                          "new-pattern\n"
                          "ok\n");
    const CliResult r = files.edit();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");

    const QJsonObject d = dumped(files.dir, "out.glm");
    EXPECT_EQ(d["name"].toString(), QStringLiteral("Café Bleu"));
    EXPECT_EQ(d["duration"].toInt(), 60000);
    // The sound line names the octave, the note and the MIDI file only, so the option set in the
    // input has to remain.
    EXPECT_EQ(d["soundOptions"].toInt(), 1);
    EXPECT_EQ(d["soundPattern"].toInt(), 0); // B moved up to 0
    EXPECT_EQ(d["rootOctave"].toInt(), -1);
    EXPECT_EQ(d["rootNote"].toInt(), 9);
    EXPECT_EQ(d["midiFile"].toString(), QStringLiteral("song.mid"));
    const QJsonArray patterns = d["patterns"].toArray();
    ASSERT_EQ(patterns.size(), 3);
    const QJsonObject waves = patterns[0].toObject();
    EXPECT_EQ(waves["name"].toString(), QStringLiteral("Waves"));
    EXPECT_EQ(waves["duration"].toInt(), 60000);
    const QJsonObject cells = waves["pattern"].toObject();
    EXPECT_EQ(cells["name"].toString(), QStringLiteral("B")); // the list's name only
    EXPECT_EQ(cells["border"].toInt(), 1);
    EXPECT_EQ(cells["cells"], QJsonDocument::fromJson("[[1, 0], [4, 4]]").array());
    // The node at 1:00 takes the value of the end node that the shortening dropped.
    EXPECT_EQ(waves["envelopes"][4]["nodes"], QJsonDocument::fromJson("[[0, 100], [60000, 200]]").array());
    EXPECT_EQ(patterns[1]["name"].toString(), QStringLiteral("C"));
    EXPECT_EQ(patterns[2]["name"].toString(), QStringLiteral("New"));
    // A new pattern spans the shortened duration, so its end node lies at 60000 and not at the
    // 120000 of the input.
    EXPECT_EQ(patterns[2]["envelopes"][0]["nodes"],
              QJsonDocument::fromJson("[[0, 500], [60000, 500]]").array());
}

TEST(CliEdit, refusalsArePrintedAndALineThatCannotBeCarriedOutWritesNothing)
{
    const std::string duration =
        "glimra-cli: line 1: Please enter a duration in the format mm:ss in the range 00:30 to 60:00\n";
    const struct
    {
        std::string script;
        int exitCode;
        std::string err;
        bool unchanged; // OUT holds the program as it was read
    } cases[] = {
        {"duration 61:00\nname Other\nok\n", 0, duration, false},
        {"name Other\nselect-pattern 2\ndelete-pattern\ncancel\n", 0, "", true},
        {"", 0, "", true},
        {"duration 0:29\n\nbogus 1\n", 2, duration + "glimra-cli: line 3: unknown command 'bogus'\n", false},
        {"name Other\nok\nok", 2, "glimra-cli: line 3: 'ok' follows line 2, where the dialog closed\n",
         false},
        {"select-pattern 3", 2, "glimra-cli: line 1: select-pattern: there is no pattern 3\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A new folder for each case keeps an out.glm of an earlier case from being taken for this
        // one's.
        const EditFiles files(c.script);
        const CliResult r = files.edit();
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(files.written(), c.exitCode == 0);
        if (c.exitCode == 0) {
            // The flag is checked both ways: a cancelled or empty script must give back the very
            // bytes, and an accepted change must not.
            EXPECT_EQ(files.dir.read("out.glm") == programBytes(), c.unchanged);
        }
    }
}

TEST(CliEdit, filesThatCannotBeReadOrWrittenExitWithOne)
{
    const EditFiles files("name Other\n");
    // The messages hold absolute paths although the arguments are relative, so the expected text
    // needs the folder with its symbolic links resolved.
    const std::string folder = std::filesystem::canonical(files.dir.path(".")).string();
    const struct
    {
        QStringList args;
        std::string err;
    } cases[] = {
        {{"edit", "missing.glm", "script.txt", "-o", "out.glm"}, folder + "/missing.glm was not found.\n"},
        {{"edit", "in.glm", "missing.txt", "-o", "out.glm"}, folder + "/missing.txt was not found.\n"},
        {{"edit", "in.glm", "script.txt", "-o", "none/out.glm"}, folder + "/none/out.glm was not found.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runCli(c.args, files.dir.folder());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(files.written());
    }
}

TEST(CliEdit, theScriptMayComeOnStandardInputAndThePositionIsTaken)
{
    TempFolder dir;
    dir.write("in.glm", programBytes());
    // Both runs must give the same result, with and without a position. The script has no ok line,
    // and its changes are kept all the same.
    for (const QStringList& more : {QStringList{}, QStringList{"--position", "83456"}}) {
        SCOPED_TRACE(more.join(' ').toStdString());
        const CliResult r =
            runCli(QStringList{"edit", dir.arg("in.glm"), "-", "-o", dir.arg("out.glm")} + more, QString(),
                   "name Piped\nselect-pattern 2\nmute\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const QJsonObject d = dumped(dir, "out.glm");
        EXPECT_EQ(d["name"].toString(), QStringLiteral("Piped"));
        EXPECT_EQ(d["patterns"][2]["mute"].toInt(), 1);
    }
}
