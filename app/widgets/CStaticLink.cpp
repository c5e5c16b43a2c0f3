/*
 * A link label that opens its target through a replaceable, process-wide opener. A left release
 * inside the label calls open(), which on success marks it visited and recolours it, and on
 * failure beeps and leaves the colour alone. The constructor sets the first colour through the
 * same applyColour().
 */
#include "widgets/CStaticLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMouseEvent>

namespace glimra::app {

const QColor CStaticLink::kUnvisitedColour(0, 0, 255);
const QColor CStaticLink::kVisitedColour(128, 0, 128);

namespace {

// Built on first use, so it exists whenever setDesktop or open() needs it; empty means the
// desktop's own.
CStaticLink::Opener& opener()
{
    static CStaticLink::Opener open;
    return open;
}

CStaticLink::Beeper& beeper()
{
    static CStaticLink::Beeper beep;
    return beep;
}

} // namespace

void CStaticLink::setDesktop(Opener open, Beeper beep)
{
    opener() = std::move(open);
    beeper() = std::move(beep);
}

CStaticLink::CStaticLink(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Qt's own hand cursor takes the place of the help viewer's.
    setCursor(Qt::PointingHandCursor);
    // The dialog's background shows through.
    setAutoFillBackground(false);
    setTextFormat(Qt::PlainText);
    applyColour();
}

void CStaticLink::open()
{
    const QString target = m_link.isEmpty() ? text() : m_link;
    const QUrl url = QUrl::fromUserInput(target);
    // An invalid address skips the opener and counts as a failure.
    const bool opened = url.isValid() && (opener() ? opener()(url) : QDesktopServices::openUrl(url));
    if (!opened) {
        if (beeper())
            beeper()();
        else
            QApplication::beep();
        return;
    }
    m_visited = true;
    applyColour();
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        open();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CStaticLink::applyColour()
{
    // Works on a copy of the current palette, so the other colours are kept.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, textColour());
    setPalette(colours);
    update();
}

} // namespace glimra::app
