#include "widgets/HelpWindow.h"

#include "model/InstallFolder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QUrl>
#include <QWhatsThis>
#include <algorithm>

namespace glimra::app {

const char* const HelpWindow::kTopicProperty = "glimraHelpTopic";
const char* const HelpWindow::kManualFileName = "glimra.html";

namespace {

QPointer<HelpWindow>& mainHelpWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

QString topicOf(const QObject* object)
{
    return object != nullptr ? object->property(HelpWindow::kTopicProperty).toString() : QString();
}

//! F1 and Shift+F1 wherever no shortcut of a window took them first (dialogs, menus).
class HelpKeys final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->isAutoRepeat())
            return false;
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier) {
            HelpWindow::showContextHelp();
            return true;
        }
        if (modifiers == Qt::ShiftModifier) {
            HelpWindow::enterContextHelpMode();
            return true;
        }
        return false;
    }
};

} // namespace

QString HelpWindow::manualPath()
{
    return QFile::decodeName((model::installationFolder() / kManualFileName).string().c_str());
}

HelpWindow::HelpWindow(QWidget* parent) : QTextBrowser(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("Glimra Help"));
    setOpenExternalLinks(true);
    resize(640, 560);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc and Ctrl+W close the manual, as they close a document window elsewhere.
    const bool ctrlW =
        event->key() == Qt::Key_W && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (event->matches(QKeySequence::Cancel) || event->matches(QKeySequence::Close) || ctrlW) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void HelpWindow::placeBeside(const QWidget* reference)
{
    if (reference == nullptr || !reference->isVisible())
        return;
    const QRect owner = reference->frameGeometry();
    const QScreen* screen = reference->screen();
    if (screen == nullptr) {
        move(owner.right() + 1, owner.top());
        return;
    }
    const QRect room = screen->availableGeometry();
    // The window's frame is not known before it is first shown: the owner's frame stands in.
    const QSize frame = owner.size() - reference->size();
    const int onRight = room.right() - owner.right() - frame.width();
    const int onLeft = owner.left() - room.left() - frame.width();
    // The right side where the window fits there or it has the more room; narrower, down to a
    // readable width, where neither side has room for the whole of it.
    const bool right = onRight >= width() || onRight >= onLeft;
    const int wide = std::min(width(), std::max(right ? onRight : onLeft, kLeastWidth));
    resize(wide, height());
    QPoint place(right ? owner.right() + 1 : owner.left() - wide - frame.width(), owner.top());
    place.setX(
        std::clamp(place.x(), room.left(), std::max(room.left(), room.right() - wide - frame.width() + 1)));
    place.setY(std::clamp(place.y(), room.top(),
                          std::max(room.top(), room.bottom() - height() - frame.height() + 1)));
    move(place);
}

void HelpWindow::showAt(const QString& topic)
{
    m_topic = topic;
    const QString path = manualPath();
    if (!QFileInfo::exists(path)) {
        setHtml(QStringLiteral("<p>The help file %1 was not found.</p>").arg(path.toHtmlEscaped()));
    } else {
        QUrl url = QUrl::fromLocalFile(path);
        if (!topic.isEmpty())
            url.setFragment(topic);
        setSource(url);
        // The same page again with another fragment only scrolls.
        if (!topic.isEmpty())
            scrollToAnchor(topic);
    }
    show();
    raise();
    activateWindow();
}

HelpWindow* HelpWindow::showTopic(const QString& topic)
{
    HelpWindow* window = nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        window = new HelpWindow(modal);
        window->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        QPointer<HelpWindow>& shared = mainHelpWindow();
        if (shared.isNull()) {
            shared = new HelpWindow(nullptr);
            shared->setAttribute(Qt::WA_DeleteOnClose);
            // The help window closes with the program's other windows.
            shared->setAttribute(Qt::WA_QuitOnClose, false);
        }
        window = shared.data();
    }
    // A window that opens comes up beside the program's main window, the owner of whatever
    // asked for help; once open it stays where the user put it.
    if (!window->isVisible()) {
        const QWidget* owner = QApplication::activeWindow();
        while (owner != nullptr && owner != window && owner->parentWidget() != nullptr)
            owner = owner->parentWidget()->window();
        if (owner != window)
            window->placeBeside(owner);
    }
    window->showAt(topic);
    return window;
}

QString HelpWindow::contextTopic()
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        const QString item = topicOf(menu->activeAction());
        return item.isEmpty() ? topicOf(menu) : item;
    }
    QWidget* widget = QApplication::focusWidget();
    if (widget == nullptr)
        widget = QApplication::activeWindow();
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QString topic = topicOf(widget);
        if (!topic.isEmpty())
            return topic;
    }
    return {};
}

HelpWindow* HelpWindow::showContextHelp()
{
    const QString topic = contextTopic();
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        menu->close();
    return showTopic(topic);
}

void HelpWindow::enterContextHelpMode()
{
    if (!QWhatsThis::inWhatsThisMode())
        QWhatsThis::enterWhatsThisMode();
}

std::unique_ptr<QObject> HelpWindow::installKeys(QObject* application)
{
    auto keys = std::make_unique<HelpKeys>();
    application->installEventFilter(keys.get());
    return keys;
}

} // namespace glimra::app
