#include "widgets/HelpWindow.h"

#include "model/InstallFolder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>
#include <QWhatsThis>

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
