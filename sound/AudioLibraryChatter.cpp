#include "AudioLibraryChatter.h"

#include <dlfcn.h>
#include <mutex>

namespace glimra::sound {

namespace {

// ALSA's error handler: snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
// JACK's message functions: jack_set_error_function, jack_set_info_function.
using JackMessageFunction = void (*)(const char* message);
using JackSetMessageFunction = void (*)(JackMessageFunction);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void ignoreJackMessage(const char*) {}

template <class Function> Function find(void* library, const char* name)
{
    return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

void silenceLibraries()
{
    // The same shared objects PortAudio uses: a library is loaded once per process, so the
    // handlers set here are the ones its calls meet.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (const auto setHandler = find<AlsaSetErrorHandler>(alsa, "snd_lib_error_set_handler"))
        setHandler(&ignoreAlsaError);
    void* jack = dlopen("libjack.so.0", RTLD_NOW | RTLD_LOCAL);
    if (const auto setError = find<JackSetMessageFunction>(jack, "jack_set_error_function"))
        setError(&ignoreJackMessage);
    if (const auto setInfo = find<JackSetMessageFunction>(jack, "jack_set_info_function"))
        setInfo(&ignoreJackMessage);
}

} // namespace

void AudioLibraryChatter::quieten()
{
    static std::once_flag once;
    std::call_once(once, silenceLibraries);
}

} // namespace glimra::sound
