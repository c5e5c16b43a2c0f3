#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace glimra::test {

//! Runs an action on the next modal dialog, from inside the dialog's own event loop, once;
//! stops looking when it goes out of scope.
class OnNextModal
{
public:
    explicit OnNextModal(std::function<void(QWidget*)> action) : OnNextModal(std::move(action), nullptr) {}
    //! Only a modal dialog that accepts takes is acted on; others are passed over.
    OnNextModal(std::function<void(QWidget*)> action, std::function<bool(QWidget*)> accepts)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout,
                         [this, action = std::move(action), accepts = std::move(accepts)] {
                             QWidget* modal = QApplication::activeModalWidget();
                             if (modal != nullptr && (!accepts || accepts(modal))) {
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

//! Runs an action on the next modal dialog that is a T.
template <typename T> OnNextModal onNextModal(std::function<void(T&)> action)
{
    return OnNextModal([action = std::move(action)](QWidget* modal) { action(*qobject_cast<T*>(modal)); },
                       [](QWidget* modal) { return qobject_cast<T*>(modal) != nullptr; });
}

} // namespace glimra::test
