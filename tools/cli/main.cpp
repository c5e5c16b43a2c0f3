#include "CliSupport.h"
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace glimra::cli {

namespace {

struct Command
{
    const char* name;
    int (*run)(const QStringList&);
};

const Command kCommands[] = {
    {"dump", runDump},   {"build", runBuild},        {"list", runList},
    {"trace", runTrace}, {"from-midi", runFromMidi}, {"render-audio", runRenderAudio},
    {"edit", runEdit},
};

const char* const kUsage = "usage:\n"
                           "  glimra-cli dump FILE.glm\n"
                           "  glimra-cli dump --presets presets.dat\n"
                           "  glimra-cli build FILE.json -o OUT.glm\n"
                           "  glimra-cli list presets.dat\n"
                           "  glimra-cli from-midi IN.mid -o OUT.glm [--pitch flicker|colour|contrast]\n"
                           "                      [--velocity flicker|colour|contrast]\n"
                           "  glimra-cli trace FILE.glm [--seconds S]\n"
                           "  glimra-cli render-audio FILE.glm -o OUT.wav [--seconds S]\n"
                           "  glimra-cli edit IN.glm SCRIPT -o OUT.glm [--position MS]\n";

} // namespace

int usageError(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "glimra-cli: %s\n", message);
    std::fputs(kUsage, stderr);
    return 2;
}

int usageError(const QString& message)
{
    return usageError(qPrintable(message));
}

} // namespace glimra::cli

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = glimra::cli::argumentsOf(argc, argv);
    if (args.isEmpty())
        return glimra::cli::usageError();
    const QString name = args.takeFirst();
    for (const auto& command : glimra::cli::kCommands)
        if (name == QLatin1String(command.name))
            return command.run(args);
    return glimra::cli::usageError(qPrintable(QStringLiteral("unknown command '%1'").arg(name)));
}
