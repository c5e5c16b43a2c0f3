#include "ProgramFile.h"

#include "Archive.h"

#include <cerrno>
#include <random>
#include <system_error>

namespace glimra::model {

std::string displayPath(const std::filesystem::path& path)
{
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute).lexically_normal().string();
}

std::unique_ptr<CDisplay> readProgramFile(const std::filesystem::path& path)
{
    FileSource source(path);
    Archive ar(source);
    auto display = std::make_unique<CDisplay>(DisplayHeader{.name = "Unnamed",
                                                            .duration = 60000,
                                                            .reserved1 = 1,
                                                            .columns = 8,
                                                            .rows = 8,
                                                            .cellWidth = 12,
                                                            .cellHeight = 14,
                                                            .padding = 1});
    display->serialize(ar);
    return display;
}

std::unique_ptr<CDisplay> readProgramBytes(std::string_view bytes)
{
    MemorySource source(bytes);
    Archive ar(source);
    auto display = std::make_unique<CDisplay>(DisplayHeader{.name = "Unnamed",
                                                            .duration = 60000,
                                                            .reserved1 = 1,
                                                            .columns = 8,
                                                            .rows = 8,
                                                            .cellWidth = 12,
                                                            .cellHeight = 14,
                                                            .padding = 1});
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
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::random_device random;
    std::filesystem::path temp;
    std::error_code ec;
    for (int attempt = 0;; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 wrongly reports overlapping copies in the
        // chain of operator+ on std::string.
        std::string name(1, '.');
        name.append(path.filename().string()).append(1, '.').append(std::to_string(random() % 1000000));
        name.append(".tmp");
        temp = folder / name;
        if (!std::filesystem::exists(temp, ec) || attempt >= 16)
            break;
    }
    try {
        FileSink sink(temp);
        Archive ar(sink);
        body(ar);
        ar.flush();
        sink.close();
    } catch (const FileError& e) {
        std::filesystem::remove(temp, ec);
        // The user knows the file by its own name, not the temporary one.
        throw FileError::fromErrno(e.code() != 0 ? e.code() : EIO, path);
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
    // A replaced file keeps its permissions.
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status))
        std::filesystem::permissions(temp, status.permissions(), ec);
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        throw FileError::fromErrno(ec.value(), path);
    }
}

void writeProgramFile(const CDisplay& display, const std::filesystem::path& path)
{
    writeFileSafely(path, [&display](Archive& ar) { const_cast<CDisplay&>(display).serialize(ar); });
}

} // namespace glimra::model
