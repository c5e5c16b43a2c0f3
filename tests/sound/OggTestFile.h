#pragma once

// Real Ogg Vorbis files made on the spot with libvorbisenc, for the sound tests and
// benchmarks.

#include <cstddef>
#include <filesystem>
#include <functional>

namespace glimra::test {

//! A sample value, -1 to 1, of one channel at one frame.
using SampleAt = std::function<float(std::size_t frame, int channel)>;

//! Encodes `frames` frames of `channels` channels at `rate` Hz into an Ogg Vorbis file.
void writeOggFile(const std::filesystem::path& path, int channels, long rate, std::size_t frames,
                  const SampleAt& sample, float quality = 0.4f);

//! A sine of `hz` Hz at `amplitude` (0 to 1) at `rate` Hz.
float sine(double hz, double amplitude, std::size_t frame, long rate);

//! A fresh empty folder under the system's temporary folder, removed with the object.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace glimra::test
