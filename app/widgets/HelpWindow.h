#pragma once

#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <memory>

namespace glimra::app {

//! The help window: the program's HTML manual in a browser window of its own. Help Topics
//! shows its contents, F1 the section for what has the focus, Shift+F1 enters What's This
//! mode. It opens beside the main window and closes with Esc or Ctrl+W. User interface thread.
class HelpWindow final : public QTextBrowser
{
    Q_OBJECT

public:
    //! The name of the widget or action property that holds a manual section's anchor.
    static const char* const kTopicProperty;
    //! The manual's file name beside presets.dat.
    static const char* const kManualFileName;

    //! The manual's full path: in the installation folder, beside presets.dat.
    static QString manualPath();

    //! Shows the manual at topic (an anchor; empty for the contents) and raises the window.
    //! Over a modal dialog the window belongs to that dialog, so that it can be used while the
    //! dialog is open. Returns the window shown.
    static HelpWindow* showTopic(const QString& topic = {});
    //! The section for the current context: the active menu item, else the focused window or
    //! one of its parents with a topic; empty when nothing has one.
    static QString contextTopic();
    //! F1: the manual at the context's section, or its contents when there is none.
    static HelpWindow* showContextHelp();
    //! Shift+F1: the pointer becomes the help pointer; the next click explains what it hits.
    static void enterContextHelpMode();
    //! Makes F1 and Shift+F1 work in every window of the program, dialogs and menus included,
    //! for as long as the returned object lives; the caller owns it.
    static std::unique_ptr<QObject> installKeys(QObject* application);

    //! The section shown now, empty for the contents.
    const QString& topic() const { return m_topic; }

    //! The narrowest the window gets to stand beside the main window, pixels.
    static constexpr int kLeastWidth = 320;

    //! Places the window beside reference, the program's main window: on its right, or on its
    //! left where the screen has more room there, narrowed to the room down to kLeastWidth.
    //! Nothing when reference is not shown.
    void placeBeside(const QWidget* reference);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit HelpWindow(QWidget* parent);
    void showAt(const QString& topic);

    QString m_topic;
};

} // namespace glimra::app
