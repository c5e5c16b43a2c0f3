#include "CliSupport.h"

#include <QFile>
#include <cstdio>

namespace glimra::cli {

std::filesystem::path argumentPath(const QString& argument)
{
    return std::filesystem::path(
        model::displayPath(std::filesystem::path(QFile::encodeName(argument).toStdString())));
}

std::unique_ptr<model::CPresets> readPresetsFile(const std::filesystem::path& path)
{
    model::FileSource source(path);
    model::Archive ar(source);
    auto presets = std::make_unique<model::CPresets>();
    presets->serialize(ar);
    return presets;
}

std::string readWholeFile(const std::filesystem::path& path)
{
    model::FileSource source(path);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t n = source.read(buffer, sizeof buffer))
        bytes.append(buffer, n);
    return bytes;
}

void printError(std::string_view message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

bool writeStandardOutput(std::string_view text)
{
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!ok)
        printError("glimra-cli: writing to standard output failed.");
    return ok;
}

} // namespace glimra::cli
