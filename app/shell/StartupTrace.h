#pragma once

namespace glimra::app {

//! Switches the start-up trace on (glimra --startup-trace): from then on startupMark prints.
//! Called once, as the program starts, before its first thread.
void traceStartup();

//! Once traceStartup() was called, prints to standard error the milliseconds since the process
//! started, followed by what, once per call; otherwise does nothing. Marks the steps of the
//! start-up up to the first frame for profiling. User interface thread.
void startupMark(const char* what);

} // namespace glimra::app
