#pragma once

#include <QApplication>

namespace glimra::app {

//! The wait cursor from construction to destruction, over every window of the program.
//! User interface thread.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace glimra::app
