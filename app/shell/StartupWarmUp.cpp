#include "shell/StartupWarmUp.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>
#ifdef GLIMRA_HAVE_QTDBUS
#include <QDBusConnection>
#endif
#ifdef GLIMRA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace glimra::app {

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
    std::unique_lock lock(m_mutex);
    m_told.wait(lock, [this] { return m_next != Next::Wait; });
    if (m_next != Next::WithApplication)
        return;
    lock.unlock();
#ifdef GLIMRA_HAVE_QTDBUS
    // Made once for the whole program; without a session bus the attempt is what costs.
    (void)QDBusConnection::sessionBus();
#endif
    // Measuring a text fills the font database and sorts the default family's fallbacks.
    const QFontMetrics metrics(QGuiApplication::font());
    (void)metrics.horizontalAdvance(QStringLiteral("File"));
}

} // namespace glimra::app
