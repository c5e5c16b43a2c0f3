#pragma once

#include <QProxyStyle>

namespace glimra::app {

//! The application's style, unchanged but for one icon: the menu bar's extension button, which
//! shows only when the menu bar is too narrow for its menus, gets its picture when it is first
//! drawn instead of when the menu bar is made. Reading that picture loads the image format
//! plugins, which the main window's first frame does not otherwise need.
//! User interface thread.
class LazyIconStyle : public QProxyStyle
{
public:
    //! Wraps the style the application would take without it (the -style option and the
    //! desktop's choice included).
    LazyIconStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace glimra::app
