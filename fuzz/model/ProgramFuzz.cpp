// Program files from anywhere: reading fails cleanly or gives a program that writes back
// to bytes which read again to the same bytes.
#include "model/Archive.h"
#include "model/ProgramFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace glimra::model;
    std::unique_ptr<CDisplay> display;
    try {
        display = readProgramBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const ArchiveError&) {
        return 0;
    }
    for (const auto& program : display->programs)
        for (const CEnvelope& e : program->envelopes)
            for (std::int64_t t :
                 {std::int64_t{-1}, std::int64_t{0}, std::int64_t{1}, std::int64_t{e.duration()} / 2,
                  std::int64_t{e.duration()} - 1, std::int64_t{e.duration()}})
                (void)e.valueAt(static_cast<std::int32_t>(t));
    const std::string once = programBytes(*display);
    if (programBytes(*readProgramBytes(once)) != once)
        std::abort();
    return 0;
}
