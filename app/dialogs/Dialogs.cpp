#include "dialogs/Dialogs.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/WelcomeDialog.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace glimra::app {

namespace {

const char* const kFilter = "Glimra files (*.glm)";
const char* const kDefaultSuffix = "glm";

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& proposed)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Neither dialog requires the file to exist; an open of a missing file is reported by the
    // open itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

WelcomeAnswer Dialogs::welcome()
{
    WelcomeDialog dialog;
    dialog.exec();
    return dialog.answer();
}

QString Dialogs::openFileName(QWidget* parent)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, {});
}

QString Dialogs::saveFileName(QWidget* parent, const QString& proposed)
{
    return runFileDialog(parent, QFileDialog::AcceptSave, proposed);
}

std::optional<int> Dialogs::options(QWidget* parent, int macroMin)
{
    OptionsDialog dialog(macroMin, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.macroMin();
}

void Dialogs::about(QWidget* parent)
{
    AboutDialog dialog(parent);
    dialog.exec();
}

bool Dialogs::print(QWidget* parent, QPrinter& printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace glimra::app
