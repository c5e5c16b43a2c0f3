#pragma once

namespace glimra::sound {

//! What the sound libraries underneath PortAudio print on their own. Started on a machine
//! without sound, ALSA reports every device it cannot open and JACK tries to start a server
//! and reports that it cannot connect: some ninety lines on the terminal, none of which the
//! user can act on. What the user must know, this program says itself.
class AudioLibraryChatter
{
public:
    //! Sends ALSA's and JACK's error reports nowhere. (JACK starts no server of its own for
    //! this program: PortAudio's JACK host and ALSA's JACK device both open their clients
    //! with JackNoStartServer.) The libraries are opened by name and stay loaded; a library
    //! that is not installed is passed over. User interface thread, before PortAudio is
    //! initialised; calling again does no harm.
    static void quieten();
};

} // namespace glimra::sound
