/*
 * Drives the state behind the sound settings as its dialog would: open it on stored settings,
 * click or choose, then accept. The options are bits: 1 is the binaural beat, 2 Ogg, 4 Wave and 8
 * MIDI. The first three exclude one another, while MIDI can be combined with them. accept() gives
 * the settings back, or asks for a missing file through the prompts and gives nothing.
 * RecordingPrompts keeps what the user would read, so the tests can also check that nothing was
 * shown.
 */
#include "editor/SoundSettingsState.h"

#include "RecordingPrompts.h"

#include <gtest/gtest.h>

using namespace glimra::editor;

namespace {

using Strings = std::vector<std::string>;
using Prompt = RecordingPrompts::Prompt;
using Click = void (SoundSettingsState::*)();

// Compared in full, line break included, so a change to this message's wording fails the test.
const std::string kMidiRefused =
    "MIDI can only be enabled if there are\nless than 14 patterns in the program";

// The names are distinct and not empty; an empty one would end the follow list early.
Strings names(int count)
{
    Strings out;
    for (int i = 0; i < count; ++i)
        out.push_back("P" + std::to_string(i));
    return out;
}

SoundSettings withOptions(std::int32_t options)
{
    SoundSettings s;
    s.options = options;
    return s;
}

} // namespace

TEST(SoundSettingsState, theWaveOutputsExcludeOneAnotherAndMidiNeedsFewerThan14Patterns)
{
    struct Case
    {
        std::int32_t options;
        int patterns;
        Click click;
        std::int32_t after;
        bool refused;
    };
    const Click binaural = &SoundSettingsState::clickBinaural, ogg = &SoundSettingsState::clickOgg,
                wave = &SoundSettingsState::clickWave, midi = &SoundSettingsState::clickMidi;
    // Clicking a ticked output clears it and leaves none ticked. Clicking another one replaces it
    // but keeps bit 8, so 2 | 8 becomes 1 | 8. The pattern limit counts only for turning MIDI on:
    // with 14 patterns 1 | 8 still goes to 1, whereas MIDI on top of 1 is refused and the options
    // stay.
    const Case cases[] = {
        {0, 2, binaural, 1, false}, {1, 2, binaural, 0, false},    {2 | 8, 2, binaural, 1 | 8, false},
        {4, 2, binaural, 1, false}, {1 | 8, 2, ogg, 2 | 8, false}, {2, 2, ogg, 0, false},
        {4, 2, ogg, 2, false},      {1, 2, wave, 4, false},        {2 | 8, 2, wave, 4 | 8, false},
        {4, 2, wave, 0, false},     {1, 13, midi, 1 | 8, false},   {1 | 8, 14, midi, 1, false},
        {1, 14, midi, 1, true},     {0, 20, midi, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << ", " << c.patterns << " patterns");
        // The state shows its messages through this object, so it is made first and read after the
        // click.
        RecordingPrompts prompts;
        SoundSettingsState s(withOptions(c.options), names(c.patterns), c.patterns, prompts);
        (s.*c.click)();
        EXPECT_EQ(s.options(), c.after);
        for (const std::int32_t bit : {1, 2, 4, 8})
            EXPECT_EQ(s.isTicked(bit), (c.after & bit) != 0) << bit;
        const std::vector<Prompt> refusal{{false, EditorPrompts::Icon::Information, kMidiRefused}};
        EXPECT_EQ(prompts.prompts, c.refused ? refusal : std::vector<Prompt>{});
    }
}

TEST(SoundSettingsState, okAsksForTheFirstMissingFileOnlyInMidiOggWaveOrder)
{
    struct Case
    {
        std::int32_t options;
        const char *midi, *ogg, *wave;
        SoundSettingsState::MissingFile missing;
        const char* message;
    };
    using M = SoundSettingsState::MissingFile;
    // Only a ticked output needs its file, and the check ends at the first one missing: 8 | 2
    // without files asks for MIDI alone, and with x.mid given it goes on to Ogg. The binaural beat
    // needs no file.
    const Case cases[] = {
        {8 | 2, "", "", "", M::Midi, "Please specify a MIDI file"},
        {8 | 1, "", "x.ogg", "x.wav", M::Midi, "Please specify a MIDI file"},
        {8 | 2, "x.mid", "", "", M::Ogg, "Please specify an Ogg file"},
        {8 | 4, "x.mid", "", "", M::Wave, "Please specify a Wave file"},
        {2, "", "", "x.wav", M::Ogg, "Please specify an Ogg file"},
        {4, "", "x.ogg", "", M::Wave, "Please specify a Wave file"},
        {1, "", "", "", M::None, nullptr},
        {8 | 2, "x.mid", "x.ogg", "", M::None, nullptr},
        {0, "", "", "", M::None, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options);
        SoundSettings start = withOptions(c.options);
        start.midiFile = c.midi;
        start.oggFile = c.ogg;
        start.waveFile = c.wave;
        RecordingPrompts prompts;
        SoundSettingsState s(start, names(2), 2, prompts);
        // Starts as something other than None, so the accepted cases show that accept() writes
        // None as well.
        auto missing = M::Wave;
        const auto out = s.accept(&missing);
        EXPECT_EQ(missing, c.missing);
        EXPECT_EQ(out.has_value(), c.message == nullptr);
        // The request carries the question icon but goes through inform(), hence the false: there
        // is no answer to give.
        if (c.message != nullptr)
            EXPECT_EQ(prompts.prompts,
                      (std::vector<Prompt>{{false, EditorPrompts::Icon::Question, c.message}}));
        else
            EXPECT_TRUE(prompts.prompts.empty());
    }
}

TEST(SoundSettingsState, theFollowListEndsAtAnEmptyNameOrAfterSixteen)
{
    struct Case
    {
        Strings given;
        Strings listed;
    };
    // The first empty name ends the list even when more follow, so "C" is not listed after it. Of
    // 20 names the first 16 remain, P0 to P15.
    const Case cases[] = {
        {{"A", "B", "C"}, {"A", "B", "C"}},
        {{"A", "", "C"}, {"A"}},
        {{"", "B"}, {}},
        {names(20), names(16)},
    };
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        SoundSettingsState s(withOptions(1), c.given, int(c.given.size()), prompts);
        EXPECT_EQ(s.patternNames(), c.listed);
    }
}

TEST(SoundSettingsState, okGivesTheFollowedPatternOnlyWithTheBinauralBeatOnAndAnEntryChosen)
{
    struct Case
    {
        std::int32_t options;
        std::int32_t storedPattern;
        int chosen; // -2: left as opened
        std::int32_t pattern;
    };
    // A pattern of -1 means that none is followed. The list has entries 0 to 2, so a stored 3
    // selects nothing. Without bit 1 the result is -1 even after an entry was chosen, as in the
    // case with options 2.
    const Case cases[] = {
        {1, 2, -2, 2},
        {1, 2, 4, 4},
        {1, -1, -2, -1},
        {1 | 8, 1, -2, 1},
        // Beyond the names listed: nothing is selected at opening.
        {1, 3, -2, -1},
        {0, 2, -2, -1},
        {2, 2, 1, -1},
        {8, 0, -2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << ", pattern " << c.storedPattern
                                        << ", chosen " << c.chosen);
        SoundSettings start = withOptions(c.options);
        start.pattern = c.storedPattern;
        // The cases with bits 8 and 2 need these names to get past the file check; without them
        // accept() would give nothing.
        start.midiFile = "x.mid";
        start.oggFile = "x.ogg";
        RecordingPrompts prompts;
        // The fourth name is empty: the list holds three entries.
        SoundSettingsState s(start, {"A", "B", "C", "", "E"}, 5, prompts);
        if (c.chosen != -2)
            s.choosePattern(c.chosen);
        const auto out = s.accept();
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->pattern, c.pattern);
    }
}

TEST(SoundSettingsState, theRootListsOpenAtTheStoredRootAndOkReadsThemBack)
{
    struct Case
    {
        std::int32_t octave, note;
        int octaveEntry, noteEntry;
        int chooseOctave, chooseNote; // -1: left as opened
        std::int32_t octaveOut, noteOut;
    };
    // Octaves -2 to 2 are entries 0 to 4, and a note is its own entry: octave 1 opens at entry 3,
    // and choosing entry 0 gives -2. As 0 is a real entry, -1 marks a list left alone.
    const Case cases[] = {
        {0, 0, 2, 0, -1, -1, 0, 0}, {-2, 11, 0, 11, -1, -1, -2, 11}, {2, 5, 4, 5, -1, -1, 2, 5},
        {0, 0, 2, 0, 4, 9, 2, 9},   {1, 3, 3, 3, 0, 0, -2, 0},
    };
    for (const Case& c : cases) {
        SoundSettings start = withOptions(1);
        start.octave = c.octave;
        start.note = c.note;
        RecordingPrompts prompts;
        SoundSettingsState s(start, names(2), 2, prompts);
        EXPECT_EQ(s.octaveEntry(), c.octaveEntry);
        EXPECT_EQ(s.noteEntry(), c.noteEntry);
        if (c.chooseOctave >= 0)
            s.chooseOctave(c.chooseOctave);
        if (c.chooseNote >= 0)
            s.chooseNote(c.chooseNote);
        const auto out = s.accept();
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->octave, c.octaveOut);
        EXPECT_EQ(out->note, c.noteOut);
    }
}
