// Light and sound together through the real program: a binaural tone and a MIDI file played
// by the view's own outputs into the PulseAudio null sink of scripts/audio-e2e.sh, on the X
// display of the run (an Xvfb), while the machine is kept busy by scripts/av-sync-bench.sh.
//
// Two figures:
// - the offset between a flicker flip and the matching sound: a pattern whose on phases begin
//   at 400 + 600k ms of program time, and a MIDI file with a claves hit at each of those
//   times. The flip is seen on the X server through its DAMAGE extension (and the pixel read
//   back), the hit in the sink's monitor recording; both are put on CLOCK_MONOTONIC (see
//   SinkRecording and FlipWatch for how). Measured over short plays and each minute of the
//   long play, beside each stream's lag (how far its device has drifted from the clock).
// - gaps in the sound over a long continuous play: the underflows the PortAudio callbacks are
//   told of, and the stretches where the recorded binaural tone falls silent.
//
// usage: glimra_bench_av_sync [--seconds N] [--cycles N] [--unheld]
//   --seconds: length of the continuous play (default 600), --cycles: short plays for the
//   offset (default 12), --unheld: the light is not held back by the sound's latency (the
//   outputs keep it to themselves), for comparison. Prints one line per figure; exit status 0
//   when it could measure.

#include "dialogs/Dialogs.h"
#include "model/CDisplay.h"
#include "model/CPattern.h"
#include "model/CProgram.h"
#include "model/InstallFolder.h"
#include "playback/FlickerEngine.h"
#include "playback/Renderer.h"
#include "shell/CMainFrame.h"
#include "sound/PortAudioOutput.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

extern char** environ;

using namespace glimra;

namespace {

constexpr int kRate = 44100;
constexpr std::int32_t kPeriod = 600;              // ms, the pattern's flicker period
constexpr std::int32_t kFirstOn = 2 * kPeriod / 3; // the first on phase follows the off phase
constexpr int kClaves = 75;                        // General MIDI percussion key
constexpr std::int32_t kRed = 200, kGreen = 100, kBlue = 50, kContrast = 128;

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

class SilentBoxes final : public app::MessageBoxes
{
public:
    void warning(QWidget*, const QString& text) override { shown << text; }
    void information(QWidget*, const QString& text) override { shown << text; }
    QStringList shown;
};

//! A format 0 MIDI file at 1 ms a tick: a claves hit (50 ms) at kFirstOn + k * kPeriod for
//! every k up to lengthMs.
void writeMidiFile(const std::string& path, std::int32_t lengthMs)
{
    std::vector<unsigned char> track;
    const auto delta = [&](std::uint32_t v) {
        unsigned char bytes[5];
        int n = 0;
        bytes[n++] = v & 0x7F;
        while ((v >>= 7) != 0)
            bytes[n++] = static_cast<unsigned char>((v & 0x7F) | 0x80);
        while (n > 0)
            track.push_back(bytes[--n]);
    };
    // Tempo 500 000 us a quarter note with 500 ticks a quarter note: 1 ms a tick.
    delta(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    std::int32_t now = 0;
    for (std::int32_t t = kFirstOn; t < lengthMs; t += kPeriod) {
        delta(static_cast<std::uint32_t>(t - now));
        track.insert(track.end(), {0x99, kClaves, 127});
        delta(50);
        track.insert(track.end(), {0x89, kClaves, 0});
        now = t + 50;
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    const auto size = static_cast<std::uint32_t>(track.size());
    const unsigned char trackHeader[] = {'M',
                                         'T',
                                         'r',
                                         'k',
                                         static_cast<unsigned char>(size >> 24),
                                         static_cast<unsigned char>(size >> 16),
                                         static_cast<unsigned char>(size >> 8),
                                         static_cast<unsigned char>(size)};
    out.write(reinterpret_cast<const char*>(trackHeader), sizeof trackHeader);
    out.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
}

//! One pattern over the whole 8 x 8 grid flickering at kPeriod, with the binaural tone
//! following it and the MIDI file beside it.
std::unique_ptr<model::CDisplay> benchDisplay(const std::string& midiPath, std::int32_t lengthMs)
{
    auto display = std::make_unique<model::CDisplay>();
    display->duration = lengthMs;
    auto program = std::make_unique<model::CProgram>("Flip", lengthMs);
    program->pattern = std::make_unique<model::CPattern>();
    for (std::int32_t c = 0; c < display->columns; ++c)
        for (std::int32_t r = 0; r < display->rows; ++r)
            program->pattern->addCell(c, r);
    const std::int32_t values[model::kEnvelopeCount] = {kPeriod, kRed, kGreen, kBlue, kContrast};
    for (int e = 0; e < model::kEnvelopeCount; ++e) {
        program->envelope(e).addNode(0, values[e]);
        program->envelope(e).addNode(lengthMs, values[e]);
    }
    display->appendProgram(std::move(program));
    display->soundOptions = model::kSoundBinaural | model::kSoundMidi;
    display->soundPattern = 0;
    display->midiFile = midiPath;
    return display;
}

//! The sink's monitor recorded by parec, each read stamped on CLOCK_MONOTONIC. A frame's time
//! is taken from the reads around it: the earliest that each read's last frame could have
//! been played, t_read - (frames so far) / rate, minimised over the reads within two seconds.
//! Scheduling delays of the reader only ever make a read late, so the minimum keeps the
//! promptest; the figure lies at most one of the monitor's fragments (5 ms asked) from the
//! time the null sink played the frame.
class SinkRecording
{
public:
    SinkRecording()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        char* args[] = {const_cast<char*>("parec"),
                        const_cast<char*>("--device=glimra_null.monitor"),
                        const_cast<char*>("--format=s16le"),
                        const_cast<char*>("--rate=44100"),
                        const_cast<char*>("--channels=2"),
                        const_cast<char*>("--raw"),
                        const_cast<char*>("--latency-msec=5"),
                        nullptr};
        const int failed = posix_spawnp(&m_pid, "parec", &actions, nullptr, args, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (failed != 0) {
            close(fds[0]);
            m_pid = 0;
            return;
        }
        m_fd = fds[0];
        m_samples.reserve(static_cast<std::size_t>(kRate) * 2 * 60 * 12);
        m_thread = std::thread([this] { readLoop(); });
    }
    ~SinkRecording() { stop(); }

    void stop()
    {
        if (m_pid == 0)
            return;
        kill(m_pid, SIGINT);
        m_thread.join();
        waitpid(m_pid, nullptr, 0);
        close(m_fd);
        m_pid = 0;
    }
    bool started() const { return m_pid != 0; }

    //! Frames recorded so far.
    std::size_t frames() const
    {
        std::lock_guard lock(m_lock);
        return m_samples.size() / 2;
    }
    //! Left, right of frame i; after stop().
    std::int16_t left(std::size_t i) const { return m_samples[2 * i]; }
    std::int16_t right(std::size_t i) const { return m_samples[2 * i + 1]; }
    //! CLOCK_MONOTONIC ms at which frame i was played; after stop().
    double timeOf(std::size_t frame) const
    {
        double best = 1e300;
        const double span = 2.0 * kRate;
        for (const Mark& m : m_marks) {
            if (std::abs(static_cast<double>(m.frames) - static_cast<double>(frame)) > span)
                continue;
            best = std::min(best, m.ms - 1e3 * static_cast<double>(m.frames) / kRate);
        }
        return best + 1e3 * static_cast<double>(frame) / kRate;
    }
    //! The frame played at CLOCK_MONOTONIC ms; after stop().
    std::size_t frameAt(double ms) const
    {
        // One pass with a guess, a second with the clock found near it.
        double guess = 0.0;
        for (int pass = 0; pass < 2; ++pass) {
            const double t0 = timeOf(static_cast<std::size_t>(std::max(0.0, guess)));
            guess = std::max(0.0, guess + (ms - t0) * kRate / 1e3);
        }
        return static_cast<std::size_t>(guess);
    }

private:
    struct Mark
    {
        double ms;
        std::size_t frames;
    };

    void readLoop()
    {
        std::vector<std::int16_t> buffer(4096);
        std::size_t pendingBytes = 0;
        unsigned char partial[4];
        for (;;) {
            const ssize_t n = read(m_fd, buffer.data(), buffer.size() * 2);
            const double at = monotonicMs();
            if (n <= 0)
                return;
            std::lock_guard lock(m_lock);
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
            std::size_t i = 0;
            for (; i < static_cast<std::size_t>(n); ++i) {
                partial[pendingBytes++] = bytes[i];
                if (pendingBytes == 4) {
                    std::int16_t l, r;
                    std::memcpy(&l, partial, 2);
                    std::memcpy(&r, partial + 2, 2);
                    m_samples.push_back(l);
                    m_samples.push_back(r);
                    pendingBytes = 0;
                }
            }
            m_marks.push_back({at, m_samples.size() / 2});
        }
    }

    pid_t m_pid = 0;
    int m_fd = -1;
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<std::int16_t> m_samples;
    std::vector<Mark> m_marks;
};

//! Watches the top-level window through X DAMAGE and reads back one pixel of the pattern after
//! each drawing, on a connection and thread of its own. Each change of the pixel's colour is
//! kept with the X server's timestamp of the drawing (its ms clock is CLOCK_MONOTONIC on
//! Linux) and the time it reached this thread.
class FlipWatch
{
public:
    struct Change
    {
        double serverMs;  // CLOCK_MONOTONIC ms, truncated to whole ms by the server
        double arrivedMs; // CLOCK_MONOTONIC ms at which this thread learnt of it
        std::uint32_t rgb;
    };

    FlipWatch(xcb_window_t window, int x, int y) : m_window(window), m_x(x), m_y(y)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            return;
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1),
                                            nullptr));
        m_damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, m_damage, m_window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        m_ok = true;
        m_thread = std::thread([this] { loop(); });
    }
    ~FlipWatch()
    {
        m_quit.store(true);
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }
    bool ok() const { return m_ok; }

    std::vector<Change> changes() const
    {
        std::lock_guard lock(m_lock);
        return m_changes;
    }

private:
    void loop()
    {
        std::uint32_t last = 0xFFFFFFFF;
        while (!m_quit.load()) {
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, 50);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const double arrived = monotonicMs();
                if ((event->response_type & 0x7F) == m_damageNotify) {
                    const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    const std::uint32_t stamp = notify->timestamp;
                    xcb_damage_subtract(m_connection, m_damage, XCB_NONE, XCB_NONE);
                    const std::uint32_t rgb = pixel();
                    if (rgb != last) {
                        last = rgb;
                        // The server's 32-bit ms clock, unwrapped near this thread's clock.
                        const double wrap = 4294967296.0;
                        double server = static_cast<double>(stamp);
                        server += wrap * std::floor((arrived - server + wrap / 2) / wrap);
                        std::lock_guard lock(m_lock);
                        m_changes.push_back({server, arrived, rgb});
                    }
                }
                free(event);
            }
        }
    }

    std::uint32_t pixel()
    {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window, static_cast<std::int16_t>(m_x),
                          static_cast<std::int16_t>(m_y), 1, 1, 0xFFFFFFFF),
            nullptr);
        if (reply == nullptr)
            return 0;
        std::uint32_t value = 0;
        if (xcb_get_image_data_length(reply) >= 4)
            std::memcpy(&value, xcb_get_image_data(reply), 4);
        free(reply);
        return value & 0xFFFFFF;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window;
    int m_x;
    int m_y;
    std::uint8_t m_damageNotify = 0;
    xcb_damage_damage_t m_damage = 0;
    bool m_ok = false;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<Change> m_changes;
};

//! One of the bench's PortAudio outputs handed to the view, which owns what it is given. With
//! tellsLatency false it keeps the stream's latency to itself, so that the light is not held
//! back: how light and sound met before the transport took the latency into account.
class SharedOutput final : public sound::AudioOutput
{
public:
    SharedOutput(sound::PortAudioOutput& output, bool tellsLatency) : m_output(output), m_tells(tellsLatency)
    {}
    bool initialize() override { return m_output.initialize(); }
    void terminate() override { m_output.terminate(); }
    bool open(const sound::StreamParameters& params, sound::AudioSource& source) override
    {
        return m_output.open(params, source);
    }
    bool isOpen() const override { return m_output.isOpen(); }
    bool start() override { return m_output.start(); }
    bool stop() override { return m_output.stop(); }
    bool abort() override { return m_output.abort(); }
    bool close() override { return m_output.close(); }
    std::string errorText() const override { return m_output.errorText(); }
    double outputLatency() const override { return m_tells ? m_output.outputLatency() : 0.0; }

private:
    sound::PortAudioOutput& m_output;
    bool m_tells;
};

//! The flicker engine's flips to the on phase, stamped on CLOCK_MONOTONIC as the timer thread
//! makes them: what the display path (repaint tick, paint, flush, X server) starts from.
class EngineFlips final : public playback::FlickerObserver
{
public:
    EngineFlips() { m_times.reserve(1 << 16); }
    void phaseShown(const model::CProgram&, bool on) override
    {
        if (!on)
            return;
        const double at = monotonicMs();
        std::lock_guard lock(m_lock);
        m_times.push_back(at);
    }
    void patternEnded(const model::CProgram&) override {}
    std::vector<double> times() const
    {
        std::lock_guard lock(m_lock);
        return m_times;
    }

private:
    mutable std::mutex m_lock;
    std::vector<double> m_times;
};

void runEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

//! The claves' onsets in the recording between two frames: the second difference of the left
//! channel takes away the low binaural tone and keeps the hit's high sound; an onset is the
//! first frame above a fifth of the loudest hit after at least 100 ms below that level.
std::vector<std::size_t> onsets(const SinkRecording& rec, std::size_t from, std::size_t to)
{
    std::vector<double> d;
    d.reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
        if (i < 2) {
            d.push_back(0.0);
            continue;
        }
        const double x = rec.left(i) + rec.right(i);
        const double x1 = rec.left(i - 1) + rec.right(i - 1);
        const double x2 = rec.left(i - 2) + rec.right(i - 2);
        d.push_back(std::abs(x - 2 * x1 + x2));
    }
    double peak = 0.0;
    for (const double v : d)
        peak = std::max(peak, v);
    std::vector<std::size_t> out;
    const double level = peak / 5;
    std::size_t quietSince = 0;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (d[i] >= level) {
            if (i - quietSince >= static_cast<std::size_t>(kRate / 10))
                out.push_back(from + i);
            quietSince = i + 1;
        }
    }
    return out;
}

struct Summary
{
    std::vector<double> values;
    void print(const char* what) const
    {
        if (values.empty()) {
            std::printf("%s: none measured\n", what);
            return;
        }
        const auto [least, most] = std::minmax_element(values.begin(), values.end());
        std::printf("%s: median %+.1f ms, min %+.1f ms, max %+.1f ms over %zu\n", what, median(), *least,
                    *most, values.size());
    }
    //! The middle value; 0 for none.
    double median() const
    {
        if (values.empty())
            return 0.0;
        std::vector<double> v = values;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
};

//! Flips to the on colour between two clock times, paired with the nearest claves onset
//! (within 250 ms): light time minus sound time, in ms.
Summary offsets(const std::vector<FlipWatch::Change>& changes, std::uint32_t onColour, double fromMs,
                double toMs, const SinkRecording& rec, bool serverClock)
{
    Summary s;
    const std::vector<std::size_t> hits =
        onsets(rec, rec.frameAt(fromMs), std::min(rec.frameAt(toMs), rec.frames()));
    std::vector<double> hitMs;
    for (const std::size_t h : hits)
        hitMs.push_back(rec.timeOf(h));
    for (const FlipWatch::Change& c : changes) {
        const double at = serverClock ? c.serverMs + 0.5 : c.arrivedMs;
        if (c.rgb != onColour || at < fromMs || at > toMs)
            continue;
        double best = 1e9;
        for (const double h : hitMs)
            if (std::abs(at - h) < std::abs(best))
                best = at - h;
        if (std::abs(best) < 250.0)
            s.values.push_back(best);
    }
    return s;
}

constexpr std::size_t kWindow = kRate / 250; // 4 ms: more than one cycle of the tone

//! The largest sample of each 4 ms window between two frames.
std::vector<int> windowPeaks(const SinkRecording& rec, std::size_t from, std::size_t to)
{
    std::vector<int> peaks;
    for (std::size_t w = from; w + kWindow <= to; w += kWindow) {
        int peak = 0;
        for (std::size_t i = w; i < w + kWindow; ++i)
            peak = std::max({peak, std::abs(int{rec.left(i)}), std::abs(int{rec.right(i)})});
        peaks.push_back(peak);
    }
    return peaks;
}

//! A quarter of the median window peak: below it the tone is taken as silent.
int silenceLevel(std::vector<int> peaks)
{
    if (peaks.empty())
        return 0;
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2),
                     peaks.end());
    return peaks[peaks.size() / 2] / 4;
}

//! Ms from the clock time `ms` to the first silent window of the recording after it (at most
//! 2 s on).
double silentAfter(const SinkRecording& rec, double ms, int level)
{
    const std::size_t from = rec.frameAt(ms);
    const std::vector<int> peaks = windowPeaks(rec, from, std::min(rec.frames(), from + 2 * kRate));
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (peaks[i] < level)
            return static_cast<double>(i * kWindow) * 1e3 / kRate;
    return 2000.0;
}

//! Stretches of 4 ms or more in which the recorded binaural tone stays below a quarter of its
//! usual level, between two frames; their lengths in ms.
std::vector<double> gaps(const SinkRecording& rec, std::size_t from, std::size_t to, int level)
{
    const std::vector<int> peaks = windowPeaks(rec, from, to);
    std::vector<double> out;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= peaks.size(); ++i) {
        if (i < peaks.size() && peaks[i] < level) {
            ++run;
        } else if (run > 0) {
            out.push_back(static_cast<double>(run * kWindow) * 1e3 / kRate);
            run = 0;
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 600;
    int cycles = 12;
    bool unheld = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unheld") == 0)
            unheld = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--cycles") == 0 && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
    }
    // Each stream's statistics at its close, beside the bench's own figures.
    sound::PortAudioOutput::setMeasuring({.printStatistics = true});
    QApplication app(argc, argv);
    QSettings(QStringLiteral("Kestrel"), QStringLiteral("Glimra"))
        .setValue(QStringLiteral("Settings/SuppressWelcome"), 1);
    model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

    QTemporaryDir folder;
    const std::string midiPath =
        QFile::encodeName(folder.filePath(QStringLiteral("claves.mid"))).toStdString();
    const std::int32_t lengthMs = (seconds + 60) * 1000;
    writeMidiFile(midiPath, lengthMs);

    // Made before the frame: the view's outputs forward to them until it is gone.
    sound::PortAudioOutput waveStream("wave");
    sound::PortAudioOutput midiStream("midi");
    SilentBoxes boxes;
    app::Dialogs dialogs;
    app::CMainFrame frame(boxes, dialogs);
    app::CGlimraView& view = frame.view();
    view.setSoundDevices({std::make_unique<SharedOutput>(waveStream, !unheld),
                          std::make_unique<SharedOutput>(midiStream, !unheld)});
    if (!frame.setUp()) {
        std::fprintf(stderr, "FAIL: the view could not be set up\n");
        return 1;
    }
    view.replaceDisplay(benchDisplay(midiPath, lengthMs));
    view.FitFrameToDisplay();
    frame.show();
    runEvents(1500);
    if (!boxes.shown.isEmpty()) {
        std::fprintf(stderr, "FAIL: %s\n", boxes.shown.join(QLatin1Char('|')).toLocal8Bit().constData());
        return 1;
    }

    // A pixel in the middle of the grid, in the top-level window.
    const QPoint probe = view.mapTo(&frame, QPoint(1 + 4 * 12 + 6, 1 + 4 * 14 + 7));
    const playback::PatternColours colours = playback::patternColours(kRed, kGreen, kBlue, kContrast, 0);
    const std::uint32_t onColour =
        (std::uint32_t{colours.onFill.r} << 16) | (std::uint32_t{colours.onFill.g} << 8) | colours.onFill.b;
    EngineFlips engineFlips;
    view.transport().engine().setObserver(&engineFlips);
    SinkRecording recording;
    FlipWatch watch(static_cast<xcb_window_t>(frame.winId()), probe.x(), probe.y());
    if (!recording.started() || !watch.ok()) {
        std::fprintf(stderr, "FAIL: no recording of the sink or no DAMAGE on the display\n");
        return 1;
    }
    runEvents(1000);

    const auto latency = [&] { return view.sound().control().outputLatencyMs(); };
    // What the streams report, and how far the light is held back, as each short play plays:
    // a stream that is closed reports nothing.
    Summary waveReported, midiReported, heldBack;
    std::vector<std::pair<double, double>> shortPlays;
    // How long the window waits in each command: Play for the sound's first callback, Pause
    // and Stop for the sound to end. Half the short plays pause and resume on the way.
    Summary playWait, pauseWait, stopWait;
    std::vector<double> pauseTimes, stopTimes;
    const auto timed = [](Summary& into, const auto& command) {
        const double before = monotonicMs();
        command();
        into.values.push_back(monotonicMs() - before);
        return before;
    };
    for (int c = 0; c < cycles; ++c) {
        const double from = monotonicMs();
        timed(playWait, [&] { view.onControlPlay(); });
        runEvents(2700);
        const double to = monotonicMs();
        waveReported.values.push_back(waveStream.reportedLatency() * 1e3);
        midiReported.values.push_back(midiStream.reportedLatency() * 1e3);
        heldBack.values.push_back(latency());
        if (c % 2 == 1) {
            pauseTimes.push_back(timed(pauseWait, [&] { view.onControlPause(); }));
            runEvents(300);
        }
        stopTimes.push_back(timed(stopWait, [&] { view.onControlStop(); }));
        shortPlays.emplace_back(from, to);
        runEvents(700);
    }
    const sound::PortAudioOutput::Statistics waveShort = waveStream.statistics();
    const sound::PortAudioOutput::Statistics midiShort = midiStream.statistics();

    const double longFrom = monotonicMs();
    view.onControlPlay();
    // Where each stream's sound stands against the clock, every 10 s of the long play; the
    // offsets are the flips of the 10 s before.
    struct LagSample
    {
        double ms, wave, midi;
    };
    std::vector<LagSample> lags;
    for (int done = 0; done < seconds; done += 10) {
        runEvents(std::min(10, seconds - done) * 1000);
        lags.push_back({monotonicMs(), waveStream.statistics().lag * 1e3, midiStream.statistics().lag * 1e3});
    }
    const double longTo = monotonicMs();
    view.onControlStop();
    runEvents(500);
    recording.stop();

    const sound::PortAudioOutput::Statistics waveAll = waveStream.statistics();
    const sound::PortAudioOutput::Statistics midiAll = midiStream.statistics();
    const std::vector<FlipWatch::Change> changes = watch.changes();

    // Whether the server's timestamps are on this process's clock: the promptest arrival
    // comes within a few ms after them.
    double lead = 1e9;
    for (const auto& c : changes)
        lead = std::min(lead, c.arrivedMs - c.serverMs);
    const bool serverClock = lead > -1.0 && lead < 5.0;

    std::printf("output latency while the short plays played (medians): reported wave %.1f ms, midi %.1f ms "
                "(at the callbacks wave %.1f to %.1f ms, midi %.1f to %.1f ms); light held back %.0f ms\n",
                waveReported.median(), midiReported.median(), waveAll.minCallbackLatency * 1e3,
                waveAll.maxCallbackLatency * 1e3, midiAll.minCallbackLatency * 1e3,
                midiAll.maxCallbackLatency * 1e3, heldBack.median());
    std::printf("light times from the %s (promptest arrival %.1f ms after the server's stamp)\n",
                serverClock ? "X server's DAMAGE timestamps" : "arrival of DAMAGE events", lead);
    Summary shortOffsets;
    for (const auto& [from, to] : shortPlays) {
        const Summary s = offsets(changes, onColour, from, to, recording, serverClock);
        shortOffsets.values.insert(shortOffsets.values.end(), s.values.begin(), s.values.end());
    }
    shortOffsets.print("offset light minus sound, short plays");
    offsets(changes, onColour, longFrom, std::min(longTo, longFrom + 10000), recording, serverClock)
        .print("offset light minus sound, first 10 s of the long play");
    offsets(changes, onColour, std::max(longFrom, longTo - 10000), longTo, recording, serverClock)
        .print("offset light minus sound, last 10 s of the long play");

    for (std::size_t i = 0; i < lags.size(); ++i) {
        if (i % 6 != 5 && i + 1 != lags.size())
            continue; // a line a minute, and the last
        const LagSample& l = lags[i];
        const Summary s = offsets(changes, onColour, l.ms - 10000, l.ms, recording, serverClock);
        std::printf("long play at %4.0f s: offset light minus sound median %+.1f ms over %zu; "
                    "sound lag wave %+.1f ms, midi %+.1f ms\n",
                    (l.ms - longFrom) / 1e3, s.median(), s.values.size(), l.wave, l.midi);
    }

    // The display path: from the engine's flip to the drawing on the X server.
    Summary display;
    const std::vector<double> flips = engineFlips.times();
    for (const FlipWatch::Change& c : changes) {
        if (c.rgb != onColour)
            continue;
        const double at = serverClock ? c.serverMs + 0.5 : c.arrivedMs;
        const auto after = std::upper_bound(flips.begin(), flips.end(), at);
        if (after != flips.begin() && at - *(after - 1) < 100.0)
            display.values.push_back(at - *(after - 1));
    }
    display.print("display path, engine flip to X server");
    playWait.print("window waiting in Play");
    pauseWait.print("window waiting in Pause");
    stopWait.print("window waiting in Stop");

    std::printf(
        "underflows told to the callbacks: short plays wave %llu midi %llu; long play (%d s) wave %llu "
        "midi %llu\n",
        static_cast<unsigned long long>(waveShort.underflows),
        static_cast<unsigned long long>(midiShort.underflows), seconds,
        static_cast<unsigned long long>(waveAll.underflows - waveShort.underflows),
        static_cast<unsigned long long>(midiAll.underflows - midiShort.underflows));
    // Over a long play the callbacks hand over as many frames as the device plays: their
    // rate against this process's clock is the device's clock against it.
    const double longSeconds = (longTo - longFrom) / 1e3;
    for (const auto& [name, all, before] :
         {std::tuple{"wave", waveAll, waveShort}, std::tuple{"midi", midiAll, midiShort}})
        std::printf("frames taken by the %s device over the long play: %.1f a second (%+.0f ppm of %d)\n",
                    name, static_cast<double>(all.frames - before.frames) / longSeconds,
                    (static_cast<double>(all.frames - before.frames) / longSeconds / kRate - 1.0) * 1e6,
                    kRate);
    // The tone is heard from one latency after the start to the stop.
    const std::size_t toneFrom = recording.frameAt(longFrom + 1000);
    const std::size_t toneTo = std::min(recording.frameAt(longTo - 100), recording.frames());
    const int level = silenceLevel(windowPeaks(recording, toneFrom, toneTo));
    const std::vector<double> silent = gaps(recording, toneFrom, toneTo, level);
    Summary pauseHeard, stopHeard;
    for (const double at : pauseTimes)
        pauseHeard.values.push_back(silentAfter(recording, at, level));
    for (const double at : stopTimes)
        stopHeard.values.push_back(silentAfter(recording, at, level));
    pauseHeard.print("sound heard after Pause");
    stopHeard.print("sound heard after Stop");
    double longest = 0.0;
    for (const double g : silent)
        longest = std::max(longest, g);
    std::printf("gaps in the recorded tone over the long play: %zu (longest %.0f ms) in %.0f s recorded\n",
                silent.size(), longest, static_cast<double>(toneTo - toneFrom) / kRate);
    view.transport().engine().setObserver(nullptr);
    frame.tearDown();
    return 0;
}
