/*
 * Turns a report, a cause plus a detail string, into the text the user reads. messageFormat() maps
 * the cause to a fixed text, and messageText() puts the detail in the place of "%s". Nothing is
 * kept between calls, so one call does not affect another.
 */
#include "messages/MessageTable.h"

namespace glimra::messages {

namespace {

using report::Cause;

// Every message the sound, import and transport code can give, by cause. A switch without
// a default, so that a cause without a text does not build.
const char* messageFormat(Cause cause)
{
    switch (cause) {
    case Cause::SoundInitFailed:
        return "Failed to initialise sound:\n%s";
    case Cause::SoundStartFailed:
        return "Failed to start WaveOut sound:\n%s";
    case Cause::SoundResumeFailed:
        return "Failed to start sound:\n%s";
    case Cause::OggFolderUnknown:
        return "Failed to open Ogg file %s";
    case Cause::OggCannotOpen:
        return "Failed to open file %s";
    case Cause::OggFormatError:
        return "Ogg format error in %s";
    case Cause::MidiOpenFailed:
        return "Failed to open MIDI file %s";
    case Cause::NoSoundFont:
        // Neighbouring literals join into one text, so the line break comes from the "\n" and not
        // from the source layout.
        return "MIDI music cannot be played because no General MIDI SoundFont was found.\n"
               "Install one with: sudo apt-get install timgm6mb-soundfont";
    case Cause::SoundFontUnusable:
        return "MIDI music cannot be played because the SoundFont %s could not be loaded.\n"
               "Install another with: sudo apt-get install timgm6mb-soundfont";
    case Cause::WaveFileHasNoPlayer:
        return "The program's sound is a wave file, and wave files have no player.";
    case Cause::NoSoundPattern:
        return "The binaural beat follows the program's sound pattern, and the program has none.";
    case Cause::NoOggFile:
        return "The program plays Ogg Vorbis music but names no Ogg file.";
    case Cause::NoMidiFile:
        return "The program plays a MIDI file but names none.";
    // The rate arrives as text in the detail: "44100" gives "... at the Ogg file's rate of 44100
    // Hz."
    case Cause::MidiRateUnsupported:
        return "The MIDI file cannot be rendered at the Ogg file's rate of %s Hz.";
    case Cause::MidiReadFailed:
        return "Failed to parse MIDI File; MIDIFile.dll found data it could not process";
    case Cause::NoTempo:
        return "Failed to parse MIDI File; no Tempo data found";
    case Cause::NoNotes:
        return "Failed to parse MIDI File; no NoteOn events found";
    // The 13 is written into the text twice, so a change to that limit needs an edit here as well.
    case Cause::TooManyChannels:
        return "The MIDI File contains note data on more than 13 channels.\n"
               "Glimra can only display 13 patterns, so the data from the\n"
               "higher MIDI channels will be combined into one pattern";
    case Cause::NoTimer:
        return "Unable to get a timer. Please reduce the number\n"
               "of patterns in the program, or turn off one of\n"
               "the sound options";
    case Cause::MixerUpdateFailed:
        return "Failed to update soundcard Mixer";
    // Here the limit comes from the report's detail: "13" gives "Maximum 13 patterns per program".
    case Cause::EditorTooManyPatterns:
        return "Maximum %s patterns per program";
    case Cause::EditorNoFreeCells:
        return "No cells available for new pattern. Please\nfree some cells from other patterns";
    case Cause::EditorLastPattern:
        return "Program must have at least 1 pattern";
    case Cause::EditorDeleteSoundPattern:
        return "This pattern is the sound controlling pattern.\nSound will be reassigned to the first "
               "pattern.";
    // A question, as is the next text: asking it and acting on the answer is up to the code that
    // shows it.
    case Cause::EditorDeletePattern:
        return "Delete the pattern and all its envelopes?";
    case Cause::EditorClearCells:
        return "Clear all cells from this Pattern?";
    case Cause::EditorDisplayConstrained:
        return "Display size is constrained";
    // The bounds are part of the text and have to match the check that gives this cause.
    case Cause::EditorDurationRange:
        return "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00";
    case Cause::SoundMidiNeedsFewerPatterns:
        return "MIDI can only be enabled if there are\nless than 14 patterns in the program";
    case Cause::SoundNoMidiFileGiven:
        return "Please specify a MIDI file";
    // Asks for an entry, where NoOggFile above states what a program lacks.
    case Cause::SoundNoOggFileGiven:
        return "Please specify an Ogg file";
    case Cause::SoundNoWaveFileGiven:
        return "Please specify a Wave file";
    case Cause::EditorNothingToPaste:
        return "Nothing to paste";
    case Cause::EditorGrainTooLarge:
        return "Granularity too large for selection range";
    case Cause::EditorWalkGrainTooLarge:
        return "Grain size is larger than selected range";
    case Cause::EditorGrainNotInteger:
        return "Please enter an integer between 1 and 60.";
    case Cause::TestTimerProblem:
        return "Timer problem!";
    case Cause::HandOverFailed:
        return "Glimra is running already, but it did not take %s.\n"
               "Open the file from the running Glimra.";
    }
    // Reached when the cause holds a value that matches no case, which a cast can produce; the
    // user's text is then empty.
    return "";
}

} // namespace

std::string messageText(const report::Report& report)
{
    std::string out(messageFormat(report.cause));
    // Plain replacement, not printf: the detail is not read as a format. In "Failed to open file
    // %s" the mark is at 20, and a detail of "50%s.ogg" gives "Failed to open file 50%s.ogg". A
    // second "%s" in a message would stay as it is.
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, report.detail);
    return out;
}

} // namespace glimra::messages
