#include "CliSupport.h"
#include "Commands.h"

#include "json/ModelJson.h"

namespace glimra::cli {

// dump FILE.glm | dump --presets presets.dat: the file as indented JSON on standard output.
int runDump(const QStringList& args)
{
    const CliArguments line = parseArguments({.options = {{.name = QStringLiteral("presets")}},
                                              .unknownOption = QStringLiteral("dump: unknown option '%1'"),
                                              .extraFile = QStringLiteral("dump takes one file"),
                                              .missing = QStringLiteral("dump needs a file")},
                                             args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    const bool presets = line.values.contains(QStringLiteral("presets"));

    const std::filesystem::path path = argumentPath(line.files.front());
    std::string text;
    // The whole text is made before anything is written, so a failure leaves standard
    // output empty.
    const int status = reportFileFailures(path, [&] {
        text = presets ? presetsToJsonText(*readPresetsFile(path))
                       : displayToJsonText(*model::readProgramFile(path));
    });
    if (status != 0)
        return status;
    return writeStandardOutput(text) ? 0 : 1;
}

} // namespace glimra::cli
