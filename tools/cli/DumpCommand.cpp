#include "CliSupport.h"
#include "Commands.h"

#include "json/ModelJson.h"

namespace glimra::cli {

// dump FILE.glm | dump --presets presets.dat: the file as indented JSON on standard output.
int runDump(const QStringList& args)
{
    bool presets = false;
    QString file;
    for (const QString& arg : args) {
        if (arg == QLatin1String("--presets"))
            presets = true;
        else if (arg.startsWith(QLatin1Char('-')))
            return usageError(qPrintable(QStringLiteral("dump: unknown option '%1'").arg(arg)));
        else if (!file.isEmpty())
            return usageError("dump takes one file");
        else
            file = arg;
    }
    if (file.isEmpty())
        return usageError("dump needs a file");

    const std::filesystem::path path = argumentPath(file);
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
