#include "CGlimraView.h"
#include "CMainFrame.h"
#include "MessageBoxes.h"
#include "model/InstallFolder.h"

#include <QApplication>
#include <QFile>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrel"));
    QCoreApplication::setApplicationName(QStringLiteral("Glimra"));
    glimra::model::setExecutableFolder(
        QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());

    glimra::app::MessageBoxes boxes;
    glimra::app::CMainFrame frame(boxes);
    // Without presets there is no program to show: the view has said why.
    if (!frame.view().setUp())
        return 1;
    frame.show();
    return app.exec();
}
