#include "CMainFrame.h"

#include "CGlimraView.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

namespace glimra::app {

namespace {

// The frame's size before the view first fits it to a program.
constexpr int kDefaultWidth = 168;
constexpr int kDefaultHeight = 236;

} // namespace

CMainFrame::CMainFrame(MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), m_view(new CGlimraView(boxes, this))
{
    setWindowTitle(QStringLiteral("Glimra"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setCentralWidget(m_view);
    buildMenus();

    QRect placement(0, 0, kDefaultWidth, kDefaultHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->geometry().size();
        placement.setWidth(s.width() <= kDefaultWidth ? s.width() : kDefaultWidth);
        placement.setHeight(s.height() <= kDefaultHeight ? s.height() : kDefaultHeight);
        placement.moveTo(s.width() <= kDefaultWidth ? 0 : (s.width() - kDefaultWidth) / 2,
                         s.height() <= kDefaultHeight ? 0 : (s.height() - kDefaultHeight) / 2);
    }
    move(placement.topLeft());
    setFixedSize(placement.size());
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::addCommand(QMenu* menu, const char* text, int id)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    return action;
}

void CMainFrame::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // The text after the tab is only shown: the item has no shortcut, so Alt+X does nothing.
    QAction* exit = addCommand(file, "E&xit\tAlt+X", kIdAppExit);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* control = menuBar()->addMenu(QStringLiteral("&Control"));
    connect(addCommand(control, "&Play", kIdControlPlay), &QAction::triggered, m_view,
            &CGlimraView::onControlPlay);
    connect(addCommand(control, "Pa&use", kIdControlPause), &QAction::triggered, m_view,
            &CGlimraView::onControlPause);
    connect(addCommand(control, "&Stop", kIdControlStop), &QAction::triggered, m_view,
            &CGlimraView::onControlStop);
}

QAction* CMainFrame::action(int id) const
{
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                if (item->data().toInt() == id && !item->isSeparator())
                    return item;
    return nullptr;
}

void CMainFrame::fitAroundView()
{
    const QSize view = m_view->maximumSize();
    const QMenuBar* bar = menuBar();
    int menuHeight = 0;
    if (!bar->isNativeMenuBar()) {
        // A menu bar narrower than its items shows the rest behind its extension button
        // instead of taking a second line.
        menuHeight = bar->heightForWidth(view.width());
        if (menuHeight <= 0)
            menuHeight = bar->sizeHint().height();
    }
    setFixedSize(view.width(), view.height() + menuHeight);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMaximized()) {
        // Maximized, the view fills the screen's work area and the display is centred in it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_view->setMinimumSize(0, 0);
        m_view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (!isMinimized() && !isFullScreen() && m_view->display() != nullptr) {
        // Back to normal the frame takes the program's size again.
        m_view->FitFrameToDisplay();
    }
}

} // namespace glimra::app
