#pragma once

#include "model/FileAccess.h"
#include "offline/RenderSink.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace glimra::offline {

//! Writes rendered audio to a 16-bit PCM WAV file as it comes, as every file of the program is
//! written (model::ReplacingFile): into a new file beside the target, which takes the target's
//! place when finish() succeeds. The sizes in the header are filled in by finish(); whatever
//! the path held survives any failure. Single-threaded.
class WavFileWriter final : public RenderSink
{
public:
    //! The most sample bytes one WAV file can hold: its sizes are 32-bit.
    static constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

    WavFileWriter() = default;
    //! Removes the new file unless finish() succeeded.
    ~WavFileWriter() override;
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    //! Starts the file that will replace `path`, for `channels` channels at `sampleRate` Hz.
    //! False with error() saying why.
    bool open(const std::filesystem::path& path, std::uint32_t sampleRate, int channels);
    //! Appends interleaved frames. False when the disk refuses them or the file would grow
    //! past kMaxDataBytes.
    bool write(const std::int16_t* samples, std::size_t frames) override;
    //! Fills in the header's sizes, closes the file and puts it in the path's place.
    bool finish();

    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& what);
    void discard();

    std::unique_ptr<model::ReplacingFile> m_file;
    std::filesystem::path m_path;
    std::uint32_t m_sampleRate = 0;
    int m_channels = 0;
    std::uint64_t m_dataBytes = 0;
    std::vector<unsigned char> m_bytes; // little-endian staging of one write
    std::string m_error;
};

} // namespace glimra::offline
