#include "controllerwindow/ControllerButton.h"

#include "widgets/DialogUnits.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>

namespace glimra::app {

namespace {

// Colours of the pictures: a face in the light grey of dialog buttons with a bevel, and a
// glyph in the colour users know from players.
const QColor kFace(0xd8, 0xd8, 0xd8);
const QColor kHighlight(0xff, 0xff, 0xff);
const QColor kShadow(0x80, 0x80, 0x80);
const QColor kDarkShadow(0x30, 0x30, 0x30);
const QColor kFocusRing(0x10, 0x50, 0xc0);

QColor glyphColour(ControllerButton::Kind kind)
{
    switch (kind) {
    case ControllerButton::Kind::Play:
        return {0x1c, 0x9c, 0x3c};
    case ControllerButton::Kind::Pause:
        return {0xd9, 0x8c, 0x00};
    case ControllerButton::Kind::Stop:
        return {0xc8, 0x24, 0x24};
    }
    return Qt::black;
}

QPainterPath glyph(ControllerButton::Kind kind, const QRectF& area)
{
    QPainterPath path;
    const qreal side = std::min(area.width(), area.height());
    const QRectF box(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    switch (kind) {
    case ControllerButton::Kind::Play: {
        // A triangle pointing right whose centre of mass sits in the middle of the box.
        const qreal left = box.left() + side * 0.12;
        path.moveTo(left, box.top());
        path.lineTo(box.right() - side * 0.02, box.center().y());
        path.lineTo(left, box.bottom());
        path.closeSubpath();
        break;
    }
    case ControllerButton::Kind::Pause: {
        const qreal bar = side * 0.34;
        path.addRect(QRectF(box.left() + side * 0.08, box.top(), bar, side));
        path.addRect(QRectF(box.right() - side * 0.08 - bar, box.top(), bar, side));
        break;
    }
    case ControllerButton::Kind::Stop:
        path.addRect(box.adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06));
        break;
    }
    return path;
}

} // namespace

ControllerButton::ControllerButton(Kind kind, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind)
{
    // The caption is never drawn; setting it gives the button its Alt mnemonic.
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setObjectName(pictureName(kind, Look::Up).chopped(1));
}

ControllerButton::Look ControllerButton::look() const
{
    if (isDown())
        return Look::Down;
    return hasFocus() ? Look::Focused : Look::Up;
}

QString ControllerButton::pictureName(Kind kind, Look look)
{
    static const char* const kNames[] = {"PLAY", "PAUSE", "STOP"};
    static const char kLooks[] = {'U', 'D', 'F'};
    return QString::fromLatin1(kNames[static_cast<int>(kind)]) + QLatin1Char(kLooks[static_cast<int>(look)]);
}

QSize ControllerButton::sizeHint() const
{
    const DialogUnits du(*this);
    // Square, at the larger of the two sides of a 12 by 12 unit button.
    const int side = std::max(du.x(12), du.y(12));
    return {side, side};
}

void ControllerButton::paintPicture(QPainter& painter, const QRectF& box, Kind kind, Look look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal unit = std::max<qreal>(1.0, std::min(box.width(), box.height()) / 18.0);
    const bool down = look == Look::Down;

    QRectF face = box;
    if (look == Look::Focused) {
        // A ring in the focus colour round the whole button.
        painter.setPen(Qt::NoPen);
        painter.setBrush(kFocusRing);
        painter.drawRect(box);
        face = box.adjusted(unit, unit, -unit, -unit);
    }
    // The bevel: light above and to the left when raised, the other way round when pressed.
    painter.setPen(Qt::NoPen);
    painter.setBrush(down ? kHighlight : kDarkShadow);
    painter.drawRect(face);
    painter.setBrush(down ? kDarkShadow : kHighlight);
    painter.drawRect(QRectF(face.topLeft(), face.size() - QSizeF(unit, unit)));
    painter.setBrush(down ? kFace : kShadow);
    painter.drawRect(face.adjusted(unit, unit, -unit, -unit));
    painter.setBrush(kFace);
    painter.drawRect(down ? face.adjusted(2 * unit, 2 * unit, -unit, -unit)
                          : face.adjusted(unit, unit, -2 * unit, -2 * unit));

    // The glyph in the middle of the face; a pressed button's glyph moves down and right.
    QRectF area =
        face.adjusted(face.width() * 0.28, face.height() * 0.28, -face.width() * 0.28, -face.height() * 0.28);
    if (down)
        area.translate(unit, unit);
    const QColor colour = glyphColour(kind);
    painter.setPen(QPen(colour.darker(170), unit * 0.75, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(colour);
    painter.drawPath(glyph(kind, area));
    painter.restore();
}

QImage ControllerButton::picture(Kind kind, Look look, QSize logicalSize, qreal devicePixelRatio)
{
    QImage image(logicalSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPicture(painter, QRectF(QPointF(0, 0), QSizeF(logicalSize)), kind, look);
    return image;
}

void ControllerButton::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn straight onto the window's backing store, at its pixel density.
    QPainter painter(this);
    paintPicture(painter, QRectF(rect()), m_kind, look());
}

} // namespace glimra::app
