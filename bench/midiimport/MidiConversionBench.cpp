// A program from a large MIDI file, the way from-midi makes it: a format 1 file of 16 tracks
// (a tempo track and 15 note tracks over 13 channels, two channels played by two tracks each)
// with 200 000 notes, each a note on and a note off, read from the disk, converted with the
// default mapping and written as a program file.
#include "midiimport/MidiConversion.h"
#include "model/ProgramFile.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace glimra::midiimport;

namespace {

constexpr int kNoteTracks = 15;
constexpr int kNotes = 200000;
constexpr int kDivision = 480;
constexpr std::uint32_t kStep = 120; // ticks from one note to the next in a track

void putVarLength(std::string& out, std::uint32_t v)
{
    char groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<char>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1)
        out.push_back(static_cast<char>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void putChunk(std::string& out, const std::string& body)
{
    out += "MTrk";
    put32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
}

std::string largeMidiFile()
{
    std::string file = "MThd";
    put32(file, 6);
    file += std::string("\x00\x01\x00\x10", 4);
    file.push_back(static_cast<char>(kDivision >> 8));
    file.push_back(static_cast<char>(kDivision & 0xFF));

    constexpr int kNotesPerTrack = (kNotes + kNoteTracks - 1) / kNoteTracks;
    // The tempo track: a change every 16 quarters, between 100 and 160 beats per minute.
    std::string tempo;
    const std::uint32_t length = kNotesPerTrack * kStep;
    for (std::uint32_t tick = 0, i = 0; tick < length; tick += 16 * kDivision, ++i) {
        putVarLength(tempo, i == 0 ? 0 : 16 * kDivision);
        const std::uint32_t us = 60000000 / (100 + (i * 7) % 61);
        tempo += "\xFF\x51\x03";
        tempo.push_back(static_cast<char>(us >> 16));
        tempo.push_back(static_cast<char>(us >> 8));
        tempo.push_back(static_cast<char>(us));
    }
    tempo += std::string("\x00\xFF\x2F\x00", 4);
    putChunk(file, tempo);

    int written = 0;
    for (int t = 0; t < kNoteTracks; ++t) {
        const int channel = t % 13;
        std::string body;
        // Each track starts a little later than the one before, so that the two tracks of a
        // shared channel interleave.
        std::uint32_t pending = static_cast<std::uint32_t>(t) * 7;
        for (int n = 0; n < kNotesPerTrack && written < kNotes; ++n, ++written) {
            const int pitch = 24 + (n * 5 + t * 3) % 84;
            const int velocity = 1 + (n * 11 + t) % 127;
            putVarLength(body, pending);
            body.push_back(static_cast<char>(0x90 | channel));
            body.push_back(static_cast<char>(pitch));
            body.push_back(static_cast<char>(velocity));
            putVarLength(body, kStep / 2); // running status: the note's end as velocity 0
            body.push_back(static_cast<char>(pitch));
            body.push_back(0);
            pending = kStep / 2;
        }
        body += std::string("\x00\xFF\x2F\x00", 4);
        putChunk(file, body);
    }
    return file;
}

void BM_FromMidi(benchmark::State& state)
{
    const auto folder = std::filesystem::temp_directory_path();
    const auto midiPath = folder / "glimra-bench-large.mid";
    const auto programPath = folder / "glimra-bench-from-midi.glm";
    std::ofstream(midiPath, std::ios::binary) << largeMidiFile();

    MidiReadRecord record;
    MidiConversionUi ui;
    std::size_t nodes = 0;
    for (auto _ : state) {
        const auto display = convertMidiFile(midiPath, record, ui);
        if (!display) {
            state.SkipWithError("the conversion failed");
            break;
        }
        glimra::model::writeProgramFile(*display, programPath);
        nodes = 0;
        for (const auto& program : display->programs)
            for (const auto& e : program->envelopes)
                nodes += e.nodeCount();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["glm_MB"] = static_cast<double>(std::filesystem::file_size(programPath)) / 1e6;
    std::filesystem::remove(midiPath);
    std::filesystem::remove(programPath);
}
BENCHMARK(BM_FromMidi)->Unit(benchmark::kMillisecond)->UseRealTime();

//! The same without writing the program file, which is flushed to the disk.
void BM_FromMidiWithoutWriting(benchmark::State& state)
{
    const auto midiPath = std::filesystem::temp_directory_path() / "glimra-bench-large-nowrite.mid";
    std::ofstream(midiPath, std::ios::binary) << largeMidiFile();
    MidiReadRecord record;
    MidiConversionUi ui;
    for (auto _ : state)
        benchmark::DoNotOptimize(convertMidiFile(midiPath, record, ui));
    std::filesystem::remove(midiPath);
}
BENCHMARK(BM_FromMidiWithoutWriting)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
