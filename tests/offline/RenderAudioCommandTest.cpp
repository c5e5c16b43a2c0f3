/*
 * Runs the command-line program as a child process and checks what it leaves behind: exit status,
 * standard error and the header of the WAV file. A test writes a program file into the fixture's
 * folder, hands its quoted path to run, then decodes out.wav with readWavHeader. Exit status 0
 * stands for success, 1 for a sound source that cannot be opened and 2 for wrong usage. Sample
 * values are not compared, only format, rate and sizes.
 */
#include "model/ProgramFile.h"
#include "sound/OggTestFile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>

using namespace glimra;
using glimra::test::TempFolder;

namespace {

struct WavHeader
{
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint32_t dataBytes = 0;
    std::uintmax_t fileBytes = 0;
};

// Builds the number from its highest byte down, since WAV stores the lowest first: 44 AC 00 00
// gives 0xAC44, or 44100. Without the cast to unsigned char, a byte such as AC could be
// sign-extended and set all the upper bits.
std::uint32_t le(const std::string& bytes, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

WavHeader readWavHeader(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Filled to the full 44 bytes beforehand, so a short file fails the tag checks instead of
    // making le read past the end.
    std::string bytes(44, '\0');
    in.read(bytes.data(), 44);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    WavHeader h;
    h.format = static_cast<std::uint16_t>(le(bytes, 20, 2));
    h.channels = static_cast<std::uint16_t>(le(bytes, 22, 2));
    h.rate = le(bytes, 24, 4);
    h.bits = static_cast<std::uint16_t>(le(bytes, 34, 2));
    h.dataBytes = le(bytes, 40, 4);
    // The RIFF size leaves out its own tag and size field, 8 bytes of the 44, hence 36 plus the
    // data.
    EXPECT_EQ(le(bytes, 4, 4), 36 + h.dataBytes);
    h.fileBytes = std::filesystem::file_size(path);
    return h;
}

class RenderAudioCommand : public testing::Test
{
protected:
    //! Runs glimra-cli with arguments; returns its exit status and keeps its standard error.
    int run(const std::string& arguments)
    {
        const auto errors = folder / "stderr.txt";
        // The arguments go in unquoted so that the shell splits them; callers quote the paths. The
        // redirection empties stderr.txt at each run, so stderrText holds the last run only.
        const std::string command = "'" GLIMRA_CLI "' " + arguments + " 2> '" + errors.string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(errors);
        stderrText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // std::system returns a wait status, not an exit code; an abnormal end becomes -1, which
        // no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    //! A program file of one pattern flickering at 66 ms, lasting durationMs.
    std::string programFile(std::int32_t options, std::int32_t durationMs, const std::string& ogg = "")
    {
        model::CDisplay display;
        display.duration = durationMs;
        auto pattern = std::make_unique<model::CProgram>("Pattern", durationMs);
        pattern->envelope(model::kFlicker).addNode(0, 66);
        display.appendProgram(std::move(pattern));
        display.soundOptions = options;
        display.soundPattern = 0;
        display.oggFile = ogg;
        // The name is fixed, so a second call in one test overwrites the first program.
        const auto path = folder / "program.glm";
        model::writeProgramFile(display, path);
        return quoted(path.string());
    }

    std::string out() const { return quoted((folder / "out.wav").string()); }

    // Appended piece by piece: GCC 12 at -O3 wrongly reports overlapping copies in a chain of
    // operator+ that starts from a one-character literal.
    static std::string quoted(const std::string& text)
    {
        // Nothing is escaped, so text must hold no single quote.
        std::string out(1, '\'');
        out.append(text).append(1, '\'');
        return out;
    }

    TempFolder folder;
    std::string stderrText;
};

} // namespace

TEST_F(RenderAudioCommand, writesSixteenBitStereoForTheProgramsDurationOrTheSecondsGiven)
{
    const std::string program = programFile(model::kSoundBinaural, 3000);
    ASSERT_EQ(run("render-audio " + program + " -o " + out()), 0) << stderrText;
    WavHeader h = readWavHeader(folder / "out.wav");
    EXPECT_EQ(h.format, 1);
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.rate, 44100u);
    EXPECT_EQ(h.bits, 16);
    // 3 s of 44100 frames, each of two 16-bit samples (4 bytes): 529200 bytes.
    EXPECT_EQ(h.dataBytes, 3u * 44100 * 4);
    EXPECT_EQ(h.fileBytes, 44u + h.dataBytes);

    // The option overrides the program's 3000 ms: 1.5 s is 66150 frames. Below, zero seconds is
    // accepted and gives a header without data.
    ASSERT_EQ(run("render-audio --seconds 1.5 " + program + " -o " + out()), 0) << stderrText;
    EXPECT_EQ(readWavHeader(folder / "out.wav").dataBytes, 66150u * 4);
    ASSERT_EQ(run("render-audio " + program + " -o " + out() + " --seconds 0"), 0) << stderrText;
    EXPECT_EQ(readWavHeader(folder / "out.wav").dataBytes, 0u);
}

TEST_F(RenderAudioCommand, anOggProgramIsWrittenAtTheFilesRate)
{
    const auto ogg = folder / "music.ogg";
    test::writeOggFile(ogg, 1, 32000, 16000,
                       [](std::size_t f, int) { return test::sine(440, 0.5, f, 32000); });
    ASSERT_EQ(run("render-audio " + programFile(model::kSoundOgg, 30000, ogg.string()) + " -o " + out() +
                  " --seconds 2"),
              0)
        << stderrText;
    const WavHeader h = readWavHeader(folder / "out.wav");
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.rate, 32000u);
    // 2 s at 32000 frames a second, not the program's 30 s and not at 44100.
    EXPECT_EQ(h.dataBytes, 64000u * 4);
}

TEST_F(RenderAudioCommand, aSourceThatCannotBePreparedFailsWithPlaybacksMessageAndNoFile)
{
    EXPECT_EQ(
        run("render-audio " + programFile(model::kSoundOgg, 30000, "/no/such/music.ogg") + " -o " + out()),
        1);
    EXPECT_EQ(stderrText, "Failed to open file /no/such/music.ogg\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}

TEST_F(RenderAudioCommand, wrongUsageExitsWithStatusTwo)
{
    const std::string program = programFile(model::kSoundBinaural, 3000);
    // In order: no output, no program, a missing, negative and non-numeric length, an unknown
    // option, two programs, and a length whose data (17.64 trillion bytes) exceeds the 32-bit size
    // field.
    for (const std::string& arguments :
         {"render-audio " + program, "render-audio -o " + out(),
          "render-audio " + program + " -o " + out() + " --seconds",
          "render-audio " + program + " -o " + out() + " --seconds -1",
          "render-audio " + program + " -o " + out() + " --seconds many",
          "render-audio " + program + " -o " + out() + " --loud",
          "render-audio " + program + " " + program + " -o " + out(),
          "render-audio " + program + " -o " + out() + " --seconds 100000000"}) {
        EXPECT_EQ(run(arguments), 2) << arguments;
        EXPECT_NE(stderrText.find("usage:"), std::string::npos) << arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
}
