#include "CliSupport.h"
#include "Commands.h"
#include "messages/MessageTable.h"
#include "playback/RealTimerService.h"
#include "playback/TraceRecorder.h"
#include "playback/Transport.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace glimra::cli {

namespace {

// The view as far as a trace needs one: no window and no sound. The posted stop becomes an
// event; the timer message goes to standard error.
class TraceHost final : public playback::TransportHost
{
public:
    explicit TraceHost(playback::TraceRecorder& recorder) : m_recorder(recorder) {}
    void requestRepaint(bool) override {}
    void postStop() override { m_recorder.recordStop(); }
    void showMessage(const report::Report& report) override { printError(messages::messageText(report)); }

private:
    playback::TraceRecorder& m_recorder;
};

} // namespace

// trace FILE.glm [--seconds S]: plays the program on the real timer service and prints one
// line per phase change, end of pattern and posted stop, until the stop or S seconds.
int runTrace(const QStringList& args)
{
    const CliArguments line =
        parseArguments({.options = {secondsOption(
                            QStringLiteral("trace: --seconds needs a number of seconds from 0 to 2147483"))},
                        .unknownOption = QStringLiteral("trace: unknown option '%1'"),
                        .extraFile = QStringLiteral("trace takes one file"),
                        .missing = QStringLiteral("trace needs a file")},
                       args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    const double seconds = secondsGiven(line, 10);

    const std::filesystem::path path = argumentPath(line.files.front());
    std::unique_ptr<model::CDisplay> display;
    if (const int status = reportFileFailures(path, [&] { display = model::readProgramFile(path); }))
        return status;

    playback::TraceRecorder recorder(*display);
    TraceHost host(recorder);
    playback::RealTimerService timers;
    playback::Transport transport(timers, host);
    transport.setDisplay(display.get());
    transport.engine().setObserver(&recorder);

    using Clock = std::chrono::steady_clock;
    const auto origin = Clock::now();
    const auto end =
        origin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    transport.start();

    std::string lines;
    bool stopped = false;
    bool written = true;
    const auto drain = [&] {
        playback::TraceEvent event;
        while (!stopped && recorder.pop(event)) {
            lines += playback::formatTraceEvent(event, origin);
            lines += '\n';
            stopped = event.kind == playback::TraceEvent::Kind::Stop;
        }
        if (!lines.empty()) {
            written = written && writeStandardOutput(lines);
            lines.clear();
        }
    };
    while (!stopped && written && Clock::now() < end) {
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    transport.stop();
    transport.engine().setObserver(nullptr);
    if (!stopped && written)
        drain(); // what happened before the stop above
    transport.setDisplay(nullptr);

    if (recorder.dropped() != 0)
        printError("glimra-cli: trace: " + std::to_string(recorder.dropped()) + " events were lost");
    return written ? 0 : 1;
}

} // namespace glimra::cli
