#include "dialogs/Dialogs.h"
#include "model/InstallFolder.h"
#include "shell/CGlimraApp.h"
#include "shell/SingleInstance.h"
#include "shell/StartupTrace.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    glimra::app::startupMark("main");
    QApplication application(argc, argv);
    glimra::app::startupMark("application made");
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Glimra"));
    glimra::model::setExecutableFolder(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

    // Before anything else: whether another copy runs. This one then hands the file it was
    // asked to open to the running copy and ends without a window or a message.
    glimra::app::SingleInstance instance(glimra::app::SingleInstance::defaultFolder());
    if (instance.alreadyExisted()) {
        const QString file = glimra::app::CGlimraApp::fileArgument(QCoreApplication::arguments().mid(1));
        if (!file.isEmpty())
            instance.handOver(QFileInfo(file).absoluteFilePath());
    }

    glimra::app::startupMark("instance checked");
    glimra::app::MessageBoxes boxes;
    glimra::app::Dialogs dialogs;
    glimra::app::CGlimraApp glimra(boxes, dialogs);
    // Files from later copies wait in the event loop until the start-up has gone far enough
    // to take them (a file that comes during the Welcome dialog opens with the main window).
    if (!instance.alreadyExisted())
        instance.listen([&glimra](const QString& path) { glimra.receiveHandedOverFile(path); });
    if (!glimra.InitInstance(instance.alreadyExisted(), QCoreApplication::arguments().mid(1)))
        return glimra.exitCode();
    QApplication::exec();
    return glimra.ExitInstance();
}
