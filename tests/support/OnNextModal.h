#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace glimra::test {

//! Runs an action on the next modal dialog, from inside the dialog's own event loop, once;
//! stops looking when it goes out of scope.
class OnNextModal
{
public:
    explicit OnNextModal(std::function<void(QWidget*)> action)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, action = std::move(action)] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_poll.stop();
                m_ran = true;
                action(modal);
            }
        });
        m_poll.start();
    }
    bool ran() const { return m_ran; }

private:
    QTimer m_poll;
    bool m_ran = false;
};

} // namespace glimra::test
