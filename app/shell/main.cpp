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
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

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
    "Qt's own options (for example -platform or -display) are accepted too.\n"
    "\n"
    "Warning: flickering light can trigger seizures in people with photosensitive epilepsy,\n"
    "and the binaural beat is meant for headphones at a low volume. Glimra shows the whole\n"
    "warning at its start.\n";

// Whether a command-line question was answered; its exit status is then in status.
bool answeredQuestion(int argc, char* argv[], int& status)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("glimra (Glimra) " GLIMRA_VERSION);
            status = 0;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (int status = 0; answeredQuestion(argc, argv, status))
        return status;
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
