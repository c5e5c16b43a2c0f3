/*
 * Checks the wording of the program's messages. A report pairs a cause with a detail text, and
 * messageText turns the pair into the words to show. One test walks a table of causes with the
 * same awkward detail; the other tries a detail that looks like a format, an empty one and
 * numbers. Both compare whole strings, so a changed space or line break in a message fails here,
 * and the expected text has to change with it.
 */
#include "messages/MessageTable.h"

#include <gtest/gtest.h>
#include <string>

using glimra::messages::messageText;
using glimra::report::Cause;
using glimra::report::Report;

// Every cause with a detail given: a message with "%s" takes the detail there, byte for byte,
// and one without leaves it out.
TEST(MessageTable, everyCauseGivesItsExactTextWithTheDetailFilledIn)
{
    // These bytes would show up a conversion or a formatting call: 0xE9 followed by a letter is
    // not valid UTF-8, and the quotes and %d must come through as they stand. The literal is split
    // after \xe9 because a hex escape takes in every hex digit that follows it, so the d of "dia"
    // would become part of the number.
    const std::string detail = "/m\xe9"
                               "dia/Caf\xe9"
                               " \"%d\".ogg"; // Windows-1252 bytes
    struct Case
    {
        Cause cause;
        // The whole message expected, with the detail already joined in where the text has a place
        // for it.
        std::string text;
    };
    // Rows whose text lacks the detail still get it in their report, which shows that a message
    // with no place for it drops it and does not append it. MidiRateUnsupported has words on both
    // sides of the place, so the text after it is checked too.
    const Case cases[] = {
        {Cause::SoundInitFailed, "Failed to initialise sound:\n" + detail},
        {Cause::SoundStartFailed, "Failed to start WaveOut sound:\n" + detail},
        {Cause::SoundResumeFailed, "Failed to start sound:\n" + detail},
        {Cause::OggFolderUnknown, "Failed to open Ogg file " + detail},
        {Cause::OggCannotOpen, "Failed to open file " + detail},
        {Cause::OggFormatError, "Ogg format error in " + detail},
        {Cause::MidiOpenFailed, "Failed to open MIDI file " + detail},
        {Cause::NoSoundFont, "MIDI music cannot be played because no General MIDI SoundFont was found.\n"
                             "Install one with: sudo apt-get install timgm6mb-soundfont"},
        {Cause::SoundFontUnusable, "MIDI music cannot be played because the SoundFont " + detail +
                                       " could not be loaded.\n"
                                       "Install another with: sudo apt-get install timgm6mb-soundfont"},
        {Cause::WaveFileHasNoPlayer, "The program's sound is a wave file, and wave files have no player."},
        {Cause::NoSoundPattern,
         "The binaural beat follows the program's sound pattern, and the program has none."},
        {Cause::NoOggFile, "The program plays Ogg Vorbis music but names no Ogg file."},
        {Cause::NoMidiFile, "The program plays a MIDI file but names none."},
        {Cause::MidiRateUnsupported,
         "The MIDI file cannot be rendered at the Ogg file's rate of " + detail + " Hz."},
        {Cause::MidiReadFailed, "Failed to parse MIDI File; MIDIFile.dll found data it could not process"},
        {Cause::NoTempo, "Failed to parse MIDI File; no Tempo data found"},
        {Cause::NoNotes, "Failed to parse MIDI File; no NoteOn events found"},
        {Cause::TooManyChannels, "The MIDI File contains note data on more than 13 channels.\n"
                                 "Glimra can only display 13 patterns, so the data from the\n"
                                 "higher MIDI channels will be combined into one pattern"},
        {Cause::NoTimer, "Unable to get a timer. Please reduce the number\n"
                         "of patterns in the program, or turn off one of\n"
                         "the sound options"},
        {Cause::MixerUpdateFailed, "Failed to update soundcard Mixer"},
        {Cause::EditorNoFreeCells,
         "No cells available for new pattern. Please\nfree some cells from other patterns"},
        {Cause::EditorLastPattern, "Program must have at least 1 pattern"},
        {Cause::EditorDeleteSoundPattern,
         "This pattern is the sound controlling pattern.\nSound will be reassigned to the first pattern."},
        {Cause::EditorDeletePattern, "Delete the pattern and all its envelopes?"},
        {Cause::EditorClearCells, "Clear all cells from this Pattern?"},
        {Cause::EditorDisplayConstrained, "Display size is constrained"},
        {Cause::EditorDurationRange,
         "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00"},
        {Cause::SoundMidiNeedsFewerPatterns,
         "MIDI can only be enabled if there are\nless than 14 patterns in the program"},
        {Cause::SoundNoMidiFileGiven, "Please specify a MIDI file"},
        {Cause::SoundNoOggFileGiven, "Please specify an Ogg file"},
        {Cause::SoundNoWaveFileGiven, "Please specify a Wave file"},
        {Cause::EditorNothingToPaste, "Nothing to paste"},
        {Cause::EditorGrainTooLarge, "Granularity too large for selection range"},
        {Cause::EditorWalkGrainTooLarge, "Grain size is larger than selected range"},
        {Cause::EditorGrainNotInteger, "Please enter an integer between 1 and 60."},
        {Cause::TestTimerProblem, "Timer problem!"},
        {Cause::HandOverFailed, "Glimra is running already, but it did not take " + detail +
                                    ".\nOpen the file from the running Glimra."},
    };
    // The cause is cast to int so that a failure can print which row it was. EXPECT lets the loop
    // go on after a mismatch, so one run shows every wrong text.
    for (const Case& c : cases)
        EXPECT_EQ(messageText(Report{c.cause, detail}), c.text) << static_cast<int>(c.cause);
}

// The detail is put in once, as it stands: a "%s" inside it is text, and an empty detail
// leaves the words around the place.
TEST(MessageTable, theDetailIsInsertedOnceAndNeverReadAsAFormat)
{
    // The text put in is not searched again: both %s of the detail are still there in the result.
    EXPECT_EQ(messageText({Cause::OggCannotOpen, "a%sb%s"}), "Failed to open file a%sb%s");
    // The line break before the place stays at the end of the message; nothing is trimmed.
    EXPECT_EQ(messageText({Cause::SoundInitFailed, ""}), "Failed to initialise sound:\n");
    // A number reaches the message as text, here in the middle of the sentence.
    EXPECT_EQ(messageText({Cause::EditorTooManyPatterns, "13"}), "Maximum 13 patterns per program");
    EXPECT_EQ(messageText({Cause::MidiRateUnsupported, "192000"}),
              "The MIDI file cannot be rendered at the Ogg file's rate of 192000 Hz.");
}
