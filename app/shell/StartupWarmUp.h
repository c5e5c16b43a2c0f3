#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace glimra::app {

//! Whether the environment names a session bus to connect to: its address, or the socket the
//! user's session manager keeps in the runtime folder. Without either, the first use of the
//! bus forks a helper program that looks for a bus of the display, or starts one.
bool sessionBusKnown();

//! The folder the distributions' bus library is built to run its helper from.
inline constexpr const char* kSessionBusHelperFolder = "/usr/bin";

//! Whether the helper that the bus library runs to find or start a session bus for the X
//! display (dbus-launch) is installed, where the library looks for it: in libraryFolder, then
//! in the folders of PATH. Asks nothing of the application object, which need not exist yet.
bool sessionBusHelperInstalled(const char* libraryFolder = kSessionBusHelperFolder);

//! Where no session bus can be found at all (none named, no helper to look for one, an X
//! display set), names one that cannot be reached for as long as it lives. Asking for the bus
//! then fails at once: otherwise the bus library forks the whole program to run the missing
//! helper, which only fails, and while the fork copies the program's memory map every other
//! thread that touches memory waits. Qt keeps the failed connection, so the name need not
//! outlive the first request, and the programs this one starts later find the environment as
//! it was. Made before the program's first thread starts and ended once the window is shown,
//! while no other thread of the program reads the environment.
class UnreachableSessionBus
{
public:
    explicit UnreachableSessionBus(const char* helperFolder = kSessionBusHelperFolder);
    ~UnreachableSessionBus();
    UnreachableSessionBus(const UnreachableSessionBus&) = delete;
    UnreachableSessionBus& operator=(const UnreachableSessionBus&) = delete;

    //! Whether this one named the bus.
    bool named() const { return m_named; }
    //! Takes the name back; further calls do nothing.
    void end();

private:
    bool m_named = false;
    bool m_wasSetEmpty = false; // an empty address counts as none
};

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
