#include "dialogs/Dialogs.h"
#include "model/InstallFolder.h"
#include "shell/CGlimraApp.h"
#include "shell/SingleInstance.h"
#include "shell/StartupTrace.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    glimra::app::startupMark("main");
    QApplication application(argc, argv);
    glimra::app::startupMark("application made");
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Glimra"));
    glimra::model::setExecutableFolder(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

    // Before anything else: whether another copy runs. It ends this one silently.
    const glimra::app::SingleInstance instance(glimra::app::SingleInstance::defaultFolder());

    glimra::app::startupMark("instance checked");
    glimra::app::MessageBoxes boxes;
    glimra::app::Dialogs dialogs;
    glimra::app::CGlimraApp glimra(boxes, dialogs);
    if (!glimra.InitInstance(instance.alreadyExisted(), QCoreApplication::arguments().mid(1)))
        return glimra.exitCode();
    QApplication::exec();
    return glimra.ExitInstance();
}
