#pragma once

#include "sound/AudioOutput.h"
#include "sound/HeardLag.h"

#include <atomic>
#include <cstdint>

struct PaStreamCallbackTimeInfo;

namespace glimra::sound {

//! The wave output stream on the default output device of PortAudio v19.
class PortAudioOutput : public AudioOutput
{
public:
    //! Latency asked of the device for every stream, in seconds, unless its own figure for
    //! steady playback is larger. On a two-core machine with every core busy (load 8 to 9)
    //! the device's own figure (about 35 ms through the PulseAudio plug-in) and 100 ms both
    //! ran dry every few seconds, even with the callbacks at real-time priority; 250 ms did
    //! not. The stream's start is not delayed by it (the light follows the measured start),
    //! but a stop that lets the stream play out waits up to this long.
    static constexpr double kSuggestedLatency = 0.250;

    //! What the callbacks of this output's streams have seen since it was made; any thread.
    struct Statistics
    {
        std::uint64_t callbacks = 0;
        //! Frames handed to the device by the callbacks: over a long play, the device's clock.
        std::uint64_t frames = 0;
        //! Callbacks told that the device ran out of sound before them: a gap was heard.
        std::uint64_t underflows = 0;
        //! The same in the first two callbacks after a start, when the device's buffer was
        //! still empty: no gap in any sound.
        std::uint64_t startUnderflows = 0;
        //! Seconds from a callback to the device playing its first frame, as the library
        //! timed it: the smallest and largest seen; both 0 before the first callback.
        double minCallbackLatency = 0.0;
        double maxCallbackLatency = 0.0;
        //! Seconds from the return of the last start() to its first frame leaving the
        //! device; 0 before.
        double startLatency = 0.0;
        //! Seconds by which the sound of the last start is heard later than its first callback
        //! foretold (see HeardLag).
        double lag = 0.0;
    };

    //! Switches for measuring the sound: glimra's command-line options, or a benchmark's.
    struct Measuring
    {
        //! Latency asked of the device in place of kSuggestedLatency (s); 0 keeps it.
        double latency = 0.0;
        //! Whether each stream prints its statistics to standard error as it closes.
        bool printStatistics = false;
    };
    //! The switches of every output made after this call; the program sets them once, as it
    //! starts and before any output exists. UI thread.
    static void setMeasuring(const Measuring& measuring);

    //! `name` (a static text, borrowed) labels the statistics printed at close when the
    //! measuring switches ask for them.
    explicit PortAudioOutput(const char* name = "wave");
    //! Closes a stream left open and releases the library if this object brought it up.
    ~PortAudioOutput() override;
    PortAudioOutput(const PortAudioOutput&) = delete;
    PortAudioOutput& operator=(const PortAudioOutput&) = delete;

    //! Brings the library up, with the sound libraries beneath it kept from printing to the
    //! terminal (see AudioLibraryChatter). UI thread.
    bool initialize() override;
    void terminate() override;
    //! Opens the stream on the default output device with the latency chosen by
    //! suggestedLatency(). UI thread.
    bool open(const StreamParameters& params, AudioSource& source) override;
    bool isOpen() const override { return m_stream != nullptr; }
    bool start() override;
    bool stop() override;
    bool abort() override;
    bool close() override;
    std::string errorText() const override { return m_error; }
    //! Seconds from the return of the last start() to the first frame of that start leaving
    //! the device, found from the first callback, which start() waits for: the time the
    //! library gives that callback's buffer to reach the device, less the time since. Then,
    //! as the stream plays, that figure plus the lag the callbacks have measured since (see
    //! HeardLag). Before the first start of an open stream, the library's reported output
    //! latency. UI thread.
    double outputLatency() const override;

    //! The latency (s) asked for a device whose figure for steady playback is
    //! `deviceHighLatency` (s): kSuggestedLatency, or `measuring` (s) when above 0, or the
    //! device's, whichever is larger.
    static double suggestedLatency(double deviceHighLatency, double measuring = 0.0);

    //! The output latency the library reports for the open stream (s): how far ahead of the
    //! device the callbacks may run. 0 without an open stream. UI thread.
    double reportedLatency() const;

    //! Counts since this output was made. Any thread.
    Statistics statistics() const;

private:
    bool check(int paError);
    static int streamCallback(const void* input, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* time, unsigned long flags, void* user);

    const char* m_name;
    Measuring m_measuring;
    void* m_stream = nullptr; // PaStream
    AudioSource* m_source = nullptr;
    bool m_initialized = false;
    std::string m_error;

    // The first callback after a start stores when it ran and how far its buffer was from
    // the device, then sets m_firstSeen (release); start() waits for it.
    std::atomic<bool> m_firstSeen{true};
    std::atomic<std::int64_t> m_firstCallbackNs{0}; // CLOCK_MONOTONIC
    std::atomic<double> m_firstDacDelay{0.0};       // s
    std::int64_t m_startNs = 0;                     // CLOCK_MONOTONIC at the last start()
    double m_startLatency = -1.0;                   // s; below 0 before the first start

    // Written by the audio thread only; relaxed, as readers take a snapshot.
    std::atomic<std::uint64_t> m_callbacks{0};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_underflows{0};
    std::atomic<std::uint64_t> m_startUnderflows{0};
    std::atomic<std::uint32_t> m_callbacksSinceStart{0};
    std::atomic<std::int64_t> m_minLatencyUs{0};
    std::atomic<std::int64_t> m_maxLatencyUs{0};
    std::atomic<std::int64_t> m_lastStartLatencyUs{0};
    double m_rate = 0.0; // frames a second of the open stream
    HeardLag m_lag;
};

} // namespace glimra::sound
