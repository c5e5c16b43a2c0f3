#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

namespace glimra::app {

//! A text that behaves as a hyperlink: blue and underlined until it has been opened, purple
//! after, with the hand cursor over it. A click asks the desktop to open the link; when the
//! desktop cannot, it beeps and stays unvisited. Its visited state lives as long as the
//! control. User interface thread.
class CStaticLink final : public QLabel
{
    Q_OBJECT

public:
    static const QColor kUnvisitedColour; // blue (0, 0, 255)
    static const QColor kVisitedColour;   // purple (128, 0, 128)

    //! How links are opened and how a failure is signalled, process-wide; tests replace them.
    using Opener = std::function<bool(const QUrl&)>;
    using Beeper = std::function<void()>;
    //! Empty functions bring back the desktop's: QDesktopServices::openUrl and QApplication::beep.
    static void setDesktop(Opener opener, Beeper beeper);

    explicit CStaticLink(const QString& text, QWidget* parent = nullptr);

    //! The address or document to open; when empty, the control's own text is used.
    void setLink(const QString& link) { m_link = link; }
    const QString& link() const { return m_link; }
    bool visited() const { return m_visited; }
    //! The colour the text is drawn in now.
    QColor textColour() const { return m_visited ? m_visitedColour : m_unvisitedColour; }

    //! What a click does: open the link; on success the link turns visited, else a beep.
    void open();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColour();

    QColor m_unvisitedColour = kUnvisitedColour;
    QColor m_visitedColour = kVisitedColour;
    bool m_visited = false;
    QString m_link;
};

} // namespace glimra::app
