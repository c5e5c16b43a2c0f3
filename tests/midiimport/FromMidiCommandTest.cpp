/*
 * Runs the glimra-cli program as a user would and checks its from-midi command by exit status,
 * standard error and the program file written. SmfBuilder makes the MIDI input, a shell command
 * converts it, and readProgramFile loads the result for comparison. The tests expect status 0 for
 * a conversion, even one with a notice, 1 for a failed one and 2 for wrong usage.
 */
#include "midifile/SmfBuilder.h"
#include "model/ProgramFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using glimra::test::SmfBuilder;

namespace {

// Gives each test an empty folder of its own, named by process id, and removes it afterwards with
// whatever the command left there.
class FromMidiCommand : public testing::Test
{
protected:
    void SetUp() override { std::filesystem::create_directories(m_folder); }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path path(const std::string& name) const { return m_folder / name; }

    std::filesystem::path writeMidi(const std::string& name, const SmfBuilder& smf) const
    {
        // The temporary stream closes at the end of this statement, so the file is complete when
        // its path is returned.
        std::ofstream(path(name), std::ios::binary) << smf.bytes();
        return path(name);
    }

    //! Runs glimra-cli with arguments; returns its exit status and keeps its standard error.
    int run(const std::string& arguments)
    {
        const auto errors = path("stderr.txt");
        // Single quotes keep paths with spaces in one piece for the shell; a path that holds a
        // single quote itself would break the command.
        const std::string command = "'" GLIMRA_CLI "' " + arguments + " 2> '" + errors.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errors);
        stderrText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // An exit status lies between 0 and 255, so -1, for a command that did not exit normally
        // or could not be started, matches no expected value.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Replaced by each run, so check it before the next one.
    std::string stderrText;

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("glimra-from-midi-" + std::to_string(::getpid()));
};

SmfBuilder oneNote(int channel)
{
    SmfBuilder smf(0, 96);
    // Note 60 at velocity 100 at 2 000 ms.
    smf.track().tempo(0, 500000).noteOn(384, channel, 60, 100).end(384);
    return smf;
}

} // namespace

TEST_F(FromMidiCommand, writesTheProgramWithTheMappingGiven)
{
    const auto midi = writeMidi("tune.mid", oneNote(4));
    ASSERT_EQ(run("from-midi '" + midi.string() + "' -o '" + path("a.glm").string() + "'"), 0) << stderrText;
    auto display = glimra::model::readProgramFile(path("a.glm"));
    EXPECT_EQ(display->name, "tune");
    EXPECT_EQ(display->midiFile, midi.string());
    ASSERT_EQ(display->programCount(), 1u);
    EXPECT_EQ(display->program(0).name, "Channel 4");
    // Node 2 is the note's own: the envelope starts with a node at 0 and one 10 ms before the
    // note.
    EXPECT_EQ(display->program(0).envelope(glimra::model::kFlicker).node(2).value, 100); // pitch
    EXPECT_EQ(display->program(0).envelope(glimra::model::kGreen).node(2).value, 255);   // velocity

    // The options stand on both sides of the input path here, so their place must not matter.
    ASSERT_EQ(run("from-midi --velocity flicker '" + midi.string() + "' --pitch contrast -o '" +
                  path("b.glm").string() + "'"),
              0)
        << stderrText;
    display = glimra::model::readProgramFile(path("b.glm"));
    // Velocity 100 as flicker is 1000 / (100 x 19 / 127 + 1) = 62.6, cut to 62. Contrast takes
    // pitch 60 unchanged, and green keeps just its two end nodes because colour is no target.
    EXPECT_EQ(display->program(0).envelope(glimra::model::kFlicker).node(2).value, 62);
    EXPECT_EQ(display->program(0).envelope(glimra::model::kContrast).node(2).value, 60);
    EXPECT_EQ(display->program(0).envelope(glimra::model::kGreen).nodeCount(), 2u);
}

TEST_F(FromMidiCommand, refusesWrongUsageWithStatusTwo)
{
    const auto midi = writeMidi("tune.mid", oneNote(0));
    const std::string out = " -o '" + path("out.glm").string() + "'";
    // In turn: both values on one target by default, both on one target by request, an unknown
    // target, no output and no input.
    for (const std::string& arguments : {
             "from-midi '" + midi.string() + "' --velocity flicker" + out, // pitch is flicker by default
             "from-midi '" + midi.string() + "' --pitch colour --velocity colour" + out,
             "from-midi '" + midi.string() + "' --pitch red" + out,
             "from-midi '" + midi.string() + "'",
             "from-midi" + out,
         }) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        EXPECT_FALSE(stderrText.empty()) << arguments;
        EXPECT_FALSE(std::filesystem::exists(path("out.glm"))) << arguments;
    }
}

TEST_F(FromMidiCommand, aFailedCheckPrintsItsMessagesAndWritesNothing)
{
    SmfBuilder noNotes(0, 96);
    noNotes.track().tempo(0, 500000).event(0, {0xB0, 7, 100}).end(0);
    const auto midi = writeMidi("bad.mid", noNotes);
    // An output file that exists already shows that a failed conversion leaves the old content
    // alone.
    std::ofstream(path("out.glm")) << "kept";
    EXPECT_EQ(run("from-midi '" + midi.string() + "' -o '" + path("out.glm").string() + "'"), 1);
    EXPECT_EQ(stderrText, "Failed to parse MIDI File; no NoteOn events found\n");
    std::ifstream in(path("out.glm"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "kept");

    EXPECT_EQ(run("from-midi '" + path("missing.mid").string() + "' -o '" + path("new.glm").string() + "'"),
              1);
    // The cause alone, without the general messages that would only say the file failed.
    const std::string missing = path("missing.mid").string();
    // The whole text is compared, so a further message after the cause would fail here.
    EXPECT_EQ(stderrText, missing + ": cannot open " + missing + "\n");
    EXPECT_FALSE(std::filesystem::exists(path("new.glm")));
}

TEST_F(FromMidiCommand, reportsMoreThanThirteenChannelsAndGoesOn)
{
    SmfBuilder smf(0, 96);
    auto& track = smf.track().tempo(0, 500000);
    // Fourteen channels, one more than the limit, with their notes all at the same tick.
    for (int c = 0; c < 14; ++c)
        track.noteOn(96, c, 60, 1);
    track.end(96);
    const auto midi = writeMidi("wide.mid", smf);
    // The notice on standard error does not make the command fail: the status is 0 and the file is
    // written.
    ASSERT_EQ(run("from-midi '" + midi.string() + "' -o '" + path("w.glm").string() + "'"), 0);
    EXPECT_EQ(stderrText, "The MIDI File contains note data on more than 13 channels.\n"
                          "Glimra can only display 13 patterns, so the data from the\n"
                          "higher MIDI channels will be combined into one pattern\n");
    EXPECT_EQ(glimra::model::readProgramFile(path("w.glm"))->programCount(), 13u);
}

TEST_F(FromMidiCommand, aFileWithoutATempoChangeIsConvertedAt120BeatsAMinute)
{
    SmfBuilder noTempo(0, 96);
    noTempo.track().noteOn(384, 0, 60, 100).end(384);
    const auto midi = writeMidi("plain.mid", noTempo);
    EXPECT_EQ(run("from-midi '" + midi.string() + "' -o '" + path("plain.glm").string() + "'"), 0)
        << stderrText;
    // Falling back to the default tempo is not worth a message, so standard error stays empty.
    EXPECT_TRUE(stderrText.empty()) << stderrText;
    const auto display = glimra::model::readProgramFile(path("plain.glm"));
    ASSERT_NE(display, nullptr);
    // The note at 2 000 ms (384 ticks at 500 ms a quarter) and 10 s after it.
    EXPECT_EQ(display->duration, 12000);
}
