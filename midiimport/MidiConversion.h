#pragma once

#include "MidiConversionUi.h"
#include "MidiReadRecord.h"
#include "model/CDisplay.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace glimra::midiimport {

//! At most this many patterns come from a MIDI file: the fourteenth place of a program is
//! the MIDI music's.
inline constexpr int kMaxMidiPatterns = 13;

//! The MIDI volume a generated program stores: the whole range of the volume service's MIDI
//! control, so that loading the program sets the MIDI music to full volume.
inline constexpr std::int32_t kMidiVolumeRange = 65535;

//! Makes a new program from the MIDI file at path: opens the progress window, reads the file
//! into record, checks it, asks for the mapping and builds one pattern per MIDI channel that
//! has notes. Returns the new display, or null after the failure messages; either way
//! record's lists are empty and the progress window closed at the end. Installing the new
//! program is the caller's. Runs on the caller's thread (the user interface thread).
std::unique_ptr<model::CDisplay> convertMidiFile(const std::filesystem::path& path, MidiReadRecord& record,
                                                 MidiConversionUi& ui);

//! The same after the read: record holds what a read left (read ok included) and midiPath
//! names the file, for the program's name and its MIDI music. Starts at progress 25 with the
//! progress window taken as open.
std::unique_ptr<model::CDisplay>
convertMidiRecord(MidiReadRecord& record, const std::filesystem::path& midiPath, MidiConversionUi& ui);

//! A generated program's name: the file's name without its folder and without its last four
//! characters (".mid"), in the archive's Windows-1252 encoding.
std::string programNameFromMidiPath(const std::filesystem::path& path);

} // namespace glimra::midiimport
