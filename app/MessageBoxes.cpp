#include "MessageBoxes.h"

#include <QMessageBox>
#include <QWidget>

namespace glimra::app {

const char* const MessageBoxes::kCaption = "Glimra";

namespace {

void show(QMessageBox::Icon icon, QWidget* parent, const QString& text)
{
    // A box over a window that is not shown yet (start-up failures) stands on its own.
    QWidget* owner = parent != nullptr && parent->window()->isVisible() ? parent->window() : nullptr;
    QMessageBox box(icon, QString::fromLatin1(MessageBoxes::kCaption), text, QMessageBox::Ok, owner);
    box.exec();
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

} // namespace glimra::app
