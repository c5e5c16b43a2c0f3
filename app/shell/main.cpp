#include "dialogs/Dialogs.h"
#include "messages/MessageTable.h"
#include "model/FileNames.h"
#include "model/InstallFolder.h"
#include "shell/CGlimraApp.h"
#include "shell/FileCommands.h"
#include "shell/LazyIconStyle.h"
#include "shell/SingleInstance.h"
#include "shell/StartupTrace.h"
#include "shell/StartupWarmUp.h"
#include "sound/PortAudioOutput.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// --help and --version are answered before the application object exists, so that they work
// without a display (a packager's build runs them to make the man page from this text).
const char* const kHelp =
    "Usage: glimra [OPTION]... [FILE.glm]\n"
    "Glimra plays, edits and creates light-and-sound programs: timed light shows drawn as a grid\n"
    "of coloured cells that flicker at changing rates, with a binaural-beat tone, Ogg Vorbis\n"
    "music and MIDI music in step.\n"
    "\n"
    "With FILE.glm it opens that program file; without, it shows the first ready-made display.\n"
    "When Glimra is running already, the file is handed to the running copy, which opens it;\n"
    "if that copy does not take it, glimra says so and exits with status 1.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n"
    "\n"
    "Options for measuring, which report on standard error:\n"
    "      --audio-latency-ms=MS  ask the sound device for MS milliseconds of latency in place\n"
    "                             of the program's own figure (a device that needs more for\n"
    "                             steady sound gets its own)\n"
    "      --audio-stats          print each sound stream's callbacks, underflows and\n"
    "                             latencies as the stream closes\n"
    "      --startup-trace        print the milliseconds since the start at each step of the\n"
    "                             start-up, up to the main window's first frame\n"
    "\n"
    "Qt's own options (for example -platform or -display) are accepted too.\n"
    "\n"
    "Warning: flickering light can trigger seizures in people with photosensitive epilepsy,\n"
    "and the binaural beat is meant for headphones at a low volume. Glimra shows the whole\n"
    "warning at its start.\n";

constexpr std::string_view kLatencyOption = "--audio-latency-ms";

//! The program's own command-line options.
struct Options
{
    //! What the command line asks to be answered instead of starting: the first of --help,
    //! --version or a wrong option.
    enum class Answer
    {
        None,
        Help,
        Version,
        Wrong
    } answer = Answer::None;
    std::string wrong; // what is wrong, for Answer::Wrong
    glimra::sound::PortAudioOutput::Measuring audio;
    bool startupTrace = false;
};

//! Milliseconds above 0, written as a whole number; 0 for anything else.
int milliseconds(std::string_view text)
{
    int ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    return error == std::errc() && end == text.data() + text.size() && ms > 0 ? ms : 0;
}

//! Reads the program's own options and takes them out of argv, leaving Qt's options and the
//! file name to the application object (an option's value is no file name).
Options takeOptions(int& argc, char* argv[])
{
    Options options;
    const auto firstAnswer = [&options](Options::Answer a) {
        if (options.answer == Options::Answer::None)
            options.answer = a;
    };
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            firstAnswer(Options::Answer::Help);
        } else if (argument == "--version") {
            firstAnswer(Options::Answer::Version);
        } else if (argument == "--audio-stats") {
            options.audio.printStatistics = true;
        } else if (argument == "--startup-trace") {
            options.startupTrace = true;
        } else if (argument == kLatencyOption || argument.starts_with(std::string(kLatencyOption) + "=")) {
            // The value follows the option, after "=" or as the next argument.
            std::string_view value;
            if (argument.size() > kLatencyOption.size())
                value = argument.substr(kLatencyOption.size() + 1);
            else if (i + 1 < argc)
                value = argv[++i];
            const int ms = milliseconds(value);
            if (ms > 0) {
                options.audio.latency = ms / 1000.0;
            } else if (options.answer == Options::Answer::None) {
                firstAnswer(Options::Answer::Wrong);
                options.wrong = std::string(kLatencyOption) + " needs a whole number of milliseconds above 0";
                if (!value.empty())
                    options.wrong += ", not '" + std::string(value) + "'";
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

//! Answers what the options ask instead of starting; its exit status.
int answer(const Options& options)
{
    if (options.answer == Options::Answer::Help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (options.answer == Options::Answer::Version) {
        std::puts("glimra (Glimra) " GLIMRA_VERSION);
        return 0;
    }
    std::fprintf(stderr, "glimra: %s\nTry 'glimra --help' for more information.\n", options.wrong.c_str());
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const Options options = takeOptions(argc, argv);
    if (options.answer != Options::Answer::None)
        return answer(options);
    if (options.startupTrace)
        glimra::app::traceStartup();
    glimra::sound::PortAudioOutput::setMeasuring(options.audio);
    glimra::app::startupMark("main");
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A desktop that shows programs' menus in a bar of its own is asked over the session bus.
    // Where the environment names no bus, no such desktop can be reached, and asking would
    // only hold up the first frame: the menu bar stays in the window.
    if (!glimra::app::sessionBusKnown())
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
#endif
    // The fonts, and the session bus the menu bar asks, get ready beside the window's making.
    glimra::app::StartupWarmUp warmUp;
    QApplication application(argc, argv);
    // Before any widget: the menu bar's hidden extension button loads no picture at its making.
    QApplication::setStyle(new glimra::app::LazyIconStyle);
    glimra::app::startupMark("application made");
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Glimra"));
    QCoreApplication::setApplicationVersion(QStringLiteral(GLIMRA_VERSION));
    // The window belongs to the installed desktop entry (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral(GLIMRA_APP_ID));
    glimra::model::setExecutableFolder(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    // The arguments Qt left, each keeping every byte: a file name that is not UTF-8 still
    // names its file.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromStdU16String(glimra::model::fileNameToText(argv[i])));

    // Before anything else: whether another copy runs. This one then hands the file it was
    // asked to open to the running copy and ends without a window or a message.
    glimra::app::SingleInstance instance(glimra::app::SingleInstance::defaultFolder());
    if (instance.alreadyExisted()) {
        const QString file = glimra::app::CGlimraApp::fileArgument(arguments);
        // Without a window this copy can only say on its standard error that the file was
        // not opened, and end with a failure.
        if (const QString path = glimra::app::FileCommands::absoluteFileName(file);
            !file.isEmpty() && !instance.handOver(path)) {
            const std::string text = glimra::messages::messageText(
                {glimra::report::Cause::HandOverFailed, QFile::encodeName(path).toStdString()});
            std::fprintf(stderr, "glimra: %s\n", text.c_str());
            warmUp.finish();
            return 1;
        }
    } else {
        // Only a copy that builds a window needs its fonts and the bus.
        warmUp.applicationMade();
    }

    glimra::app::startupMark("instance checked");
    glimra::app::MessageBoxes boxes;
    glimra::app::Dialogs dialogs;
    glimra::app::CGlimraApp glimra(boxes, dialogs);
    // Files from later copies wait in the event loop until the start-up has gone far enough
    // to take them (a file that comes during the Welcome dialog opens with the main window).
    if (!instance.alreadyExisted())
        glimra.setListenForLaterCopies([&instance, &glimra] {
            instance.listen([&glimra](const QString& path) { glimra.receiveHandedOverFile(path); });
        });
    const bool started = glimra.InitInstance(instance.alreadyExisted(), arguments);
    // What the thread made is Qt's: it ends while the application object is there.
    warmUp.finish();
    if (!started)
        return glimra.exitCode();
    QApplication::exec();
    return glimra.ExitInstance();
}
