/*
 * Starts the command-line program: it takes the first argument as a command name, finds it in a
 * table and returns the exit status of the function listed there. Help and version are answered
 * before the table is searched. One usage text serves both wrong command lines, where it goes to
 * standard error with status 2, and the help, which reshapes it line by line.
 */
#include "CliSupport.h"
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

namespace glimra::cli {

namespace {

struct Command
{
    // Compared with the whole first argument, case included.
    const char* name;
    // Receives the arguments after the command name; what it returns becomes the exit status of
    // the process.
    int (*run)(const QStringList&);
};

// A command can be run once it has an entry here. The usage and help texts below are separate and
// have to be extended by hand.
const Command kCommands[] = {
    {"dump", runDump},   {"build", runBuild},        {"list", runList},
    {"trace", runTrace}, {"from-midi", runFromMidi}, {"render-audio", runRenderAudio},
    {"edit", runEdit},
};

// helpUsage() depends on this layout: a heading line, then lines that each end in a newline and
// hold more than spaces. Without the last newline its search for a line end would give a null
// pointer.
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

// --help: what the program is, the usage above, and what each command does. The man page is
// made from this text during the build, so that the two say the same.
const char* const kHelpIntroduction =
    "Glimra's command-line companion: it reads, writes, generates, traces and renders Glimra\n"
    "program files (.glm) and preset files (presets.dat) without a window.\n";

const char* const kHelpCommands =
    "\n"
    "Commands:\n"
    "  dump FILE.glm                 print the program file as JSON\n"
    "  dump --presets presets.dat    print every preset as JSON\n"
    "  build FILE.json -o OUT.glm    write a program file from JSON in the form that\n"
    "                                dump prints\n"
    "  list presets.dat              print the presets' names, one a line\n"
    "  from-midi IN.mid -o OUT.glm   generate a program from a MIDI file; --pitch and\n"
    "                                --velocity choose what the notes' pitch and\n"
    "                                velocity drive (flicker, colour or contrast)\n"
    "  trace FILE.glm                play the light display without a window and print\n"
    "                                every flip as it happens (--seconds: how long)\n"
    "  render-audio FILE.glm -o OUT.wav\n"
    "                                render the program's sound as played from the\n"
    "                                start, at full volume, to a WAV file\n"
    "  edit IN.glm SCRIPT -o OUT.glm\n"
    "                                run the program editor on a script of user\n"
    "                                actions, one a line (SCRIPT: a file, or - for\n"
    "                                standard input)\n"
    "\n"
    "Options:\n"
    "  -h, --help                    print this help and exit\n"
    "      --version                 print the version and exit\n"
    "\n"
    "A wrong command line prints the usage on standard error and ends with status 2.\n";

// The usage above in the form help texts have ("Usage: ...", then "  or:  ..." for each other
// form, one line each), so that help and usage errors show the same command lines.
std::string helpUsage()
{
    // Empty until the first command line is added, which is how that line gets "Usage: " and the
    // later ones "  or:  ".
    std::string help;
    const char* line = std::strchr(kUsage, '\n') + 1; // past "usage:"
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        std::string text(line, end);
        const auto start = text.find_first_not_of(' ');
        // The 11 characters compared are "glimra-cli " with its space. A line that starts
        // otherwise, such as the indented "[--velocity ...]" under from-midi, continues the form
        // before it and is joined to it by one space.
        if (text.compare(start, 11, "glimra-cli ") == 0)
            help += std::string(help.empty() ? "Usage: " : "\n  or:  ") + text.substr(start);
        else
            help += ' ' + text.substr(start); // the rest of the line above
        line = end + 1;
    }
    // Forms are separated by a newline put before each later one, so the last still needs its own.
    return help + '\n';
}

} // namespace

// Returns the status as well as printing, so that callers can end with "return usageError(...)".
// With a null message only the usage is printed, as main does when there are no arguments.
int usageError(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "glimra-cli: %s\n", message);
    std::fputs(kUsage, stderr);
    return 2;
}

int usageError(const QString& message)
{
    // The converted text is a temporary that lives until this call has returned, which is long
    // enough because the overload only prints it.
    return usageError(qPrintable(message));
}

} // namespace glimra::cli

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = glimra::cli::argumentsOf(argc, argv);
    if (args.isEmpty())
        return glimra::cli::usageError();
    // Taking the name out leaves args with just what the command itself has to parse.
    const QString name = args.takeFirst();
    // Asked for, help and version go to standard output and end with success.
    if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
        std::fputs(glimra::cli::helpUsage().c_str(), stdout);
        std::fputs(glimra::cli::kHelpIntroduction, stdout);
        std::fputs(glimra::cli::kHelpCommands, stdout);
        return 0;
    }
    if (name == QLatin1String("--version")) {
        // GLIMRA_VERSION is joined to the text by the compiler, so it must be defined as a string
        // literal.
        std::puts("glimra-cli (Glimra) " GLIMRA_VERSION);
        return 0;
    }
    for (const auto& command : glimra::cli::kCommands)
        if (name == QLatin1String(command.name))
            return command.run(args);
    // Reached only when no table entry matched.
    return glimra::cli::usageError(qPrintable(QStringLiteral("unknown command '%1'").arg(name)));
}
