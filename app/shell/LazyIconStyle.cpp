/*
 * Hands out one standard icon as an engine that holds only a style and a pixmap number, and passes
 * other requests on to QProxyStyle. The engine's drawing, size and null queries go through icon(),
 * which asks the style once and keeps the answer. The option and widget of the request are not
 * kept, so the late fetch goes without them.
 */
#include "shell/LazyIconStyle.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>

namespace glimra::app {

namespace {

//! An icon of the style's that is asked of the style on its first use.
class DeferredStandardIcon final : public QIconEngine
{
public:
    DeferredStandardIcon(const QStyle* style, QStyle::StandardPixmap which)
        : m_style(const_cast<QStyle*>(style)), m_which(which)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("glimra.deferred"); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    DeferredStandardIcon(const DeferredStandardIcon& other) = default;

    QIcon& icon()
    {
        if (!m_loaded) {
            // Set before the fetch, so a missing style or an empty icon is not asked for again.
            m_loaded = true;
            if (m_style != nullptr)
                m_icon = m_style->standardIcon(m_which);
        }
        return m_icon;
    }

    // Turns null when the style is destroyed: an icon first used after that stays empty.
    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_loaded = false;
    QIcon m_icon;
};

} // namespace

LazyIconStyle::LazyIconStyle() = default;

QIcon LazyIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const
{
    // The engine gets baseStyle(), not this style, which would answer icon() with yet another
    // deferred icon.
    if (standardIcon == SP_ToolBarHorizontalExtensionButton)
        return QIcon(new DeferredStandardIcon(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

} // namespace glimra::app
