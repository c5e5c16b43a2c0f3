#include "widgets/MessageBoxes.h"

#include <QMessageBox>
#include <QWidget>

namespace glimra::app {

const char* const MessageBoxes::kCaption = "Glimra";

namespace {

int show(QMessageBox::Icon icon, QWidget* parent, const QString& text,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    // A box over a window that is not shown yet (start-up failures) stands on its own.
    QWidget* owner = parent != nullptr && parent->window()->isVisible() ? parent->window() : nullptr;
    QMessageBox box(icon, QString::fromLatin1(MessageBoxes::kCaption), text, buttons, owner);
    return box.exec();
}

} // namespace

void MessageBoxes::warning(QWidget* parent, const QString& text)
{
    show(QMessageBox::Warning, parent, text);
}

void MessageBoxes::information(QWidget* parent, const QString& text)
{
    show(QMessageBox::Information, parent, text);
}

bool MessageBoxes::question(QWidget* parent, const QString& text)
{
    // Only Yes and No: a save question never cancels what asked it. Esc and the close box
    // count as No.
    return show(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace glimra::app
