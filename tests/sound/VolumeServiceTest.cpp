/*
 * Checks the volume values of the wave and MIDI lines: their conversion to and from slider
 * positions, their exchange with a program, and the gain applied to samples. Values run from 0 to
 * 65535 and slider positions from 0 to 100. Opening the service remembers the values it finds, and
 * closing it restores them, so the order of setting and opening matters in these tests.
 */
#include "sound/VolumeService.h"

#include "model/CDisplay.h"

#include <gtest/gtest.h>

using glimra::model::CDisplay;
using glimra::sound::VolumeService;
using Line = VolumeService::Line;

TEST(VolumeService, sliderScaleDropsTheRemainderBothWays)
{
    struct Case
    {
        std::int32_t value;
        int position;
    };
    // value -> slider position
    const Case toSlider[] = {{0, 0}, {655, 0}, {656, 1}, {32767, 49}, {32768, 50}, {65535, 100}};
    for (const Case& c : toSlider)
        EXPECT_EQ(VolumeService::sliderPosition(c.value), c.position) << c.value;
    // slider position -> value
    const Case toValue[] = {{0, 0}, {655, 1}, {32767, 50}, {64879, 99}, {65535, 100}, {0, -5}, {65535, 140}};
    for (const Case& c : toValue)
        EXPECT_EQ(VolumeService::valueForSlider(c.position), c.value) << c.position;
}

TEST(VolumeService, sliderMovesTheLinesValueOnlyOnceTheControlsAreOpen)
{
    VolumeService volume;
    // The call reports success although nothing changes, so its result does not tell whether the
    // volume moved.
    EXPECT_TRUE(volume.setSliderPosition(Line::Wave, 10));
    EXPECT_EQ(volume.value(Line::Wave), 65535) << "not open yet";
    volume.open();
    EXPECT_TRUE(volume.setSliderPosition(Line::Wave, 50));
    EXPECT_TRUE(volume.setSliderPosition(Line::Midi, 25));
    EXPECT_EQ(volume.value(Line::Wave), 32767);
    EXPECT_EQ(volume.value(Line::Midi), 16383);
    EXPECT_EQ(volume.sliderPositionOf(Line::Wave), 49);
}

TEST(VolumeService, aProgramsStoredVolumesApplyExceptMinusOne)
{
    VolumeService volume;
    volume.open();
    volume.setValue(Line::Wave, 40000);
    volume.setValue(Line::Midi, 20000);

    CDisplay none; // both -1
    volume.applyProgramVolumes(none);
    EXPECT_EQ(volume.value(Line::Wave), 40000);
    EXPECT_EQ(volume.value(Line::Midi), 20000);

    CDisplay fromMidi; // what the MIDI conversion stores: wave muted, MIDI at full range
    fromMidi.waveVolume = 0;
    fromMidi.midiVolume = 65535;
    volume.applyProgramVolumes(fromMidi);
    EXPECT_EQ(volume.value(Line::Wave), 0);
    EXPECT_EQ(volume.value(Line::Midi), 65535);
    EXPECT_EQ(volume.waveGain(), 0);
    EXPECT_EQ(volume.midiGain(), VolumeService::kUnityGain);

    CDisplay damaged;
    // Only -1 means "leave the line alone". Other values out of range are clamped, so 900000
    // becomes 65535 and -7 becomes 0.
    damaged.waveVolume = 900000;
    damaged.midiVolume = -7;
    volume.applyProgramVolumes(damaged);
    EXPECT_EQ(volume.value(Line::Wave), 65535);
    EXPECT_EQ(volume.value(Line::Midi), 0);
}

TEST(VolumeService, savingAProgramStoresTheCurrentValues)
{
    VolumeService volume;
    volume.open();
    volume.setSliderPosition(Line::Wave, 50);
    volume.setValue(Line::Midi, 1234);
    CDisplay display;
    volume.storeProgramVolumes(display);
    EXPECT_EQ(display.waveVolume, 32767);
    EXPECT_EQ(display.midiVolume, 1234);
}

TEST(VolumeService, closingPutsBackTheValuesFoundAtOpen)
{
    VolumeService volume;
    // Unlike the slider, setValue takes effect before the service is open. These two values are
    // therefore the ones that open finds and that closing must bring back, whether the slider or a
    // loaded program changed them since.
    volume.setValue(Line::Wave, 50000);
    volume.setValue(Line::Midi, 10000);
    volume.open();
    volume.setSliderPosition(Line::Wave, 3);
    CDisplay loaded;
    loaded.midiVolume = 65535;
    volume.applyProgramVolumes(loaded);
    volume.restoreAndClose();
    EXPECT_EQ(volume.value(Line::Wave), 50000);
    EXPECT_EQ(volume.value(Line::Midi), 10000);
    EXPECT_FALSE(volume.isAvailable());
}

TEST(VolumeService, gainIsExactAtFullScaleAndSilentAtZero)
{
    EXPECT_EQ(VolumeService::scale(-32768, VolumeService::kUnityGain), -32768);
    EXPECT_EQ(VolumeService::scale(32767, VolumeService::kUnityGain), 32767);
    EXPECT_EQ(VolumeService::scale(-1, VolumeService::kUnityGain), -1);
    EXPECT_EQ(VolumeService::scale(32767, 0), 0);
    EXPECT_EQ(VolumeService::scale(-32768, 0), 0);
    VolumeService volume;
    volume.setValue(Line::Wave, 32768);
    // The value 32768 is a hair above half of 65535, and the scaled sample still comes out as
    // exactly 10000.
    EXPECT_EQ(VolumeService::scale(20000, volume.waveGain()), 10000);
}
