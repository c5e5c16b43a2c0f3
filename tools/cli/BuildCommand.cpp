#include "CliSupport.h"
#include "Commands.h"

#include "json/ModelJson.h"

namespace glimra::cli {

// build FILE.json -o OUT.glm: a program file from one JSON display, through the same writer
// the program uses.
int runBuild(const QStringList& args)
{
    const CliArguments line =
        parseArguments({.options = {{.name = QStringLiteral("o"),
                                     .missingValue = QStringLiteral("build: -o needs a file name"),
                                     .givenTwice = QStringLiteral("build takes one output file"),
                                     .required = true}},
                        .unknownOption = QStringLiteral("build: unknown option '%1'"),
                        .extraFile = QStringLiteral("build takes one JSON file"),
                        .missing = QStringLiteral("build needs a JSON file and -o with the output file")},
                       args);
    if (!line.error.isEmpty())
        return usageError(line.error);

    const std::filesystem::path inputPath = argumentPath(line.files.front());
    const std::filesystem::path outputPath = argumentPath(line.values.value(QStringLiteral("o")));
    std::string text;
    if (const int status = reportFileFailures(inputPath, [&] { text = readWholeFile(inputPath); }))
        return status;

    std::unique_ptr<model::CDisplay> display;
    std::vector<std::string> lossy;
    try {
        display = displayFromJson(parseJsonObject(QByteArray::fromStdString(text)), &lossy);
    } catch (const JsonError& e) {
        printError(inputPath.string() + ": " + e.what());
        return 2;
    }
    // A program file holds Windows-1252 text; the program is still written, and the user
    // learns which texts changed.
    for (const std::string& place : lossy)
        printError(inputPath.string() + ": " + place +
                   ": characters that Windows-1252 cannot hold are written as \"?\"");
    return reportFileFailures(outputPath, [&] { model::writeProgramFile(*display, outputPath); });
}

} // namespace glimra::cli
