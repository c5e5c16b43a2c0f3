#pragma once

#include "report/Report.h"

namespace glimra::playback {

//! What the transport needs of the view that owns it.
class TransportHost
{
public:
    //! Asks for a repaint of the whole view, erasing the background first when erase is true.
    //! Called on the timer thread by the repaint tick (erase false): post the request to
    //! the user interface thread and return, never paint here. Called on the user interface
    //! thread otherwise.
    virtual void requestRepaint(bool erase) = 0;

    //! The program has run out. Called on the timer thread: post a request that runs
    //! Transport::stop and a repaint with erasing on the user interface thread, and return.
    virtual void postStop() = 0;

    //! Shows the report's message in an information message box with an OK button and waits
    //! for it; user interface thread.
    virtual void showMessage(const report::Report& report) = 0;

protected:
    ~TransportHost() = default;
};

} // namespace glimra::playback
