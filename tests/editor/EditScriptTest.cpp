/*
 * Runs edit scripts as text against a small in-memory program and compares what is left
 * afterwards: the model, the dialog's settings and fields, the way the script ended and the
 * prompts it printed. Each test is a table of cases. For each case a model comes from program(), a
 * new Session puts the dialog state and the prompts around it, run() carries out the script, and
 * the expectations read the result back through the Session. The tables keep apart actions that
 * work, refusals after which the script goes on, and errors that end it.
 */
#include "editor/EditScript.h"

#include "messages/MessageTable.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace glimra::editor;

namespace {

// A program of patterns named P0, P1, ... on a grid, every envelope running from 100 at 0
// to 200 at the end, pattern i holding the cell (i, 0).
std::unique_ptr<CEdDisplay> program(int patterns, std::int32_t columns = 8, std::int32_t rows = 8,
                                    std::int32_t duration = 120000)
{
    auto model = std::make_unique<CEdDisplay>();
    model->name = "Program";
    model->columns = columns;
    model->rows = rows;
    model->duration = duration;
    // Cell (i, 0) lies inside the grid only while there are no more patterns than columns, so the
    // callers asking for 12 or 14 patterns pass a 16 x 16 grid.
    for (int i = 0; i < patterns; ++i) {
        auto p = std::make_unique<CEdProgram>("P" + std::to_string(i), duration);
        p->pattern.name = p->name;
        p->pattern.addCell(i, 0);
        // Flicker gets the same rising line as the levels, so the value at a time is 100 + 100 *
        // time / duration. Halfway that is 150, which lets a test tell a kept value from an
        // interpolated one.
        for (CEdEnvelope& e : p->envelopes) {
            e.setNode(0, 100);
            e.setNode(duration, 200);
        }
        model->appendPattern(std::move(p));
    }
    return model;
}

// The Edit Program dialog on a model, with the prompts of a script run.
struct Session
{
    explicit Session(std::unique_ptr<CEdDisplay> m, ProgramSettings settings = {})
        : model(std::move(m)), state(*model, std::move(settings), 0, prompts)
    {}
    ScriptResult run(std::string_view script) { return runEditScript(script, state, prompts, random); }

    // Members are constructed in this order, whatever the initialiser list says. The state is
    // built from *model and prompts, so it has to stay below both.
    std::unique_ptr<CEdDisplay> model;
    EditorRandom random; // fresh for every session, as at a start of the program
    ScriptPrompts prompts{glimra::messages::messageText};
    EditProgramState state;
};

// Settings whose sound refers to a pattern by index, the number that has to move when patterns are
// deleted.
ProgramSettings soundFollowing(std::int32_t pattern)
{
    ProgramSettings settings;
    settings.sound.options = 1;
    settings.sound.pattern = pattern;
    return settings;
}

std::vector<std::string> names(const CEdDisplay& model)
{
    // The names come in index order, so comparing them also checks the order of the patterns.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < model.patternCount(); ++i)
        names.push_back(model.pattern(i).name);
    return names;
}

std::vector<std::pair<int, int>> nodes(const CEdEnvelope& envelope)
{
    std::vector<std::pair<int, int>> nodes;
    for (const CEdEnvNode& n : envelope.nodes())
        nodes.emplace_back(n.time, n.value);
    return nodes;
}

} // namespace

// A script here must run to its end without a prompt. Text arrives as UTF-8 and is stored with one
// byte for the accented letter, so C3 A9 becomes E9. Spaces around a name go, those inside it
// stay, and a line may end in LF or CRLF.
TEST(EditScript, eachLineCarriesOutItsActionOnTheDialog)
{
    using Check = std::function<void(const Session&)>;
    const struct Case
    {
        const char* script;
        Check check;
        int patterns = 3;
    } cases[] = {
        {"name   Caf\xC3\xA9  Bleu  ", [](const Session& s) { EXPECT_EQ(s.model->name, "Caf\xE9  Bleu"); }},
        {"name A\r\nname B\r\n", [](const Session& s) { EXPECT_EQ(s.model->name, "B"); }},
        {"name Lights # and more", [](const Session& s) { EXPECT_EQ(s.model->name, "Lights"); }},
        {"columns 10\nrows 5\ncell-width 20\ncell-height 9\npadding 3",
         [](const Session& s) {
             EXPECT_EQ(s.model->columns, 10);
             EXPECT_EQ(s.model->rows, 5);
             EXPECT_EQ(s.model->cellWidth, 20);
             EXPECT_EQ(s.model->cellHeight, 9);
             EXPECT_EQ(s.model->padding, 3);
         }},
        // A typed grid keeps the cells outside it until the program is built back; a step
        // drops them at once.
        {"columns 2", [](const Session& s) { EXPECT_EQ(s.model->totalCells(), 3u); }},
        {"step columns -4\nstep columns -1\nstep columns -3",
         [](const Session& s) {
             // The first step takes 8 columns to 4 and the next two leave it there. The field is
             // read as well, since its text must follow the model after a step.
             EXPECT_EQ(s.model->columns, 4);
             EXPECT_EQ(s.state.fieldText(EditField::Columns), "4");
         }},
        {"step rows +2\nstep cell-width 3\nstep cell-height -1\nstep padding 1",
         [](const Session& s) {
             // Steps count from the defaults: 8 + 2 rows, a cell width of 12 + 3, a cell height of
             // 14 - 1 and a padding of 1 + 1. A leading plus sign is accepted.
             EXPECT_EQ(s.model->rows, 10);
             EXPECT_EQ(s.model->cellWidth, 15);
             EXPECT_EQ(s.model->cellHeight, 13);
             EXPECT_EQ(s.model->padding, 2);
         }},
        {"step duration 5", [](const Session& s) { EXPECT_EQ(s.model->duration, 125000); }},
        {"duration 0:30\nstep duration -1", [](const Session& s) { EXPECT_EQ(s.model->duration, 30000); }},
        {"duration 60:00\nstep duration 1", [](const Session& s) { EXPECT_EQ(s.model->duration, 3600000); }},
        // Shortening fits every envelope: the nodes after the end go, the last one's value
        // ends the envelope.
        {"duration 1:00",
         [](const Session& s) {
             // Cutting 120000 to 60000 keeps 200 at the new end, not the 150 the old line had
             // there. Pattern 2 is read because it is not the current one, which shows that the
             // other patterns are fitted too.
             EXPECT_EQ(nodes(s.model->pattern(2).envelope(kEdContrast)),
                       (std::vector<std::pair<int, int>>{{0, 100}, {60000, 200}}));
         }},
        {"constrain",
         [](const Session& s) {
             // A setting counts as a change of the dialog just as a model field does.
             EXPECT_TRUE(s.state.settings().constrain);
             EXPECT_TRUE(s.state.changed());
         }},
        {"sound options=9 pattern=2 octave=-1 note=+11 midi=Caf\xC3\xA9.mid ogg=a.ogg wave=b.wav",
         [](const Session& s) {
             // All the keys fit on one line and numbers may carry a sign. File names get the same
             // change of encoding as the program's name.
             const SoundSettings& sound = s.state.settings().sound;
             EXPECT_EQ(sound, (SoundSettings{9, 2, -1, 11, "Caf\xE9.mid", "a.ogg", "b.wav"}));
         }},
        {"sound midi=x.mid\nsound midi=\nsound octave=2",
         [](const Session& s) {
             // An empty value clears the file name, and a key that is not given keeps what it had,
             // so only the octave differs from the defaults at the end.
             SoundSettings expected;
             expected.octave = 2;
             EXPECT_EQ(s.state.settings().sound, expected);
             EXPECT_TRUE(s.state.changed());
         }},
        {"sound", [](const Session& s) { EXPECT_FALSE(s.state.changed()); }},
        {"select-pattern 2\npattern-name Wa\xC3\xA9ves\nselect-pattern 0",
         [](const Session& s) {
             // The new name must stay with pattern 2 after the selection has moved to 0.
             EXPECT_EQ(names(*s.model), (std::vector<std::string>{"P0", "P1", "Wa\xE9ves"}));
             EXPECT_EQ(s.state.currentPattern(), 0);
         }},
        {"new-pattern\nselect-pattern 1\ncopy-pattern",
         [](const Session& s) {
             // New and copied patterns go to the end, and the copy becomes the current one. It
             // takes no cells from P1, because a cell belongs to one pattern at a time.
             EXPECT_EQ(names(*s.model), (std::vector<std::string>{"P0", "P1", "P2", "New", "Copy of P1"}));
             EXPECT_EQ(s.state.currentPattern(), 4);
             EXPECT_TRUE(s.model->pattern(4).pattern.cells.empty());
         }},
        {"select-pattern 1\ndelete-pattern",
         [](const Session& s) {
             // Once P1 is gone, P2 moves down to index 1, yet the selection lands on 0.
             EXPECT_EQ(names(*s.model), (std::vector<std::string>{"P0", "P2"}));
             EXPECT_EQ(s.state.currentPattern(), 0);
         }},
        {"select-pattern 2\nmute\nborder\nreverse-flag\nclear-cells",
         [](const Session& s) {
             const CEdProgram& p = s.model->pattern(2);
             EXPECT_EQ(p.mute, 1);
             EXPECT_EQ(p.pattern.border, 1);
             EXPECT_EQ(p.reverse, 1);
             EXPECT_TRUE(p.pattern.cells.empty());
         }},
        // Free cells are taken, the current pattern's own freed, others' left alone, and a
        // position outside the grid does nothing.
        {"cell 5 6\ncell 0 0\ncell 1 0\ncell 8 0\ncell -1 0",
         [](const Session& s) {
             // Pattern 0 starts with (0, 0). It gains (5, 6), loses (0, 0) and cannot take (1, 0)
             // from pattern 1. Columns 8 and -1 lie just outside the grid's 0 to 7.
             EXPECT_EQ(s.model->pattern(0).pattern.cells, (std::vector<CEdCell>{{5, 6}}));
             EXPECT_EQ(s.model->pattern(1).pattern.cells, (std::vector<CEdCell>{{1, 0}}));
         }},
        {"  \n# nothing but comments\n\n   # and spaces\n",
         [](const Session& s) { EXPECT_FALSE(s.state.changed()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Session session(program(c.patterns));
        const ScriptResult result = session.run(c.script);
        // An assertion rather than an expectation: it leaves the whole test at the first script
        // that fails, since a half-run script would make its check meaningless.
        ASSERT_EQ(result.end, ScriptEnd::Ok) << result.error;
        // Also proves that a step at a limit is silent, such as one second down from 0:30 or up
        // from 60:00. The message is evaluated only on failure, so front() is not called on an
        // empty list.
        EXPECT_TRUE(session.prompts.printed().empty()) << session.prompts.printed().front();
        c.check(session);
    }
}

TEST(EditScript, deletingAPatternKeepsTheSoundOnItsPattern)
{
    // With the sound on 4, deleting 2 moves it to 3 so that it still means the same pattern.
    // Deleting 4 itself sends it to 0. A sound on 1 is not touched by deleting 2, and -1 stays -1.
    const struct
    {
        int soundPattern;
        int deleted;
        int after;
    } cases[] = {{4, 2, 3}, {4, 4, 0}, {1, 2, 1}, {-1, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sound " << c.soundPattern << ", deleted " << c.deleted);
        Session session(program(5), soundFollowing(c.soundPattern));
        session.run("select-pattern " + std::to_string(c.deleted) + "\ndelete-pattern");
        // Without this count the last two cases would pass even if nothing had been deleted,
        // because their sound index does not change.
        EXPECT_EQ(session.model->patternCount(), 4u);
        EXPECT_EQ(session.state.settings().sound.pattern, c.after);
        EXPECT_TRUE(session.prompts.printed().empty()); // questions are answered OK silently
    }
}

TEST(EditScript, refusalsArePrintedWithTheirLineAndTheScriptGoesOn)
{
    const std::string duration = "Please enter a duration in the format mm:ss in the range 00:30 to 60:00";
    const std::string noCells =
        "No cells available for new pattern. Please free some cells from other patterns";
    const struct Case
    {
        std::string script;
        // A function instead of a ready model, because a unique_ptr cannot be copied out of the
        // const table and the cases need different grids and cells.
        std::function<std::unique_ptr<CEdDisplay>()> model;
        std::vector<std::string> printed;
        std::function<void(const Session&)> check;
    } cases[] = {
        {"# durations\n\nduration 61:00\nduration 0:29\nduration 60:00\nduration 0:30\nduration\nstep "
         "duration -1",
         [] { return program(1); },
         {"glimra-cli: line 3: " + duration, "glimra-cli: line 4: " + duration,
          "glimra-cli: line 7: " + duration},
         [](const Session& s) { EXPECT_EQ(s.model->duration, 30000); }},
        {"new-pattern\ncopy-pattern",
         [] { return program(14, 16, 16); },
         {"glimra-cli: line 1: Maximum 14 patterns per program",
          "glimra-cli: line 2: Maximum 14 patterns per program"},
         [](const Session& s) { EXPECT_EQ(s.model->patternCount(), 14u); }},
        // While MIDI plays the program holds one pattern fewer.
        {"new-pattern\nsound options=8\nnew-pattern",
         [] { return program(12, 16, 16); },
         {"glimra-cli: line 3: Maximum 13 patterns per program"},
         [](const Session& s) { EXPECT_EQ(s.model->patternCount(), 13u); }},
        {"select-pattern 1\nnew-pattern\ncopy-pattern",
         [] {
             auto m = program(2);
             for (std::int32_t c = 0; c < 8; ++c)
                 for (std::int32_t r = c < 2 ? 1 : 0; r < 8; ++r)
                     m->pattern(1).pattern.addCell(c, r);
             return m;
         },
         {"glimra-cli: line 2: " + noCells, "glimra-cli: line 3: " + noCells},
         [](const Session& s) { EXPECT_EQ(s.model->patternCount(), 2u); }},
        // A cell left outside the grid by a typed shrink still counts: 15 cells in a 4 x 4
        // grid and one outside it fill the program.
        {[] {
             std::string script = "columns 4\nrows 4\n";
             for (int c = 0; c < 4; ++c)
                 for (int r = 0; r < 4; ++r)
                     if ((c > 0 || r > 0) && (c < 3 || r < 3))
                         script += "cell " + std::to_string(c) + " " + std::to_string(r) + "\n";
             return script + "new-pattern";
         }(),
         [] {
             auto m = program(1);
             // Inside the 8 x 8 grid now, outside it once the script has typed 4 x 4. With it the
             // total is 16, equal to 4 x 4, so the pattern is refused although (3, 3) is empty.
             m->pattern(0).pattern.addCell(7, 7);
             return m;
         },
         {"glimra-cli: line 17: " + noCells},
         [](const Session& s) { EXPECT_EQ(s.model->totalCells(), 16u); }},
        // 12 x 14 pixel cells on 8 x 8: the display may shrink but not grow.
        {"constrain\nstep columns 1\nstep columns -4\nstep columns -1\ncell-width 25\ncell-width 24",
         [] { return program(1); },
         {"glimra-cli: line 2: Display size is constrained",
          "glimra-cli: line 5: Display size is constrained"},
         [](const Session& s) {
             // The limit is the width from before the shrink: 8 columns of 12 pixels make 96. At 4
             // columns a cell width of 24 gives 96 again and passes, while 25 gives 100 and is
             // refused.
             EXPECT_EQ(s.model->columns, 4);
             EXPECT_EQ(s.model->cellWidth, 24);
         }},
        {"constrain\ncolumns 9",
         [] { return program(1); },
         {"glimra-cli: line 2: Display size is constrained"},
         [](const Session& s) {
             // A refused value must not linger in the field either, so its text goes back to the
             // model's 8.
             EXPECT_EQ(s.model->columns, 8);
             EXPECT_EQ(s.state.fieldText(EditField::Columns), "8");
         }},
        {"delete-pattern\nclear-cells",
         [] { return program(1); },
         {"glimra-cli: line 1: Program must have at least 1 pattern"},
         [](const Session& s) { EXPECT_TRUE(s.model->pattern(0).pattern.cells.empty()); }},
        // Below 1 is refused without a word.
        {"columns 0\nrows -3\ncell-width 0",
         [] { return program(1); },
         {},
         [](const Session& s) {
             // Nothing is printed, so the proof of the refusal is that the model keeps its columns
             // and is not marked as changed.
             EXPECT_EQ(s.model->columns, 8);
             EXPECT_FALSE(s.state.changed());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Session session(c.model());
        const ScriptResult result = session.run(c.script);
        // A refusal is not an error. The script ends with Ok and later lines still act, as
        // clear-cells does after a refused delete-pattern.
        EXPECT_EQ(result.end, ScriptEnd::Ok) << result.error;
        // Compares the whole list, so a missing, extra or reordered prompt fails the case.
        EXPECT_EQ(session.prompts.printed(), c.printed);
        c.check(session);
    }
}

// These are lines the script runner cannot carry out at all, as opposed to actions the dialog
// refuses. The first such line ends the run with Error.
TEST(EditScript, aLineThatCannotBeCarriedOutEndsTheScriptNamingTheLine)
{
    const struct
    {
        // Some lines fail through what came before them: placing the cursor drops the selection,
        // so a later cut has none. After ok or cancel only blank lines and comments may follow,
        // and even an unknown command is then reported as coming too late.
        std::string script;
        // The text after the program's prefix. A selection dialog left open is reported at the
        // line that opened it, not at the last line.
        std::string error;
    } cases[] = {
        {"frobnicate", "line 1: unknown command 'frobnicate'"},
        {"kind purple", "line 1: kind: 'purple' is no envelope: flicker, contrast, red, green or blue"},
        {"cursor -5", "line 1: cursor: a time cannot be negative"},
        {"select 5000 5000", "line 1: select: the start must come before the end"},
        {"value-step sideways", "line 1: value-step: 'sideways' is neither up nor down"},
        {"copy", "line 1: copy needs a selection"},
        {"select 0 9000\ncursor 100\ncut", "line 3: cut needs a selection"},
        {"more", "line 1: more needs a selection"},
        {"invert", "line 1: 'invert' acts in the Edit selection dialog, which is not open"},
        {"select-all\nmore\nok", "line 3: 'ok' cannot be used while the Edit selection dialog is open"},
        {"select-all\nmore\nnudge forward", "line 3: nudge: 'forward' is none of up, down, left and right"},
        {"select-all\nmore\ninvert\n",
         "line 2: the Edit selection dialog opened here is still open at the end "
         "of the script"},
        {"\n# one\n  \nselect-pattern", "line 4: select-pattern needs a pattern index"},
        {"select-pattern one", "line 1: select-pattern: 'one' is not a whole number"},
        {"select-pattern 3", "line 1: select-pattern: there is no pattern 3"},
        {"select-pattern -1", "line 1: select-pattern: there is no pattern -1"},
        {"select-pattern 1 2", "line 1: select-pattern: unexpected '2'"},
        {"step", "line 1: step needs a field and a number of steps"},
        {"step columns", "line 1: step needs a number of steps"},
        {"step width 1",
         "line 1: step: 'width' is no field: columns, rows, cell-width, cell-height, padding or duration"},
        {"step rows 1.5", "line 1: step: '1.5' is not a whole number"},
        {"step rows 99999999999", "line 1: step: '99999999999' is not a whole number"},
        {"cell 1", "line 1: cell needs a row"},
        {"cell 1 2 3", "line 1: cell: unexpected '3'"},
        {"new-pattern now", "line 1: new-pattern: unexpected 'now'"},
        {"sound colour=1",
         "line 1: sound: unknown key 'colour'; the keys are options, pattern, octave, note, midi, "
         "ogg and wave"},
        {"sound octave=high", "line 1: sound: 'octave=high' needs a whole number"},
        {"sound note=", "line 1: sound: 'note=' needs a whole number"},
        {"sound midi", "line 1: sound: 'midi' is not KEY=VALUE"},
        {"sound pattern=3", "line 1: sound: there is no pattern 3"},
        {"ok\n# done\n\nname x", "line 4: 'name' follows line 1, where the dialog closed"},
        {"cancel\nbogus", "line 2: 'bogus' follows line 1, where the dialog closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Indexes run from 0 to 2, which makes 3 the first pattern that does not exist.
        Session session(program(3));
        const ScriptResult result = session.run(c.script);
        EXPECT_EQ(result.end, ScriptEnd::Error);
        EXPECT_EQ(result.error, "glimra-cli: " + c.error);
    }
}

// An end of the script without ok counts as ok, even for an empty script.
TEST(EditScript, theDialogClosesWithOkUnlessTheScriptCancels)
{
    const struct
    {
        const char* script;
        ScriptEnd end;
        const char* name;
    } cases[] = {
        {"", ScriptEnd::Ok, "Program"},
        {"name Taken", ScriptEnd::Ok, "Taken"},
        {"name Taken\nok\n# after the end\n", ScriptEnd::Ok, "Taken"},
        {"name Dropped\ncancel", ScriptEnd::Cancel, "Program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Session session(program(2));
        EXPECT_EQ(session.run(c.script).end, c.end);
        // After cancel the model must read as it did before the script, so the name is Program
        // again and not Dropped.
        EXPECT_EQ(session.model->name, c.name);
    }
}

TEST(EditScript, envelopeLinesShapeTheShownEnvelopeOfTheCurrentPattern)
{
    using Nodes = std::vector<CEdEnvNode>;
    const struct
    {
        // On flicker, value takes a rate and stores its period, so 6 becomes 1000 / 6 = 166. The
        // ramp's numbers are stored as they are, 167 and 100.
        const char* script;
        int pattern;
        int envelope;
        // In the blue case 0 to 100000 holds 100 rising to 133. Pasted at 200000 it ends at 300000
        // and replaces the 200 there. In the red case cancel undoes the edits, but the nodes that
        // pin the selection's ends, 133 and 166, remain.
        Nodes nodes;
        std::vector<std::string> printed;
    } cases[] = {
        // The example of the command's description on a five-minute program.
        {"select-pattern 1\nkind flicker\ncursor 0\nvalue 6\nselect 240000 300000\nmore\nramp 167 100\ndone",
         1,
         kEdFlicker,
         {{0, 166}, {240000, 167}, {300000, 100}},
         {}},
        {"kind green\ncursor 60000\nvalue 7\nvalue-step up\nvalue-step up",
         0,
         kEdGreen,
         {{0, 100}, {60000, 9}, {300000, 200}},
         {}},
        {"kind blue\nselect 0 100000\ncopy\ncursor 200000\npaste",
         0,
         kEdBlue,
         {{0, 100}, {200000, 100}, {300000, 133}},
         {}},
        {"kind red\nselect 100000 200000\nmore\ninvert\nreverse\nnudge up\ncancel",
         0,
         kEdRed,
         {{0, 100}, {100000, 133}, {200000, 166}, {300000, 200}},
         {}},
        {"kind contrast\nselect 0 3000\nmore\nrandomize 200\nwalk 5\nfractalize x\ndone\nrandomize "
         "2\nmaximize\ndone",
         0,
         kEdContrast,
         {{0, 255}, {3000, 255}, {300000, 200}},
         {"glimra-cli: line 4: Please enter an integer between 1 and 60.",
          "glimra-cli: line 5: Grain size is larger than selected range",
          "glimra-cli: line 6: Please enter an integer between 1 and 60.",
          "glimra-cli: line 7: Please enter an integer between 1 and 60."}},
        {"kind contrast\npaste",
         0,
         kEdContrast,
         {{0, 100}, {300000, 200}},
         {"glimra-cli: line 2: Nothing to paste"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Five minutes, so a third of the way, at 100000, the envelopes read 133.
        Session session(program(3, 8, 8, 300000));
        const ScriptResult result = session.run(c.script);
        EXPECT_EQ(result.end, ScriptEnd::Ok) << result.error;
        EXPECT_EQ(session.model->pattern(static_cast<std::size_t>(c.pattern)).envelope(c.envelope).nodes(),
                  c.nodes);
        EXPECT_EQ(session.prompts.printed(), c.printed);
    }
}
