#include "shell/StartupWarmUp.h"

#include "shell/StartupTrace.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#ifdef GLIMRA_HAVE_QTDBUS
#include <QDBusConnection>
#endif
#ifdef GLIMRA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace glimra::app {

namespace {

constexpr const char* kBusAddressVariable = "DBUS_SESSION_BUS_ADDRESS";

} // namespace

bool sessionBusKnown()
{
    if (const char* address = std::getenv(kBusAddressVariable); address != nullptr && *address != '\0')
        return true;
    // The bus library's own rule: a socket named bus in the runtime folder, owned by the user.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0')
        return false;
    struct stat status
    {
    };
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == getuid();
}

StartupWarmUp::StartupWarmUp() : m_thread([this] { run(); }) {}

StartupWarmUp::~StartupWarmUp()
{
    finish();
}

void StartupWarmUp::applicationMade()
{
    const std::lock_guard lock(m_mutex);
    if (m_next == Next::Wait)
        m_next = Next::WithApplication;
    m_told.notify_one();
}

void StartupWarmUp::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_next == Next::Wait)
            m_next = Next::End;
        m_told.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void StartupWarmUp::run()
{
    // The configuration files and the caches of the installed fonts; kept by the library as its
    // current configuration, which Qt's font database then asks for.
#ifdef GLIMRA_HAVE_FONTCONFIG
    FcInit();
#endif
    startupMark("warm-up: font configuration read");
    std::unique_lock lock(m_mutex);
    m_told.wait(lock, [this] { return m_next != Next::Wait; });
    if (m_next != Next::WithApplication)
        return;
    lock.unlock();
#ifdef GLIMRA_HAVE_QTDBUS
    // Made once for the whole program, and asked by the menu bar for the desktop's own menus
    // and by the accessibility bridge as the window is first shown. A known bus is only waited
    // for, so it is connected beside the font database. Without one, the bus library forks a
    // helper that looks for a bus for the display: that would slow the font database, which
    // the view needs first, so the bus is asked after it.
    const auto askBus = [] {
        (void)QDBusConnection::sessionBus();
        startupMark("warm-up: session bus asked");
    };
    std::thread bus;
    if (sessionBusKnown())
        bus = std::thread(askBus);
#endif
    // Measuring a text fills the font database and sorts the default family's fallbacks.
    const QFontMetrics metrics(QGuiApplication::font());
    (void)metrics.horizontalAdvance(QStringLiteral("File"));
    startupMark("warm-up: font database filled");
#ifdef GLIMRA_HAVE_QTDBUS
    if (bus.joinable())
        bus.join();
    else
        askBus();
#endif
}

} // namespace glimra::app
