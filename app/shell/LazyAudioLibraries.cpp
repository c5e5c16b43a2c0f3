// The desktop program's stand-ins for the FluidSynth and PortAudio functions it calls. Linked
// into the glimra executable only (with --as-needed), they keep the two libraries, and the
// dozens of libraries they bring with them, out of the program's start: loading them would
// delay the window by tens of milliseconds. Each library is opened, and all its functions the
// program uses are looked up, on the first call of one of the functions that come first in any
// use of it, which the program makes on the user interface thread (new_fluid_settings,
// fluid_set_log_function, fluid_is_soundfont; Pa_Initialize, Pa_GetErrorText). Calls on the
// audio threads then only go through the pointers found. A library that cannot be loaded makes
// every function fail as the library itself reports failures, so that sound fails with the
// program's own messages and the light plays on.

#include <dlfcn.h>
#include <fluidsynth.h>
#include <pa_linux_alsa.h>
#include <portaudio.h>

namespace {

template <class Function> void find(void* library, const char* name, Function& function)
{
    function = library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

#define GLIMRA_FLUID_FUNCTIONS(X)                                                                            \
    X(new_fluid_settings)                                                                                    \
    X(delete_fluid_settings)                                                                                 \
    X(fluid_settings_setnum)                                                                                 \
    X(fluid_settings_setint)                                                                                 \
    X(fluid_settings_getnum_range)                                                                           \
    X(new_fluid_synth)                                                                                       \
    X(delete_fluid_synth)                                                                                    \
    X(fluid_synth_write_float)                                                                               \
    X(fluid_synth_noteon)                                                                                    \
    X(fluid_synth_noteoff)                                                                                   \
    X(fluid_synth_get_active_voice_count)                                                                    \
    X(fluid_synth_system_reset)                                                                              \
    X(fluid_synth_sysex)                                                                                     \
    X(fluid_synth_sfload)                                                                                    \
    X(fluid_synth_program_change)                                                                            \
    X(fluid_synth_pitch_bend)                                                                                \
    X(fluid_synth_key_pressure)                                                                              \
    X(fluid_synth_get_internal_bufsize)                                                                      \
    X(fluid_synth_channel_pressure)                                                                          \
    X(fluid_synth_cc)                                                                                        \
    X(fluid_synth_all_sounds_off)                                                                            \
    X(fluid_set_log_function)                                                                                \
    X(fluid_is_soundfont)

// Used like the FluidSynth list. PaAlsa_EnableRealtimeScheduling comes from PortAudio's ALSA
// header, and a library built without ALSA lacks it; its pointer alone is then null and the other
// functions go on working, because each name is looked up and tested by itself.
#define GLIMRA_PA_FUNCTIONS(X)                                                                               \
    X(Pa_Initialize)                                                                                         \
    X(Pa_Terminate)                                                                                          \
    X(Pa_GetErrorText)                                                                                       \
    X(Pa_OpenStream)                                                                                         \
    X(Pa_GetDefaultOutputDevice)                                                                             \
    X(Pa_GetDeviceInfo)                                                                                      \
    X(Pa_GetStreamInfo)                                                                                      \
    X(Pa_GetHostApiInfo)                                                                                     \
    X(PaAlsa_EnableRealtimeScheduling)                                                                       \
    X(Pa_StartStream)                                                                                        \
    X(Pa_StopStream)                                                                                         \
    X(Pa_AbortStream)                                                                                        \
    X(Pa_CloseStream)                                                                                        \
    X(Pa_IsStreamStopped)                                                                                    \
    X(Pa_IsStreamActive)

// X(Pa_Terminate) becomes a field Pa_Terminate of type PaError (*)(void), taken from the header's
// declaration. The leading :: names the global function, since the field has the same name. Inside
// decltype the function is not evaluated, so this makes no reference for the linker to resolve.
#define GLIMRA_POINTER(name) decltype(&::name) name;
// Expands in the constructors, and uses their local variable library by name. X(Pa_Terminate)
// gives find(library, "Pa_Terminate", Pa_Terminate), where the last argument is the field, as a
// member hides the global function. The text serves as the symbol name because both headers
// declare their functions with C linkage, which leaves names unmangled.
#define GLIMRA_FIND(name) find(library, #name, name);

// The pointers stay valid only while the library is loaded, so its handle is never closed and
// there is no destructor to do it: the library stays until the process ends.
struct FluidSynth
{
    // These fields have no initial values; the constructor must set each one before the object is
    // used.
    GLIMRA_FLUID_FUNCTIONS(GLIMRA_POINTER)

    FluidSynth()
    {
        // RTLD_NOW resolves the functions the library itself needs here, so an unusable library
        // shows as a null handle now, and no call on an audio thread has to stop for symbol
        // binding later. RTLD_LOCAL keeps its symbols from being offered to libraries loaded
        // afterwards.
        void* library = dlopen(GLIMRA_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        // Runs after a failed dlopen too, since that is what sets the fields to null instead of
        // leaving them indeterminate.
        GLIMRA_FLUID_FUNCTIONS(GLIMRA_FIND)
    }
};

// Kept apart from FluidSynth so that using one library does not load the other, and so that one
// that cannot be loaded leaves the other working.
struct PortAudio
{
    GLIMRA_PA_FUNCTIONS(GLIMRA_POINTER)

    PortAudio()
    {
        // This only loads the library. Initialising PortAudio is still up to the program, through
        // Pa_Initialize and Pa_Terminate.
        void* library = dlopen(GLIMRA_PORTAUDIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        GLIMRA_PA_FUNCTIONS(GLIMRA_FIND)
    }
};

// Made on the first call; later calls, on any thread, only read the pointers.
const FluidSynth& fluid()
{
    // C++ runs the initialisation of a local static once, and threads that arrive meanwhile wait
    // for it, so no lock is needed here. A failed load is not tried again: the constructor still
    // completes, and the null pointers stay until the program is restarted.
    static const FluidSynth functions;
    return functions;
}

const PortAudio& portAudio()
{
    static const PortAudio functions;
    return functions;
}

} // namespace

// Each stand-in calls the library's function, or gives the library's own failure value.
#define GLIMRA_FORWARD(library, result, name, parameters, arguments, failure)                                \
    extern "C" result name parameters                                                                        \
    {                                                                                                        \
        const auto function = library().name;                                                                \
        return function != nullptr ? function arguments : failure;                                           \
    }
// For functions without a result: when the pointer is null the call does nothing, and the caller
// is not told. Parameters and arguments are passed with their own parentheses, which keeps their
// commas from splitting the macro's arguments and lets "function arguments" expand to a call such
// as function(s).
#define GLIMRA_FORWARD_VOID(library, name, parameters, arguments)                                            \
    extern "C" void name parameters                                                                          \
    {                                                                                                        \
        if (const auto function = library().name)                                                            \
            function arguments;                                                                              \
    }

// This one expands to a function that returns fluid().new_fluid_settings() or, without the
// library, nullptr. The signatures must match the headers, as a C function declared with two
// different signatures or return types does not compile. The failure values follow each function's
// kind: null for pointers, FLUID_FAILED or a PaError code for statuses, paNoDevice for the device
// index, and 0 from fluid_is_soundfont, meaning that the file is not a SoundFont. paNotInitialized
// is negative, so it differs from the 0 and 1 with which Pa_IsStreamActive and Pa_IsStreamStopped
// answer.
GLIMRA_FORWARD(fluid, fluid_settings_t*, new_fluid_settings, (void), (), nullptr)
GLIMRA_FORWARD_VOID(fluid, delete_fluid_settings, (fluid_settings_t * s), (s))
GLIMRA_FORWARD(fluid, int, fluid_settings_setnum, (fluid_settings_t * s, const char* name, double v),
               (s, name, v), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_settings_setint, (fluid_settings_t * s, const char* name, int v),
               (s, name, v), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_settings_getnum_range,
               (fluid_settings_t * s, const char* name, double* min, double* max), (s, name, min, max),
               FLUID_FAILED)
GLIMRA_FORWARD(fluid, fluid_synth_t*, new_fluid_synth, (fluid_settings_t * s), (s), nullptr)
GLIMRA_FORWARD_VOID(fluid, delete_fluid_synth, (fluid_synth_t * synth), (synth))
GLIMRA_FORWARD(fluid, int, fluid_synth_write_float,
               (fluid_synth_t * synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                int rincr),
               (synth, len, lout, loff, lincr, rout, roff, rincr), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_noteon, (fluid_synth_t * synth, int chan, int key, int vel),
               (synth, chan, key, vel), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_noteoff, (fluid_synth_t * synth, int chan, int key),
               (synth, chan, key), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_get_active_voice_count, (fluid_synth_t * synth), (synth), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_system_reset, (fluid_synth_t * synth), (synth), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_sysex,
               (fluid_synth_t * synth, const char* data, int len, char* response, int* responseLength,
                int* handled, int dryrun),
               (synth, data, len, response, responseLength, handled, dryrun), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_sfload,
               (fluid_synth_t * synth, const char* filename, int resetPresets),
               (synth, filename, resetPresets), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_program_change, (fluid_synth_t * synth, int chan, int program),
               (synth, chan, program), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_pitch_bend, (fluid_synth_t * synth, int chan, int value),
               (synth, chan, value), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_key_pressure, (fluid_synth_t * synth, int chan, int key, int value),
               (synth, chan, key, value), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_get_internal_bufsize, (fluid_synth_t * synth), (synth), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_channel_pressure, (fluid_synth_t * synth, int chan, int value),
               (synth, chan, value), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_cc, (fluid_synth_t * synth, int chan, int control, int value),
               (synth, chan, control, value), FLUID_FAILED)
GLIMRA_FORWARD(fluid, int, fluid_synth_all_sounds_off, (fluid_synth_t * synth, int chan), (synth, chan),
               FLUID_FAILED)
GLIMRA_FORWARD(fluid, fluid_log_function_t, fluid_set_log_function,
               (int level, fluid_log_function_t fun, void* data), (level, fun, data), nullptr)
GLIMRA_FORWARD(fluid, int, fluid_is_soundfont, (const char* filename), (filename), 0)

GLIMRA_FORWARD(portAudio, PaError, Pa_Initialize, (void), (), paInternalError)
GLIMRA_FORWARD(portAudio, PaError, Pa_Terminate, (void), (), paNotInitialized)
GLIMRA_FORWARD(portAudio, const char*, Pa_GetErrorText, (PaError error), (error),
               "PortAudio could not be loaded")
GLIMRA_FORWARD(portAudio, PaError, Pa_OpenStream,
               (PaStream * *stream, const PaStreamParameters* inputs, const PaStreamParameters* outputs,
                double rate, unsigned long framesPerBuffer, PaStreamFlags flags, PaStreamCallback* callback,
                void* user),
               (stream, inputs, outputs, rate, framesPerBuffer, flags, callback, user), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaDeviceIndex, Pa_GetDefaultOutputDevice, (void), (), paNoDevice)
GLIMRA_FORWARD(portAudio, const PaDeviceInfo*, Pa_GetDeviceInfo, (PaDeviceIndex device), (device), nullptr)
GLIMRA_FORWARD(portAudio, const PaStreamInfo*, Pa_GetStreamInfo, (PaStream * stream), (stream), nullptr)
GLIMRA_FORWARD(portAudio, const PaHostApiInfo*, Pa_GetHostApiInfo, (PaHostApiIndex api), (api), nullptr)
GLIMRA_FORWARD_VOID(portAudio, PaAlsa_EnableRealtimeScheduling, (PaStream * stream, int enable),
                    (stream, enable))
GLIMRA_FORWARD(portAudio, PaError, Pa_StartStream, (PaStream * stream), (stream), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaError, Pa_StopStream, (PaStream * stream), (stream), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaError, Pa_AbortStream, (PaStream * stream), (stream), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaError, Pa_CloseStream, (PaStream * stream), (stream), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaError, Pa_IsStreamStopped, (PaStream * stream), (stream), paNotInitialized)
GLIMRA_FORWARD(portAudio, PaError, Pa_IsStreamActive, (PaStream * stream), (stream), paNotInitialized)
