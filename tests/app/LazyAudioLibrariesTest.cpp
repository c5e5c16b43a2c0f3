// The desktop program's stand-ins for FluidSynth and PortAudio: the libraries stay out of the
// program's start and come in, working, at their first use. This test program links the
// stand-ins and neither library.

#include <filesystem>
#include <fluidsynth.h>
#include <fstream>
#include <gtest/gtest.h>
#include <portaudio.h>
#include <string>
#include <vector>

namespace {

// Searches the process's own memory map, which Linux keeps in /proc, so a library counts as loaded
// once its file name occurs in a mapped line. The match is a substring, so "libportaudio" also
// fits a name with a version suffix.
bool loaded(const std::string& library)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// Gives the first path that exists, in the order listed, or an empty string, which makes the test
// skip its playing part.
std::string generalMidiSoundFont()
{
    for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
                             "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (std::filesystem::exists(path))
            return path;
    return {};
}

} // namespace

TEST(LazyAudioLibraries, loadEachLibraryAtItsFirstUseAndForwardToIt)
{
    // These two checks have to precede every library call below, because the first call to a
    // library maps it.
    EXPECT_FALSE(loaded("libportaudio"));
    EXPECT_FALSE(loaded("libfluidsynth"));

    // Only PortAudio may arrive here; FluidSynth must still be absent afterwards.
    EXPECT_STREQ(Pa_GetErrorText(paNoError), "Success");
    EXPECT_TRUE(loaded("libportaudio"));
    EXPECT_FALSE(loaded("libfluidsynth"));

    // A null function turns off FluidSynth's logging for that level.
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(loaded("libfluidsynth"));
    EXPECT_EQ(fluid_settings_setnum(settings, "synth.sample-rate", 44100.0), FLUID_OK);
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(synth, nullptr);

    // A note played through the stand-ins sounds.
    const std::string soundFont = generalMidiSoundFont();
    if (!soundFont.empty()) {
        ASSERT_TRUE(fluid_is_soundfont(soundFont.c_str()));
        ASSERT_NE(fluid_synth_sfload(synth, soundFont.c_str(), 1), FLUID_FAILED);
        EXPECT_EQ(fluid_synth_program_change(synth, 0, 0), FLUID_OK);
        EXPECT_EQ(fluid_synth_noteon(synth, 0, 60, 110), FLUID_OK);
        std::vector<float> left(4096), right(4096);
        // At 44100 samples a second, 4096 frames are about 93 ms of sound.
        EXPECT_EQ(fluid_synth_write_float(synth, 4096, left.data(), 0, 1, right.data(), 0, 1), FLUID_OK);
        float loudest = 0;
        for (float sample : left)
            loudest = std::max(loudest, std::abs(sample));
        EXPECT_GT(loudest, 0.001f);
        EXPECT_GT(fluid_synth_get_active_voice_count(synth), 0);
        EXPECT_EQ(fluid_synth_all_sounds_off(synth, -1), FLUID_OK);
    }
    // The synth goes first because it was built on these settings.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
