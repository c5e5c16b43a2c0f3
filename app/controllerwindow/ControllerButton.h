#pragma once

#include <QAbstractButton>
#include <QImage>

namespace glimra::app {

//! One of the controller's three picture buttons: play, pause or stop. Its caption is not
//! drawn; it gives the button its keyboard mnemonic and its accessible name. The pictures are
//! drawn as shapes at the screen's pixel density, so they stay sharp at any scale. User
//! interface thread.
class ControllerButton final : public QAbstractButton
{
    Q_OBJECT

public:
    enum class Kind
    {
        Play,
        Pause,
        Stop,
    };
    //! The button's three looks.
    enum class Look
    {
        Up,      // at rest: "PLAYU", "PAUSEU", "STOPU"
        Down,    // pressed: "PLAYD", "PAUSED", "STOPD"
        Focused, // at rest with the keyboard focus: "PLAYF", "PAUSEF", "STOPF"
    };

    ControllerButton(Kind kind, const QString& caption, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    //! The look the button shows now.
    Look look() const;

    //! The name of a picture: "PLAYU" to "STOPF".
    static QString pictureName(Kind kind, Look look);
    //! A picture at logicalSize (device-independent pixels) for a screen of devicePixelRatio.
    static QImage picture(Kind kind, Look look, QSize logicalSize, qreal devicePixelRatio);
    //! Draws a picture into box (device-independent pixels).
    static void paintPicture(QPainter& painter, const QRectF& box, Kind kind, Look look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

} // namespace glimra::app
