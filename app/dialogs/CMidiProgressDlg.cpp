#include "dialogs/CMidiProgressDlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace glimra::app {

CMidiProgressDlg::CMidiProgressDlg(QWidget* parent) : QDialog(parent), m_bar(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("Please wait..."));
    // A caption but no system menu: nothing closes the window but the conversion.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    m_bar->setObjectName(QString::number(kIdProgress));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Processing MIDI File . . ."), this));
    layout->addWidget(m_bar);
    setFixedSize(sizeHint());
}

void CMidiProgressDlg::showOnTop()
{
    if (const QWidget* owner = parentWidget()) {
        const QWidget* window = owner->window();
        move(window->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CMidiProgressDlg::setRange(int minimum, int maximum)
{
    m_bar->setRange(minimum, maximum);
}

void CMidiProgressDlg::setPosition(int position)
{
    if (position == m_bar->value())
        return;
    m_bar->setValue(position);
    // The conversion holds the thread: let the paints through, not the user's input, which
    // could start another command in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int CMidiProgressDlg::position() const
{
    return m_bar->value();
}

} // namespace glimra::app
