#include "sound/PortAudioOutput.h"

#include "sound/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMRA_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define GLIMRA_LEAK_CHECKED 1
#endif
#ifdef GLIMRA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

using glimra::sound::AudioSource;
using glimra::sound::PortAudioOutput;
using glimra::sound::RenderResult;
using glimra::sound::StreamParameters;

namespace {

// Silence, for as many buffers as asked; after `buffersUntilComplete` it completes the
// stream, as the music does at the end of its file.
class CountingSilence : public AudioSource
{
public:
    explicit CountingSilence(int buffersUntilComplete = -1) : m_completeAfter(buffersUntilComplete) {}

    RenderResult renderOnAudioThread(std::int16_t* out, std::size_t frames) override
    {
        std::fill(out, out + 2 * frames, std::int16_t{0});
        const int n = calls.fetch_add(1) + 1;
        return m_completeAfter > 0 && n % m_completeAfter == 0 ? RenderResult::Complete
                                                               : RenderResult::Continue;
    }
    std::atomic<int> calls{0};

private:
    int m_completeAfter;
};

// The audio library loads the system's sound plugins as it starts, and some of them keep
// memory they never free; that is theirs, not ours, so the leak check looks away then.
bool initializeLibrary(PortAudioOutput& output)
{
#ifdef GLIMRA_LEAK_CHECKED
    __lsan::ScopedDisabler notOurs;
#endif
    return output.initialize();
}

//! What the process writes to its standard error while `run` runs.
template <class Run> std::string standardErrorOf(Run run)
{
    char name[] = "/tmp/glimra-stderr-XXXXXX";
    const int file = mkstemp(name);
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(file, STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    char buffer[4096];
    lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(file);
    unlink(name);
    return text;
}

bool waitFor(const std::atomic<int>& calls, int atLeast)
{
    for (int i = 0; i < 300 && calls.load() < atLeast; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return calls.load() >= atLeast;
}

} // namespace

TEST(PortAudioOutput, playsOnTheDefaultDeviceOrFailsWithTheLibrarysOwnText)
{
    PortAudioOutput output;
    CountingSilence source;
    EXPECT_FALSE(output.open({44100.0, 2, 512}, source)) << "the library is not up yet";
    EXPECT_EQ(output.errorText(), "PortAudio not initialized");

    ASSERT_TRUE(initializeLibrary(output)) << output.errorText();
    if (!output.open({44100.0, 2, 512}, source)) {
        // A machine without any sound device: the text the user is shown.
        const std::string shown = output.errorText();
        EXPECT_FALSE(output.isOpen());
        EXPECT_FALSE(shown.empty());
        EXPECT_FALSE(output.start());
        GTEST_SKIP() << "no audio device: " << shown;
    }
    // The light is held back by what the open stream reports.
    EXPECT_GT(output.outputLatency(), 0.0);
    ASSERT_TRUE(output.start()) << output.errorText();
    EXPECT_TRUE(waitFor(source.calls, 3));
    EXPECT_TRUE(output.stop());
    EXPECT_GE(output.statistics().callbacks, 3u);
    EXPECT_TRUE(output.close());
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.outputLatency(), 0.0);

    // A stream its source completed starts again once stopped, as music does after a rewind.
    CountingSilence twoBuffers(2);
    ASSERT_TRUE(output.open({44100.0, 2, 512}, twoBuffers)) << output.errorText();
    ASSERT_TRUE(output.start()) << output.errorText();
    EXPECT_TRUE(waitFor(twoBuffers.calls, 2));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(twoBuffers.calls.load(), 2) << "no callback after the source completed";
    EXPECT_TRUE(output.stop()) << output.errorText();
    EXPECT_TRUE(output.start()) << output.errorText();
    EXPECT_TRUE(waitFor(twoBuffers.calls, 4));
    EXPECT_TRUE(output.abort()) << output.errorText();
    output.terminate();
    EXPECT_FALSE(output.isOpen());
}

TEST(PortAudioOutput, asksTheLargerOfItsOwnLatencyAndTheDevicesSteadyOne)
{
    struct Case
    {
        double measuring; // s, the measuring switch; 0 for none
        double device;    // s
        double asked;     // s
    };
    const Case cases[] = {
        {0.0, 0.035, PortAudioOutput::kSuggestedLatency},
        {0.0, 0.250, 0.250},
        {0.040, 0.035, 0.040},
        {0.040, 0.050, 0.050},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PortAudioOutput::suggestedLatency(c.device, c.measuring), c.asked)
            << "measuring " << c.measuring << ", device " << c.device;
}

TEST(PortAudioOutput, theSoundLibrariesBeneathPrintNothingOfTheirOwn)
{
    // Whether or not the machine has sound: what ALSA and JACK would say on a machine without
    // it (devices that cannot be opened, no server to connect to) does not reach the terminal.
    const std::string printed = standardErrorOf([] {
        PortAudioOutput output;
        CountingSilence source;
        if (initializeLibrary(output) && output.open({44100.0, 2, 512}, source))
            output.close();
        output.terminate();
    });
    EXPECT_EQ(printed, "");
}
