#pragma once

#include "report/Report.h"

namespace glimra::sound {

//! What sound control needs of the window that owns it. All calls come on the user
//! interface thread.
class SoundHost
{
public:
    virtual ~SoundHost() = default;

    //! Shows a failure's message as an information message box with an OK button and the
    //! caption "Glimra". File names in the report's detail are the program's stored bytes
    //! (Windows-1252).
    virtual void showMessage(const report::Report& report) = 0;
    //! Starts (or restarts) the window timer that calls SoundControl::followPattern() every
    //! `intervalMs` ms.
    virtual void startFollowTimer(int intervalMs) = 0;
    //! Stops that timer; harmless when it is not running.
    virtual void stopFollowTimer() = 0;
    //! Shows the wait cursor while sound is being set up, and takes it away again.
    virtual void beginWait() {}
    virtual void endWait() {}
};

} // namespace glimra::sound
