// Time from process start to the first painted frame of the main window, for glimra and for a
// minimal Qt program that shows one window, on the X display of the run (an Xvfb). The frame is
// seen through the X server's DAMAGE extension: the first drawing into the window's contents,
// without any help from the program measured.
//
// Each program runs with settings, desktop and runtime folders of the run's own, in which
// glimra's start-up warning is switched off; an untimed start before the timed ones writes the
// desktop files that a first start writes.

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>
#include <xcb/damage.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

//! Folders of the run's own for the programs measured.
class PrivateHome
{
public:
    PrivateHome()
    {
        char pattern[] = "/tmp/glimra-startup-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error("no temporary folder");
        m_root = pattern;
        std::filesystem::create_directories(m_root / "config/Kestrel");
        std::filesystem::create_directories(m_root / "data");
        std::filesystem::create_directories(m_root / "runtime");
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
        std::ofstream(m_root / "config/Kestrel/Glimra.conf") << "[Settings]\nSuppressWelcome=1\n";
    }
    ~PrivateHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    //! The environment of this process with the private folders in place of the user's.
    std::vector<std::string> environment() const
    {
        std::vector<std::string> variables;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string variable(*e);
            if (variable.rfind("XDG_CONFIG_HOME=", 0) != 0 && variable.rfind("XDG_DATA_HOME=", 0) != 0 &&
                variable.rfind("XDG_RUNTIME_DIR=", 0) != 0 && variable.rfind("QT_QPA_PLATFORM=", 0) != 0)
                variables.push_back(variable);
        }
        variables.push_back("XDG_CONFIG_HOME=" + (m_root / "config").string());
        variables.push_back("XDG_DATA_HOME=" + (m_root / "data").string());
        variables.push_back("XDG_RUNTIME_DIR=" + (m_root / "runtime").string());
        variables.push_back("QT_QPA_PLATFORM=xcb");
        return variables;
    }

private:
    std::filesystem::path m_root;
};

//! Watches the display for new top-level windows and reports the first drawing into one
//! whose title begins with a given text.
class FrameWatch
{
public:
    FrameWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("cannot connect to the X display");
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage == nullptr || !damage->present)
            throw std::runtime_error("the X display has no DAMAGE extension");
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1),
                                            nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~FrameWatch() { xcb_disconnect(m_connection); }

    //! Waits up to timeout for the first drawing into a window titled title...; its time.
    std::optional<Clock::time_point> waitForFrame(const std::string& titlePrefix,
                                                  std::chrono::milliseconds timeout)
    {
        const Clock::time_point end = Clock::now() + timeout;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point at = Clock::now();
                const bool found = handle(event, titlePrefix);
                free(event);
                if (found)
                    return at;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left));
        }
    }

    //! Forgets the windows of the last program.
    void reset()
    {
        for (const auto& [damage, window] : m_windows)
            xcb_damage_destroy(m_connection, damage);
        m_windows.clear();
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

private:
    bool handle(xcb_generic_event_t* event, const std::string& titlePrefix)
    {
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from its creation, before the program can draw into it.
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == m_root && !created->override_redirect) {
                const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
                xcb_damage_create(m_connection, damage, created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(m_connection);
                m_windows[damage] = created->window;
            }
            return false;
        }
        if (type != m_damageNotify)
            return false;
        const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
        const auto it = m_windows.find(notify->damage);
        return it != m_windows.end() && title(it->second).rfind(titlePrefix, 0) == 0;
    }

    std::string title(xcb_window_t window)
    {
        const auto cookie =
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        std::string text;
        if (reply != nullptr) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            free(reply);
        }
        return text;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    std::uint8_t m_damageNotify = 0;
    std::unordered_map<xcb_damage_damage_t, xcb_window_t> m_windows;
};

//! Starts program, waits for its first frame, ends it; the seconds from the start to the frame.
double timeToFirstFrame(FrameWatch& watch, const PrivateHome& home, const char* program,
                        const std::string& title)
{
    watch.reset();
    std::vector<std::string> variables = home.environment();
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path(program);
    char* argv[] = {path.data(), nullptr};

    // The program's own output (sound library messages and the like) is not the benchmark's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + program);
    const auto frame = watch.waitForFrame(title, std::chrono::seconds(30));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!frame)
        throw std::runtime_error(std::string(program) + " showed no window titled " + title);
    return std::chrono::duration<double>(*frame - start).count();
}

void startup(benchmark::State& state, const char* program, const char* title)
{
    try {
        // One connection for the whole run: an X server with no client left resets itself.
        static FrameWatch watch;
        static const PrivateHome home;
        timeToFirstFrame(watch, home, program, title); // the first start's desktop files
        for (auto _ : state)
            state.SetIterationTime(timeToFirstFrame(watch, home, program, title));
    } catch (const std::exception& e) {
        // Every repetition reports the failure and none counts.
        static std::string message;
        message = e.what();
        state.SkipWithError(message.c_str());
        for (auto _ : state) {
        }
    }
}

void BM_StartupMinimalQtWindow(benchmark::State& state)
{
    startup(state, GLIMRA_MINIMAL_WINDOW, "Minimal Qt window");
}

void BM_StartupGlimra(benchmark::State& state)
{
    startup(state, GLIMRA_PROGRAM, "Glimra - ");
}

} // namespace

// 41 starts of each: with 15, the ratio of the two medians moved by up to a tenth from one run
// to the next on a two-core machine.
constexpr int kStarts = 41;
BENCHMARK(BM_StartupMinimalQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kStarts);
BENCHMARK(BM_StartupGlimra)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kStarts);
