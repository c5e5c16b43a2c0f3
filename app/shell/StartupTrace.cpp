#include "shell/StartupTrace.h"

#include <cstdio>
#include <ctime>

namespace glimra::app {

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Taken as the program's static objects are made, just after the dynamic loader's work.
const double g_start = nowMs();
bool g_enabled = false;

} // namespace

void traceStartup()
{
    g_enabled = true;
}

void startupMark(const char* what)
{
    if (g_enabled)
        std::fprintf(stderr, "startup %8.2f ms  %s\n", nowMs() - g_start, what);
}

} // namespace glimra::app
