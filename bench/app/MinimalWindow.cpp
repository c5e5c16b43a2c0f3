// The yardstick of the start-up benchmark: the least a Qt program does to show one window.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal Qt window"));
    window.resize(386, 262);
    window.show();
    return QApplication::exec();
}
