/*
 * Streams 16-bit samples into a WAV file whose length is not known beforehand. open() writes a
 * header with zero sizes, write() appends samples and counts their bytes, and finish() goes back
 * to write the header with the real sizes before committing the file. An open m_file marks a file
 * in progress: a failure while writing or finishing drops it, and later calls are refused until
 * open() succeeds again.
 */
#include "offline/WavFileWriter.h"

#include "model/Archive.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace glimra::offline {

namespace {

void put16(unsigned char* at, std::uint16_t v)
{
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// The 44-byte header of a PCM WAV file holding dataBytes bytes of samples.
std::array<unsigned char, 44> header(std::uint32_t sampleRate, int channels, std::uint32_t dataBytes)
{
    std::array<unsigned char, 44> h{};
    unsigned char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // The RIFF size counts what follows its own field: 36 header bytes and the samples.
    // kMaxDataBytes keeps the sum within 32 bits.
    put32(p + 4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put32(p + 16, 16);
    put16(p + 20, 1); // PCM
    put16(p + 22, static_cast<std::uint16_t>(channels));
    put32(p + 24, sampleRate);
    // Bytes per second, then bytes per frame: 176 400 and 4 for 44 100 Hz stereo.
    put32(p + 28, sampleRate * static_cast<std::uint32_t>(channels) * 2);
    put16(p + 32, static_cast<std::uint16_t>(channels * 2));
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, dataBytes);
    return h;
}

} // namespace

WavFileWriter::~WavFileWriter()
{
    discard();
}

// Returns false so that a caller can record the reason and give up in one statement.
bool WavFileWriter::fail(const std::string& what)
{
    m_error = what;
    return false;
}

void WavFileWriter::discard()
{
    m_file.reset();
}

bool WavFileWriter::open(const std::filesystem::path& path, std::uint32_t sampleRate, int channels)
{
    discard();
    m_path = path;
    m_sampleRate = sampleRate;
    m_channels = channels;
    m_dataBytes = 0;
    try {
        m_file = std::make_unique<model::ReplacingFile>(path);
    } catch (const model::FileError& e) {
        return fail("cannot create " + path.string() + ": " + std::strerror(e.code()));
    }
    // The header is written again with the sizes at the end.
    const auto h = header(sampleRate, channels, 0);
    if (std::fwrite(h.data(), 1, h.size(), m_file->stream()) != h.size()) {
        // Taken before discard(), whose file operations may change errno.
        const std::string why = std::strerror(errno);
        discard();
        return fail("cannot write " + path.string() + ": " + why);
    }
    return true;
}

bool WavFileWriter::write(const std::int16_t* samples, std::size_t frames)
{
    if (!m_file)
        return fail("no file is open");
    const std::size_t count = frames * static_cast<std::size_t>(m_channels);
    // Tested before anything is written, so the count always fits the header. At 44 100 Hz stereo
    // the limit comes after about 6 hours 45 minutes.
    if (m_dataBytes + 2 * count > kMaxDataBytes) {
        discard();
        return fail(m_path.string() + " would grow past the 4 GiB a WAV file can hold");
    }
    const void* bytes = samples;
    // WAV samples are little-endian; where the machine is too, the caller's buffer is written
    // directly.
    if constexpr (std::endian::native != std::endian::little) {
        m_bytes.resize(2 * count);
        for (std::size_t i = 0; i < count; ++i)
            put16(m_bytes.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
        bytes = m_bytes.data();
    }
    if (std::fwrite(bytes, 2, count, m_file->stream()) != count) {
        const std::string why = std::strerror(errno);
        discard();
        return fail("cannot write " + m_path.string() + ": " + why);
    }
    m_dataBytes += 2 * count;
    return true;
}

bool WavFileWriter::finish()
{
    if (!m_file)
        return fail("no file is open");
    // The new header has the same 44 bytes as the first, so it overwrites that one and leaves the
    // samples alone.
    const auto h = header(m_sampleRate, m_channels, static_cast<std::uint32_t>(m_dataBytes));
    std::FILE* file = m_file->stream();
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file) != h.size()) {
        const std::string why = std::strerror(errno);
        discard();
        return fail("cannot write " + m_path.string() + ": " + why);
    }
    try {
        m_file->commit();
    } catch (const model::FileError& e) {
        discard();
        return fail("cannot write " + m_path.string() + ": " + std::strerror(e.code()));
    }
    // A second finish() or a late write() now fails instead of touching the committed file.
    m_file.reset();
    return true;
}

} // namespace glimra::offline
