/*
 * Reads and writes a display through an Archive, over a file or over memory. Reading fills a fresh
 * default display and hands it out only once serialize returns, so a throw leaves the caller no
 * half-read one. Writing flushes the archive before the sink is closed or its bytes are taken.
 */
#include "ProgramFile.h"

#include "Archive.h"

#include <cerrno>
#include <system_error>

namespace glimra::model {

std::string displayPath(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    // When the absolute path cannot be had, the path as given is shown.
    return (ec ? path : absolute).lexically_normal().string();
}

std::unique_ptr<CDisplay> defaultDisplay()
{
    return std::make_unique<CDisplay>();
}

std::unique_ptr<CDisplay> readProgramFile(const std::filesystem::path& path)
{
    FileSource source(path);
    Archive ar(source);
    auto display = defaultDisplay();
    display->serialize(ar);
    return display;
}

std::unique_ptr<CDisplay> readProgramBytes(std::string_view bytes)
{
    MemorySource source(bytes);
    Archive ar(source);
    auto display = defaultDisplay();
    display->serialize(ar);
    return display;
}

std::string programBytes(const CDisplay& display)
{
    MemorySink sink;
    Archive ar(sink);
    const_cast<CDisplay&>(display).serialize(ar);
    ar.flush();
    return sink.bytes();
}

void writeFileSafely(const std::filesystem::path& path, const std::function<void(Archive&)>& body)
{
    FileSink sink(path);
    Archive ar(sink);
    // If body throws, close() is not reached.
    body(ar);
    ar.flush();
    sink.close();
}

void writeProgramFile(const CDisplay& display, const std::filesystem::path& path)
{
    writeFileSafely(path, [&display](Archive& ar) { const_cast<CDisplay&>(display).serialize(ar); });
}

} // namespace glimra::model
