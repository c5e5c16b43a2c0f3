#include "CGlimraView.h"

#include "CMainFrame.h"
#include "MessageBoxes.h"
#include "model/InstallFolder.h"
#include "playback/FlickerEngine.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>

namespace glimra::app {

CGlimraView::CGlimraView(MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_boxes(boxes), m_transport(std::make_unique<playback::Transport>(m_timers, *this))
{
    // A view that is created again (tests, or a later window) makes timer callbacks live again.
    playback::setGuardWord(playback::kGuardAlive);
    // Every paint draws the whole display over the last frame; only an erase repaint clears
    // the background first, once.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

CGlimraView::~CGlimraView()
{
    m_transport->stop();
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
    replaceDisplay(model::DisplayFromPreset(m_presets, 0, m_transport.get()), 0);
    FitFrameToDisplay();
    return true;
}

void CGlimraView::replaceDisplay(std::unique_ptr<model::CDisplay> display, int presetIndex)
{
    m_transport->stop();
    m_transport->setDisplay(display.get());
    // The old program is destroyed only now that nothing plays it and nothing points at it.
    std::swap(m_display, display);
    display.reset();
    m_presetIndex = presetIndex;
    requestRepaint(true);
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
// view at the bottom. The frame keeps that size (it cannot be resized by dragging) until it is
// maximized; a maximized frame is restored first.
void CGlimraView::FitFrameToDisplay()
{
    if (m_display == nullptr)
        return;
    QWidget* frame = window();
    if (frame != this && frame->isMaximized())
        frame->showNormal();
    setFixedSize(fittedSize(*m_display));
    if (auto* mainFrame = qobject_cast<CMainFrame*>(frame))
        mainFrame->fitAroundView();
}

void CGlimraView::onControlPlay()
{
    m_transport->start();
}

void CGlimraView::onControlPause()
{
    m_transport->pause();
}

void CGlimraView::onControlStop()
{
    m_transport->stop();
    requestRepaint(true);
}

void CGlimraView::requestRepaint(bool erase)
{
    if (erase)
        m_eraseNext.store(true);
    if (QThread::currentThread() == thread()) {
        update();
        return;
    }
    // From the timer thread: at most one request waits in the event queue; later ticks ride
    // on it, so a busy user interface thread is not flooded.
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

void CGlimraView::showMessage(const std::string& text)
{
    m_boxes.information(this, QString::fromStdString(text));
}

void CGlimraView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_eraseNext.exchange(false))
        painter.fillRect(rect(), palette().window());

    playback::RenderPlacement placement;
    const QWidget* frame = window();
    placement.maximized = frame != this && frame->isMaximized();
    if (const QScreen* s = screen()) {
        placement.screenWidth = s->geometry().width();
        placement.screenHeight = s->geometry().height();
    }
    playback::QtPainter adapter(painter);
    playback::renderDisplay(m_display.get(), placement, adapter);
}

void CGlimraView::resizeEvent(QResizeEvent* event)
{
    // Newly exposed parts hold nothing yet.
    m_eraseNext.store(true);
    QWidget::resizeEvent(event);
}

} // namespace glimra::app
