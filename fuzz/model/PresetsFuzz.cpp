// presets.dat from anywhere: reading fails cleanly, and every preset read can be copied.
#include "model/Archive.h"
#include "model/CPresets.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace glimra::model;
    CPresets presets;
    try {
        MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
        Archive ar(source);
        presets.serialize(ar);
    } catch (const ArchiveError&) {
        return 0;
    }
    for (std::size_t i = 0; i < presets.displays.size(); ++i)
        (void)DisplayFromPreset(presets, static_cast<int>(i));
    return 0;
}
