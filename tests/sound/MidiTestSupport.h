#pragma once

// A MIDI player's window stand-in, the SoundFont the tests play with, and small helpers
// for MIDI files and rendered audio.

#include "messages/MessageTable.h"
#include "midifile/SmfBuilder.h"
#include "sound/MidiPlayerHost.h"
#include "sound/MidiSynthSource.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glimra::test {

//! Records the player's messages (as the message table words them) and the notices it
//! posts, from whichever thread.
class FakeMidiHost : public sound::MidiPlayerHost
{
public:
    void showMessage(const report::Report& report) override
    {
        messages.push_back(glimra::messages::messageText(report));
    }
    void postMidiNotice(const sound::MidiNotice& notice) override
    {
        std::lock_guard lock(m_mutex);
        m_notices.push_back(notice);
        m_posted.notify_all();
    }

    //! The notices posted so far, oldest first; taking them empties the list.
    std::vector<sound::MidiNotice> takeNotices()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_notices, {});
    }
    //! Waits for the next notice to be posted (the notice thread posts the end of a piece).
    std::optional<sound::MidiNotice> waitForNotice(std::chrono::seconds limit = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        if (!m_posted.wait_for(lock, limit, [this] { return !m_notices.empty(); }))
            return std::nullopt;
        const sound::MidiNotice first = m_notices.front();
        m_notices.erase(m_notices.begin());
        return first;
    }

    std::vector<std::string> messages; // user interface thread only

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::vector<sound::MidiNotice> m_notices;
};

//! The system's General MIDI SoundFont (timgm6mb-soundfont), or empty.
inline std::filesystem::path systemSoundFont()
{
    return sound::MidiSynthSource::findSoundFont(std::filesystem::path());
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

//! Root mean square of one channel of interleaved samples over frames [from, to).
inline double rms(const std::vector<std::int16_t>& samples, int channels, int channel, std::size_t from,
                  std::size_t to)
{
    double sum = 0.0;
    for (std::size_t f = from; f < to; ++f) {
        const double s = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        sum += s * s;
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

} // namespace glimra::test
