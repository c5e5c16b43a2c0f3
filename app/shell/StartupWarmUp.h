#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace glimra::app {

//! Whether the environment names a session bus to connect to: its address, or the socket the
//! user's session manager keeps in the runtime folder. Without either, the first use of the
//! bus forks a helper program that looks for a bus of the display, or starts one.
bool sessionBusKnown();

//! Does on a thread of its own, while the user interface thread connects to the display and
//! builds the main window, the slow parts of what the main window's first frame needs that
//! can be done beside it:
//! - the system's font configuration, read at once, before the application object exists;
//! - once applicationMade() is called: Qt's font database, filled through the application's
//!   font, which the menu bar's text needs; and the session bus connection, which the menu
//!   bar asks whether the desktop shows the program's menus itself, and the accessibility
//!   bridge as the window is first shown. A bus that sessionBusKnown() names is connected
//!   beside the font database; otherwise the bus is asked for after it.
//! The font configuration library, the bus connection and Qt's font database each guard
//! themselves, so whichever thread comes second waits for, or finds, the work done.
//! Made, told and finished on the user interface thread.
class StartupWarmUp
{
public:
    //! Starts reading the font configuration.
    StartupWarmUp();
    //! Finishes as finish() does.
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    //! The application object exists: the thread may go on to what needs it.
    void applicationMade();
    //! Waits for the thread to end; without applicationMade() first, the thread ends after
    //! the font configuration. To be called while the application object still exists.
    //! Further calls do nothing.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_told;
    enum class Next
    {
        Wait,
        WithApplication,
        End
    } m_next = Next::Wait;
    std::thread m_thread;
};

} // namespace glimra::app
