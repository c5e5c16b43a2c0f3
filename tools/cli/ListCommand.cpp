#include "CliSupport.h"
#include "Commands.h"
#include "model/Cp1252.h"

#include <cstdint>
#include <cstdlib>

namespace glimra::cli {

namespace {

// "%d:%02d" of whole minutes and seconds, as the program shows durations.
std::string minutesAndSeconds(std::int32_t ms)
{
    const std::int64_t seconds = std::llabs(static_cast<std::int64_t>(ms)) / 1000;
    const std::int64_t rest = seconds % 60;
    // Appended piece by piece: GCC 12 at -O3 wrongly reports overlapping copies in a chain
    // of operator+ that starts from a short literal.
    std::string text(ms < 0 ? "-" : "");
    text.append(std::to_string(seconds / 60)).append(rest < 10 ? ":0" : ":").append(std::to_string(rest));
    return text;
}

} // namespace

// list presets.dat: one line per preset, tab-separated: index, name, duration, grid.
int runList(const QStringList& args)
{
    const QString wrongUsage = QStringLiteral("list takes one presets file");
    const CliArguments line =
        parseArguments({.unknownOption = wrongUsage, .extraFile = wrongUsage, .missing = wrongUsage}, args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    const std::filesystem::path path = argumentPath(line.files.front());
    std::string text;
    const int status = reportFileFailures(path, [&] {
        const auto presets = readPresetsFile(path);
        for (std::size_t i = 0; i < presets->displays.size(); ++i) {
            const model::CDisplay& d = *presets->displays[i];
            text += std::to_string(i) + '\t' + model::cp1252ToUtf8(d.name) + '\t' +
                    minutesAndSeconds(d.duration) + '\t' + std::to_string(d.columns) + 'x' +
                    std::to_string(d.rows) + '\n';
        }
    });
    if (status != 0)
        return status;
    return writeStandardOutput(text) ? 0 : 1;
}

} // namespace glimra::cli
