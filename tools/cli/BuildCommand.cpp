#include "CliSupport.h"
#include "Commands.h"

#include "json/ModelJson.h"

namespace glimra::cli {

// build FILE.json -o OUT.glm: a program file from one JSON display, through the same writer
// the program uses.
int runBuild(const QStringList& args)
{
    QString input;
    QString output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o")) {
            if (i + 1 == args.size())
                return usageError("build: -o needs a file name");
            if (!output.isEmpty())
                return usageError("build takes one output file");
            output = args[++i];
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return usageError(qPrintable(QStringLiteral("build: unknown option '%1'").arg(arg)));
        } else if (!input.isEmpty()) {
            return usageError("build takes one JSON file");
        } else {
            input = arg;
        }
    }
    if (input.isEmpty() || output.isEmpty())
        return usageError("build needs a JSON file and -o with the output file");

    const std::filesystem::path inputPath = argumentPath(input);
    const std::filesystem::path outputPath = argumentPath(output);
    std::string text;
    if (const int status = reportFileFailures(inputPath, [&] { text = readWholeFile(inputPath); }))
        return status;

    std::unique_ptr<model::CDisplay> display;
    try {
        display = displayFromJson(parseJsonObject(QByteArray::fromStdString(text)));
    } catch (const JsonError& e) {
        printError(inputPath.string() + ": " + e.what());
        return 2;
    }
    return reportFileFailures(outputPath, [&] { model::writeProgramFile(*display, outputPath); });
}

} // namespace glimra::cli
