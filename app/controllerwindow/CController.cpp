#include "controllerwindow/CController.h"

#include "controllerwindow/CControllerDialog.h"
#include "model/Cp1252.h"
#include "settings/AppSettings.h"
#include "view/CGlimraView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace glimra::app {

namespace {

QSize primaryScreenSize()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return {};
}

bool onSomeScreen(const QRect& place)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(place))
            return true;
    return false;
}

//! Shows a window once its owner is first shown, so that it does not stand alone on the screen
//! while its owner is still being set up.
class ShowWithOwner final : public QObject
{
public:
    ShowWithOwner(QWidget& owner, QWidget& window) : QObject(&window), m_window(window)
    {
        owner.installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_window.show();
            deleteLater();
        }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

CController::CController(CGlimraView& view, FileRequests files)
    : m_view(view), m_files(std::move(files)), m_state(*this)
{
    QObject::connect(&view, &CGlimraView::playStarted, &m_follower, [this] { SyncRunning(); });
    QObject::connect(&view, &CGlimraView::playPaused, &m_follower, [this] { SyncPaused(); });
    QObject::connect(&view, &CGlimraView::playStopped, &m_follower, [this] { SyncStopped(); });
    QObject::connect(&view, &CGlimraView::programEdited, &m_follower,
                     [this](bool built, bool durationChanged) { programEdited(built, durationChanged); });
    QObject::connect(&view, &CGlimraView::volumesApplied, &m_follower, [this] { ShowVolumes(); });
}

CController::~CController()
{
    // Closing the program closes the window where it stands, without storing its place.
    if (CControllerDialog* window = m_window.data()) {
        window->detach();
        delete window;
    }
}

void CController::closeForExit()
{
    CControllerDialog* window = m_window.data();
    if (window == nullptr)
        return;
    // Gone before the program's windows are closed one by one, so that nothing takes this for
    // the user's close and stores the place.
    m_window.clear();
    window->detach();
    window->hide();
    window->deleteLater();
}

void CController::open(QPoint defaultPlace, bool activate)
{
    auto* window = new CControllerDialog(m_state, m_view.window());
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    window->adjustSize();
    const char* section = AppSettings::kSection;
    QPoint place(AppSettings::readInt(section, AppSettings::kControllerX, defaultPlace.x()),
                 AppSettings::readInt(section, AppSettings::kControllerY, defaultPlace.y()));
    // A place on a screen that has gone would leave the controller out of sight for good:
    // it comes back at its default place.
    if (!QGuiApplication::screens().isEmpty() && !onSomeScreen(QRect(place, window->frameGeometry().size())))
        place = defaultPlace;
    window->move(place);
    m_window = window;
    QWidget* owner = m_view.window();
    if (owner == window->parentWidget() && !owner->isVisible()) {
        new ShowWithOwner(*owner, *window);
        return;
    }
    window->show();
    // Where the platform activates every window it shows, the main window takes the keyboard
    // back.
    if (!activate && owner != window)
        owner->activateWindow();
}

void CController::close()
{
    CControllerDialog* window = m_window.data();
    if (window == nullptr)
        return;
    const QPoint place = window->pos();
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kControllerX, place.x());
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kControllerY, place.y());
    m_window.clear();
    // The window may be closing from one of its own buttons: it goes once that has returned.
    window->detach();
    window->hide();
    window->deleteLater();
}

void CController::ToggleController()
{
    if (isOpen()) {
        close();
    } else {
        const QSize screen = primaryScreenSize();
        const char* section = AppSettings::kSection;
        open({AppSettings::readInt(section, AppSettings::kFrameX, screen.width() / 2),
              AppSettings::readInt(section, AppSettings::kFrameY, screen.height() / 2)},
             true);
        // The window opens on the program as it plays now.
        m_state.takePlayback(playback());
        ShowProgram();
        if (m_view.sound().volume().isAvailable())
            ShowVolumes();
    }
    m_view.FitFrameToDisplay();
}

void CController::CloseController()
{
    close();
    m_view.FitFrameToDisplay();
}

void CController::OpenAtStartUp()
{
    if (isOpen())
        return;
    const QSize screen = primaryScreenSize();
    // The main window keeps the keyboard: the controller comes up beside it.
    open({screen.width() / 2 + kStartUpOffsetX, screen.height() / 2 + kStartUpOffsetY}, false);
    ShowProgram();
    m_state.setPosition(0);
    m_state.clearRunning();
}

void CController::SetDuration(std::int32_t ms)
{
    if (isOpen())
        m_state.setDuration(ms);
}

void CController::SetName(const std::string& name)
{
    if (isOpen())
        m_state.setName(name);
}

void CController::SetPosition(std::int32_t ms)
{
    if (isOpen())
        m_state.setPosition(ms);
}

void CController::SyncRunning()
{
    if (isOpen())
        m_state.syncRunning();
}

void CController::SyncPaused()
{
    if (isOpen())
        m_state.syncPaused();
}

void CController::SyncStopped()
{
    if (isOpen())
        m_state.syncStopped();
}

void CController::PauseForEdit()
{
    if (isOpen())
        m_state.pauseForEdit();
}

void CController::ShowProgram()
{
    const model::CDisplay* display = m_view.display();
    if (!isOpen() || display == nullptr)
        return;
    m_state.setDuration(display->duration);
    m_state.setName(model::cp1252ToUtf8(display->name));
}

void CController::ShowVolumes()
{
    if (!isOpen())
        return;
    const sound::VolumeService& volume = m_view.sound().volume();
    m_state.setWaveSlider(volume.sliderPositionOf(sound::VolumeService::Line::Wave));
    m_state.setMidiSlider(volume.sliderPositionOf(sound::VolumeService::Line::Midi));
}

void CController::programEdited(bool built, bool durationChanged)
{
    if (built) {
        // The controller is given the program's name as each pattern is made.
        if (m_view.display() != nullptr && !m_view.display()->programs.empty())
            SetName(model::cp1252ToUtf8(m_view.display()->name));
        SetPosition(0);
    }
    if (durationChanged && isOpen()) {
        SetDuration(m_view.display()->duration);
        m_state.clearRunning();
        SetPosition(0);
    }
}

void CController::ProgramLoaded()
{
    SyncStopped();
    ShowProgram();
    ShowVolumes();
}

void CController::requestClose()
{
    CloseController();
}

void CController::requestPlay()
{
    m_view.play();
}

void CController::requestPause()
{
    if (m_view.transport().isPlaying())
        m_view.transport().pause();
}

void CController::requestStop()
{
    m_view.transport().stop();
    m_view.requestRepaint(true);
}

void CController::requestEdit()
{
    // The window's Edit has paused playback already, through its own Pause action.
    m_view.editProgram();
}

void CController::requestOpen()
{
    m_files.open();
}

void CController::requestNew()
{
    m_files.newProgram();
}

void CController::requestJump(int seconds)
{
    m_view.transport().jumpTo(seconds);
}

void CController::requestPausedRepaint()
{
    m_view.requestRepaint(false);
}

void CController::requestSaveAs()
{
    m_files.saveAs();
}

void CController::requestWaveVolume(int percent)
{
    m_view.sound().setWaveVolume(percent);
}

void CController::requestMidiVolume(int percent)
{
    m_view.sound().setMidiVolume(percent);
}

PlaybackSnapshot CController::playback() const
{
    const playback::Transport& transport = m_view.transport();
    PlaybackSnapshot snapshot;
    snapshot.playing = transport.isPlaying();
    snapshot.paused = snapshot.playing && transport.isPaused();
    snapshot.elapsedMs = snapshot.playing ? transport.elapsedProgramTime() : 0;
    return snapshot;
}

} // namespace glimra::app
