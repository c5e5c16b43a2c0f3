#pragma once

namespace glimra::app {

//! With GLIMRA_STARTUP_TRACE set in the environment, prints to standard error the
//! milliseconds since the process started, followed by what, once per call; without it does
//! nothing. Marks the steps of the start-up up to the first frame for profiling.
//! User interface thread.
void startupMark(const char* what);

} // namespace glimra::app
