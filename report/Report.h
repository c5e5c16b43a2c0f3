#pragma once

#include <string>

namespace glimra::report {

//! Why something the user asked for failed or was given up, as the libraries below the
//! windows report it. The words the user reads are the message table's (app/messages);
//! a library only names the cause and hands over the detail the text is filled with.
enum class Cause
{
    // Sound control; the detail is the audio library's error text.

    //! The audio library or the output stream could not be brought up.
    SoundInitFailed,
    //! The wave output stream did not start.
    SoundStartFailed,
    //! The wave output stream did not resume.
    SoundResumeFailed,

    // Sound control and offline rendering; the detail is the stored Ogg file name.

    //! The stored name resolves to no path.
    OggFolderUnknown,
    //! The Ogg file cannot be opened.
    OggCannotOpen,
    //! The file is not Ogg Vorbis.
    OggFormatError,

    // The MIDI player and offline rendering.

    //! The MIDI file cannot be read or its stream opened; detail: the stored or the
    //! resolved file name.
    MidiOpenFailed,
    //! No General MIDI SoundFont was found; no detail.
    NoSoundFont,
    //! The SoundFont found could not be loaded; detail: its path.
    SoundFontUnusable,

    // Offline rendering, where playback would fail without a message; no detail but for
    // MidiRateUnsupported.

    WaveFileHasNoPlayer,
    NoSoundPattern,
    NoOggFile,
    NoMidiFile,
    //! The synthesizer cannot run at the Ogg file's rate; detail: the rate in Hz, in
    //! decimal digits.
    MidiRateUnsupported,

    // The conversion of a MIDI file into a program; no detail.

    MidiReadFailed,
    //! Kept for its message; no readable file raises it any more, since a file that sets no
    //! tempo plays at 120 beats a minute.
    NoTempo,
    NoNotes,
    TooManyChannels,

    // The transport; no detail.

    NoTimer,

    // The view's volume sliders; no detail.

    MixerUpdateFailed,

    // The program editor's refusals and questions; no detail but for EditorTooManyPatterns.

    //! "New" or "Copy" with the most patterns a program may have; detail: that number.
    EditorTooManyPatterns,
    //! "New" while every cell of the grid belongs to a pattern.
    EditorNoFreeCells,
    //! "Delete" on the only pattern.
    EditorLastPattern,
    //! The question before deleting the pattern the sound follows.
    EditorDeleteSoundPattern,
    //! The question before deleting any other pattern.
    EditorDeletePattern,
    //! The question before freeing all cells of a pattern.
    EditorClearCells,
    //! A display size beyond the one the "Constrain" box holds it to.
    EditorDisplayConstrained,
    //! A duration typed outside 0:30 to 60:00, or not a time.
    EditorDurationRange,
    //! MIDI enabled in a program of 14 patterns.
    SoundMidiNeedsFewerPatterns,
    //! The Sound dialog's OK with a sound enabled and its file left empty.
    SoundNoMidiFileGiven,
    SoundNoOggFileGiven,
    SoundNoWaveFileGiven,
    //! "Paste" with the shown kind's clipboard empty.
    EditorNothingToPaste,
    //! Randomize or fractalize with a grain longer than the selection.
    EditorGrainTooLarge,
    //! A random walk with a grain longer than the selection.
    EditorWalkGrainTooLarge,
    //! A grain that is not a whole number of seconds from 1 to 60.
    EditorGrainNotInteger,
    //! The flicker test window got no periodic timer.
    TestTimerProblem,

    // The desktop program's start.

    //! Another copy runs, and it did not take the file this copy was asked to open in time;
    //! detail: the file's path.
    HandOverFailed,
};

//! One report: its cause and the text its message is filled with (empty where the cause
//! takes none). Bytes as the library has them: file names are a program's stored bytes.
struct Report
{
    Cause cause = Cause::SoundInitFailed;
    std::string detail;
};

} // namespace glimra::report
