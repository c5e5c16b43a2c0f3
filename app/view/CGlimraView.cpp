#include "view/CGlimraView.h"

#include "dialogs/Dialogs.h"
#include "dialogs/EditorBoxPrompts.h"
#include "editor/EditProgramState.h"
#include "messages/MessageTable.h"
#include "model/InstallFolder.h"
#include "playback/FlickerEngine.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ScreenFit.h"

#include <QBackingStore>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <algorithm>

namespace glimra::app {

namespace {

//! The pattern's run-time values that an edit carries from the old pattern program to the one
//! built back from it, named once for both ways: PatternState and editor::CEdCarriedState
//! name them alike.
template <typename From, typename To> void copyCarried(const From& from, To& to)
{
    to.phaseLength = from.phaseLength;
    to.red = from.red;
    to.green = from.green;
    to.blue = from.blue;
    to.contrast = from.contrast;
    to.startTime = from.startTime;
    to.pauseTime = from.pauseTime;
    to.on = from.on;
}

} // namespace

CGlimraView::CGlimraView(MessageBoxes& boxes, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_boxes(boxes), m_dialogs(dialogs),
      m_sound(std::make_unique<ViewSound>(boxes, *this, playingQuery(),
                                          static_cast<const sound::LightShow&>(*this))),
      m_transport(std::make_unique<playback::Transport>(m_timers, *this, &m_sound->control()))
{
    // A view that is created again (tests, or a later window) makes timer callbacks live again.
    playback::setGuardWord(playback::kGuardAlive);
    // Every paint draws the whole display over the last frame; only an erase repaint clears
    // the background first, once.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // A device a few hundred parts per million off moves by well under a ms between two looks.
    m_driftCheck.setInterval(kDriftCheckIntervalMs);
    connect(&m_driftCheck, &QTimer::timeout, this, [this] {
        if (!m_transport->trackSoundDrift())
            m_driftCheck.stop();
    });
}

CGlimraView::~CGlimraView()
{
    m_transport->stop();
    m_sound->ShutdownSound();
    playback::setGuardWord(playback::kGuardGone);
    // The transport goes before the program it drives and the timer service it uses.
    m_transport.reset();
}

bool CGlimraView::setUp()
{
    std::string error;
    if (model::LoadPresets(m_presets, model::installationFolder(), error) < 0) {
        if (!error.empty())
            m_boxes.warning(this, QString::fromStdString(error));
        m_boxes.warning(this, QString::fromLatin1(model::kPresetsMessage));
        return false;
    }
    replaceDisplay(model::DisplayFromPreset(m_presets, 0), 0);
    return true;
}

void CGlimraView::startSound()
{
    // Once; and never after the exit has shut the sound down.
    if (m_soundStarted || m_tornDown)
        return;
    m_soundStarted = true;
    m_sound->InitSound();
    // At start-up the program's volumes count only where the volume controls came up.
    if (m_sound->volume().isAvailable()) {
        m_sound->applyProgramVolumes(*m_display);
        Q_EMIT volumesApplied();
    }
    m_sound->PrepareSound();
}

void CGlimraView::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_transport->stop();
    m_sound->ShutdownSound();
}

ViewSound::PlayingQuery CGlimraView::playingQuery()
{
    return [this] { return m_transport && m_transport->isPlaying() && !m_transport->isPaused(); };
}

std::int32_t CGlimraView::pausedProgramTime() const
{
    return m_transport ? m_transport->pausedProgramTime() : 0;
}

std::int32_t CGlimraView::flickerPeriod(std::size_t index) const
{
    return m_transport ? m_transport->patternState(index).period : 0;
}

void CGlimraView::setSoundDevices(ViewSound::Devices devices)
{
    m_transport->setSound(nullptr);
    m_sound = std::make_unique<ViewSound>(m_boxes, *this, playingQuery(),
                                          static_cast<const sound::LightShow&>(*this), std::move(devices));
    m_sound->setDisplay(m_display.get());
    m_transport->setSound(&m_sound->control());
}

void CGlimraView::replaceDisplay(std::unique_ptr<model::CDisplay> display, int presetIndex)
{
    m_transport->stop();
    // The transport forgets the old program here: its timers and run records go with it.
    m_transport->setDisplay(display.get());
    m_sound->setDisplay(display.get());
    // The old program is destroyed only now that nothing plays it and nothing points at it.
    std::swap(m_display, display);
    display.reset();
    m_presetIndex = presetIndex;
    ++m_displayGeneration;
    requestRepaint(true);
}

QSize CGlimraView::roomOnScreen() const
{
    const QScreen* s = screen();
    if (s == nullptr)
        return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    // The frame's decorations and the menu bar take their share of the work area; what of
    // the grid does not fit is not shown, as in a maximized window.
    int menuHeight = 0;
    if (const auto* mainWindow = qobject_cast<const QMainWindow*>(window()))
        menuHeight = mainWindow->menuBar()->sizeHint().height();
    const QSize room = s->availableGeometry().size() -
                       QSize(ScreenFit::kFrameAllowance, ScreenFit::kFrameAllowance + menuHeight);
    return room.expandedTo({64, 64});
}

QSize CGlimraView::fittedSize(const model::CDisplay& display)
{
    // Cells are drawn from (1, 1), so one pixel of margin on the left and top; the same is
    // left on the right and bottom. Sizes beyond what a widget can take are clamped.
    const auto span = [](std::int32_t cells, std::int32_t pixels) {
        const std::int64_t v = std::int64_t{cells} * pixels + 2;
        return static_cast<int>(std::clamp<std::int64_t>(v, 1, QWIDGETSIZE_MAX));
    };
    return {span(display.columns, display.cellWidth), span(display.rows, display.cellHeight)};
}

// The sizing rule. A frame's decorations belong to the window manager and have no fixed size
// here, so the rule fixes what is inside them instead: the view is exactly the grid's pixels
// plus one pixel on every side (columns x cell width + 2 by rows x cell height + 2), which
// shows the display with the one-pixel margin that drawing from (1, 1) intends; the frame's
// client area is the view's width by the view's height plus the menu bar's height, with the
// view at the bottom. The frame keeps that size until it is maximized; a maximized frame is
// restored first, a full-screen one keeps the screen.
void CGlimraView::FitFrameToDisplay()
{
    if (m_display == nullptr)
        return;
    QWidget* frame = window();
    // Full screen stays: the frame takes the program's size when it leaves full screen.
    if (frame != this && frame->isFullScreen())
        return;
    if (frame != this && frame->isMaximized())
        frame->showNormal();
    setFixedSize(fittedSize(*m_display).boundedTo(roomOnScreen()));
    Q_EMIT fittedToDisplay();
}

void CGlimraView::editProgram()
{
    if (m_display == nullptr)
        return;
    // Where the program stands now becomes the envelope editor's first time cursor.
    const std::int32_t position = m_transport->elapsedProgramTime();
    editor::EditCopy copy = editor::copyForEditing(*m_display);
    // Each pattern carries the run-time values it has now through the edit.
    for (std::size_t i = 0; i < copy.model->patternCount(); ++i)
        copyCarried(m_transport->patternState(i), copy.model->pattern(i).carried);
    EditorBoxPrompts prompts(m_boxes, this);
    editor::EditProgramState state(*copy.model, copy.settings, position, prompts);
    const std::uint64_t generation = m_displayGeneration;
    const bool accepted = m_dialogs.editProgram(this, state, prompts, m_timers);

    const bool built = accepted && state.changed() && generation == m_displayGeneration;
    editor::BuildBackChanges changes;
    if (built)
        changes = buildBack(state);
    if (changes.layout)
        FitFrameToDisplay();
    Q_EMIT programEdited(built, changes.duration);
}

editor::BuildBackChanges CGlimraView::buildBack(const editor::EditProgramState& state)
{
    // Sound is prepared again from the new settings before the next start.
    m_sound->programChanged();
    // The engine may be running the pattern programs that the build-back destroys: it stops
    // them and lets go of them first.
    for (const auto& program : m_display->programs)
        if (program)
            m_transport->forgetProgram(*program);
    const editor::BuildBackChanges changes = editor::buildBack(*m_display, state.model(), state.settings());
    for (std::size_t i = 0; i < m_display->programCount(); ++i) {
        playback::PatternState carried;
        copyCarried(state.model().pattern(i).carried, carried);
        m_transport->carryState(i, carried);
    }
    // The cell boxes kept between frames were made from the patterns just destroyed.
    m_layout = playback::DisplayLayout();
    // Every pattern is new, and the program starts again from its beginning.
    onControlStop();
    return changes;
}

void CGlimraView::onFileOptions()
{
    // The new value plays from the next start and is stored at exit.
    if (const auto macroMin = m_dialogs.options(this, m_transport->refreshInterval()))
        m_transport->setRefreshInterval(*macroMin);
}

void CGlimraView::onControlPlay()
{
    play();
    Q_EMIT playStarted();
}

void CGlimraView::play()
{
    m_transport->start();
    if (m_transport->isPlaying() && !m_transport->isPaused())
        m_driftCheck.start();
}

void CGlimraView::onControlPause()
{
    m_transport->pause();
    Q_EMIT playPaused();
}

void CGlimraView::onControlStop()
{
    m_transport->stop();
    requestRepaint(true);
    Q_EMIT playStopped();
}

void CGlimraView::requestRepaint(bool erase)
{
    if (erase)
        m_eraseNext.store(true);
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // From the timer thread, the repaint tick: a frame in which no pattern changed phase or
    // colour since the last one was drawn would draw the same pixels again, and is skipped.
    if (!erase && m_transport->changeCount() == m_paintedChanges.load())
        return;
    // At most one request waits in the event queue; later ticks ride on it, so a busy user
    // interface thread is not flooded.
    if (!m_repaintPosted.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_repaintPosted.store(false);
                update();
            },
            Qt::QueuedConnection);
    }
}

void CGlimraView::postStop()
{
    // Runs Stop on the user interface thread; dropped with the view if it is gone by then.
    QMetaObject::invokeMethod(
        this, [this] { onControlStop(); }, Qt::QueuedConnection);
}

void CGlimraView::showMessage(const report::Report& report)
{
    m_boxes.information(this, QString::fromStdString(messages::messageText(report)));
}

void CGlimraView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const bool erased = m_eraseNext.exchange(false);
    if (erased)
        painter.fillRect(rect(), palette().window());

    playback::RenderPlacement placement;
    const QWidget* frame = window();
    placement.maximized = frame != this && frame->isMaximized();
    if (const QScreen* s = screen()) {
        placement.screenWidth = s->geometry().width();
        placement.screenHeight = s->geometry().height();
    }
    // Cells beyond the view are never drawn: a grid larger than the screen costs only what
    // the screen shows.
    placement.visible = {0, 0, width(), height()};
    // The window keeps what was painted last. A paint of the whole view over the last frame
    // drawn whole, on the same surface, draws only the patterns whose colours changed.
    // Anything else draws every pattern: a cleared view, a part exposed alone, and a window
    // that was resized (its surface is made anew), moved the view within it or changed its
    // pixel ratio.
    // A grab or a print draws the view on another surface, which holds nothing of it yet.
    QBackingStore* store = backingStore();
    const bool onWindow = store != nullptr && painter.paintEngine() != nullptr &&
                          painter.paintEngine()->paintDevice() == store->paintDevice();
    const bool wholeView = onWindow && QRegion(rect()).subtracted(event->region()).isEmpty();
    const FrameSurface surface{frame->size(), mapTo(frame, QPoint(0, 0)), size(), devicePixelRatioF()};
    const bool changesOnly = !erased && wholeView && m_frameKept && surface == m_frameSurface;
    // Read before drawing: whatever changes meanwhile counts for the next frame.
    if (wholeView)
        m_paintedChanges.store(m_transport->changeCount());
    {
        playback::QtPainter adapter(painter);
        playback::renderDisplay(m_display.get(), m_transport->playbackState(), placement, m_layout, adapter,
                                changesOnly ? playback::FrameDraw::Changes : playback::FrameDraw::Whole);
    }
    // Only a paint of the whole view on the window is a frame a later paint may build on.
    m_frameKept = wholeView;
    m_frameSurface = surface;
}

void CGlimraView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
    QWidget::mousePressEvent(event);
}

void CGlimraView::resizeEvent(QResizeEvent* event)
{
    // Newly exposed parts hold nothing yet.
    m_eraseNext.store(true);
    QWidget::resizeEvent(event);
}

} // namespace glimra::app
