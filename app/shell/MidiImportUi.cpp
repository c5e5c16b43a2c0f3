/*
 * Shows a conversion's callbacks on screen with two pieces of shared state: the progress window,
 * which lives from openProgress() to closeProgress(), and m_busy, which counts the wait cursors
 * pushed on QApplication's override stack. Message box and mapping dialog push an arrow on top and
 * pop it afterwards, so the wait cursor below returns.
 */
#include "shell/MidiImportUi.h"

#include "dialogs/CMidiMappingDlg.h"
#include "dialogs/CMidiProgressDlg.h"
#include "messages/MessageTable.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>

namespace glimra::app {

MidiImportUi::MidiImportUi(QWidget* parent, MessageBoxes& boxes) : m_parent(parent), m_boxes(boxes) {}

MidiImportUi::~MidiImportUi()
{
    closeProgress();
    // After two setBusy(true) and one setBusy(false), m_busy is 1 and one cursor is restored here.
    for (; m_busy > 0; --m_busy)
        QApplication::restoreOverrideCursor();
}

void MidiImportUi::openProgress()
{
    m_progress = std::make_unique<CMidiProgressDlg>(m_parent);
    m_progress->setRange(0, 100);
    m_progress->showOnTop();
}

void MidiImportUi::setProgress(int position)
{
    if (m_progress)
        m_progress->setPosition(position);
}

void MidiImportUi::closeProgress()
{
    m_progress.reset();
}

void MidiImportUi::setBusy(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else if (m_busy > 0) {
        // Reached only for a cursor of this object's: an unmatched setBusy(false) leaves the
        // override stack alone.
        QApplication::restoreOverrideCursor();
        --m_busy;
    }
}

void MidiImportUi::showMessage(const report::Report& report)
{
    // A box asks for the user's attention: the ordinary cursor while it is up.
    if (m_busy > 0)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_boxes.information(m_parent, QString::fromStdString(messages::messageText(report)));
    if (m_busy > 0)
        QApplication::restoreOverrideCursor();
}

midiimport::MidiMapping MidiImportUi::chooseMapping(midiimport::MidiMapping preset)
{
    CMidiMappingDlg dialog(m_parent);
    dialog.setMapping(preset);
    if (m_busy > 0)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Whichever way the dialog closes, its choices count.
    dialog.exec();
    if (m_busy > 0)
        QApplication::restoreOverrideCursor();
    return dialog.mapping();
}

} // namespace glimra::app
