#include "shell/CGlimraApp.h"

#include "dialogs/Dialogs.h"
#include "settings/AppSettings.h"
#include "shell/CMainFrame.h"
#include "shell/DesktopIntegration.h"
#include "shell/FileCommands.h"
#include "shell/StartupTrace.h"
#include "view/CGlimraView.h"
#include "widgets/HelpWindow.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QStandardPaths>
#include <QWidget>
#include <functional>
#include <utility>

namespace glimra::app {

namespace {

CGlimraApp* g_instance = nullptr;

//! Runs a task once its watched widget has been painted for the first time, from the event
//! loop after that paint, then goes. Owned by the widget, so that a widget that goes first
//! takes the task with it.
class AfterFirstPaint final : public QObject
{
public:
    AfterFirstPaint(QWidget& widget, std::function<void()> task) : QObject(&widget), m_task(std::move(task))
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_task) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const std::function<void()> task = std::move(m_task);
                    deleteLater();
                    task();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_task;
};

} // namespace

CGlimraApp::CGlimraApp(MessageBoxes& boxes, Dialogs& dialogs)
    : m_boxes(boxes), m_dialogs(dialogs), m_helpKeys(HelpWindow::installKeys(qApp))
{
    m_handOverRetry.setInterval(kHandOverRetryMs);
    connect(&m_handOverRetry, &QTimer::timeout, this, &CGlimraApp::deliverHandedOverFile);
    g_instance = this;
}

CGlimraApp::~CGlimraApp()
{
    m_frame.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

CGlimraApp* CGlimraApp::instance()
{
    return g_instance;
}

bool CGlimraApp::InitInstance(bool alreadyRunning, const QStringList& arguments)
{
    m_exitCode = 0;
    // A second copy ends silently: no window, no message, and its file stays unopened.
    if (alreadyRunning)
        return false;

    m_recentFiles.load();
    startupMark("recent files read");
    m_pendingFile.clear();

    if (AppSettings::readInt(AppSettings::kSection, AppSettings::kSuppressWelcome, 0) == 0) {
        // The Welcome dialog shows the program's icon, and a file from a later copy waits
        // for the main window while the user reads it.
        meetTheDesktop();
        const WelcomeAnswer answer = m_dialogs.welcome();
        if (answer.choice == WelcomeAnswer::Choice::DontContinue)
            return false;
        if (answer.choice == WelcomeAnswer::Choice::Continue && answer.dontShowAgain)
            AppSettings::writeInt(AppSettings::kSection, AppSettings::kSuppressWelcome, 1);
    }

    if (const QString file = fileArgument(arguments); !file.isEmpty())
        OpenDocumentFile(file);

    // A file that fails to open never stops the start: the view reports it and shows the
    // first preset.
    startupMark("making main window");
    m_frame = std::make_unique<CMainFrame>(m_boxes, m_dialogs);
    startupMark("main window made");
    if (!m_frame->setUp(CMainFrame::SoundStart::AfterFirstPaint)) {
        m_frame.reset();
        m_exitCode = 1;
        return false;
    }
    startupMark("view set up");
    // The desktop learns the program's file type once the first frame is on the screen: on the
    // first start that writes files and compiles the MIME database, which the frame does not
    // need.
    const QString dataHome = m_dataHome.isEmpty()
                                 ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                 : m_dataHome;
    // The icon, too, belongs to the window manager's decoration and the task list, not to the
    // frame's contents: reading it loads the image format plugins, which waits for the frame.
    // So does the door for files from later copies, which wait for it.
    new AfterFirstPaint(m_frame->view(), [this, dataHome] {
        meetTheDesktop();
        DesktopIntegration::registerDocumentType(dataHome, QCoreApplication::applicationFilePath());
    });
    m_frame->show();
    startupMark("main window shown");
    m_frame->setAcceptDrops(true);
    return true;
}

QString CGlimraApp::fileArgument(const QStringList& arguments)
{
    // The first argument that is not an option names a file. Unlike on the program's first
    // platform, "/" begins a path here, not an option.
    for (const QString& argument : arguments)
        if (!argument.startsWith(QLatin1Char('-')) && !argument.isEmpty())
            return argument;
    return {};
}

void CGlimraApp::receiveHandedOverFile(const QString& path)
{
    m_handedOver = path;
    deliverHandedOverFile();
}

void CGlimraApp::deliverHandedOverFile()
{
    if (m_handedOver.isEmpty())
        return;
    // A modal dialog (a save question, the New dialog, a file dialog) finishes first: the
    // file waits for it, as a file dropped meanwhile would.
    if (QApplication::activeModalWidget() != nullptr) {
        if (!m_handOverRetry.isActive())
            m_handOverRetry.start();
        return;
    }
    m_handOverRetry.stop();
    const QString path = std::exchange(m_handedOver, QString());
    if (m_frame != nullptr) {
        // The user asked for the file on the desktop: the window comes to the front for it.
        if (m_frame->isMinimized())
            m_frame->setWindowState(m_frame->windowState() & ~Qt::WindowMinimized);
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
    }
    OpenDocumentFile(path);
}

bool CGlimraApp::OpenDocumentFile(const QString& path)
{
    m_pendingFile = path.isEmpty() ? path : FileCommands::absoluteFileName(path);
    if (m_frame != nullptr && !m_openPosted) {
        // Posted, so that the open runs from the event loop once the command or drop that
        // handed the file in has finished. Files handed in meanwhile only replace the pending
        // path: the last one is opened, once.
        m_openPosted = true;
        FileCommands* files = &m_frame->files();
        QMetaObject::invokeMethod(
            &m_frame->view(), [files] { files->openPendingFile(); }, Qt::QueuedConnection);
    }
    return false;
}

const QString& CGlimraApp::takePendingOpen()
{
    m_openPosted = false;
    return m_pendingFile;
}

int CGlimraApp::ExitInstance()
{
    m_frame.reset();
    m_recentFiles.save();
    return 0;
}

void CGlimraApp::meetTheDesktop()
{
    setProgramIcon();
    if (const std::function<void()> listen = std::exchange(m_listenForLaterCopies, nullptr))
        listen();
}

void CGlimraApp::setProgramIcon()
{
    if (!QGuiApplication::windowIcon().isNull())
        return;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/glimra/io.github.glimra.Glimra.png")));
}

void CGlimraApp::onAppAbout()
{
    m_dialogs.about(m_frame.get());
}

} // namespace glimra::app
