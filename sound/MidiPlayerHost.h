#pragma once

#include "report/Report.h"

#include <cstdint>

namespace glimra::sound {

//! Flags of an end-of-play notice, as a sequencer reports how a play with notification
//! ended.
enum MidiNotifyFlag : std::uint32_t
{
    kMidiNotifySuccessful = 0x1, // the piece played to its end
    kMidiNotifySuperseded = 0x2, // a new play replaced it
    kMidiNotifyAborted = 0x4,    // a pause, seek or stop ended it
    kMidiNotifyFailure = 0x8,    // the device failed
};

//! One end-of-play notice: its flags and the number of the play it reports on.
struct MidiNotice
{
    std::uint32_t flags = 0;
    std::uint64_t play = 0;
};

//! What the MIDI player needs of the window that owns it.
class MidiPlayerHost
{
public:
    //! Shows the report's message in an information message box with an OK button and the
    //! caption "Glimra". User interface thread.
    virtual void showMessage(const report::Report& report) = 0;
    //! Hands a notice to the user interface thread, where the window passes it to the
    //! player's handleNotice() together with whether its program is playing and not paused.
    //! Called on the user interface thread or on the player's notice thread; must return
    //! without waiting for the user interface thread.
    virtual void postMidiNotice(const MidiNotice& notice) = 0;

protected:
    ~MidiPlayerHost() = default;
};

} // namespace glimra::sound
