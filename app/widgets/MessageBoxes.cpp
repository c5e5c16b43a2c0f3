#include "widgets/MessageBoxes.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace glimra::app {

const char* const MessageBoxes::kCaption = "Glimra";

namespace {

//! A Yes or No question that guards the user's work: only a button answers it. Esc and the
//! window's close box, which a plain message box takes as No, do nothing, so that no work is
//! thrown away by a key pressed to get rid of the box.
class QuestionBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        if (clickedButton() == nullptr) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// A box over a window that is not shown yet (start-up failures) stands on its own.
QWidget* ownerOf(QWidget* parent)
{
    return parent != nullptr && parent->window()->isVisible() ? parent->window() : nullptr;
}

int show(QMessageBox::Icon icon, QWidget* parent, const QString& text)
{
    QMessageBox box(icon, QString::fromLatin1(MessageBoxes::kCaption), text, QMessageBox::Ok,
                    ownerOf(parent));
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
    // Only Yes and No: a save question never cancels what asked it, and only an explicit No
    // discards the changes.
    QuestionBox box(QMessageBox::Question, QString::fromLatin1(kCaption), text,
                    QMessageBox::Yes | QMessageBox::No, ownerOf(parent));
    return box.exec() == QMessageBox::Yes;
}

bool MessageBoxes::confirm(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kCaption), text,
                    QMessageBox::Ok | QMessageBox::Cancel, ownerOf(parent));
    return box.exec() == QMessageBox::Ok;
}

void MessageBoxes::request(QWidget* parent, const QString& text)
{
    show(QMessageBox::Question, parent, text);
}

} // namespace glimra::app
