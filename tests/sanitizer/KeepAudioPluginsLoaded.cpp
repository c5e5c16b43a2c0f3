// Linked into every program of the address-sanitizer build only (see cmake/GlimraTarget.cmake).
//
// PortAudio's Pa_Terminate frees ALSA's global configuration, and with it ALSA unloads the
// plugin modules it loaded while PortAudio looked for devices (libasound_module_pcm_*.so and
// the libraries they bring: the A52 plugin alone brings the whole FFmpeg codec stack). Memory
// those libraries keep in their own globals is then reachable from nowhere, and the leak check
// at exit reports it as leaked "from <unknown module>": a report no suppression can match, and
// one that would hide a leak of ours among theirs. Keeping these modules loaded leaves their
// globals where the leak check scans them, so their caches are not reported and a real leak,
// theirs or ours, is reported with the names of its functions. Every other library is still
// unloaded as usual.

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace {

bool isAlsaPluginModule(void* handle)
{
    link_map* module = nullptr;
    return dlinfo(handle, RTLD_DI_LINKMAP, &module) == 0 && module != nullptr && module->l_name != nullptr &&
           std::strstr(module->l_name, "/libasound_module_") != nullptr;
}

using Dlclose = int (*)(void*);

} // namespace

// Takes the place of the C library's dlclose for the whole process: the program exports it, so
// ALSA's calls come here. Any thread; handle is dlopen's; returns dlclose's result (0 for the
// modules kept, whose reference simply stays).
extern "C" int dlclose(void* handle) noexcept
{
    if (isAlsaPluginModule(handle))
        return 0;
    static const auto next = reinterpret_cast<Dlclose>(dlsym(RTLD_NEXT, "dlclose"));
    return next(handle);
}
