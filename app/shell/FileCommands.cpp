#include "shell/FileCommands.h"

#include "controllerwindow/CController.h"
#include "dialogs/Dialogs.h"
#include "model/Archive.h"
#include "model/Cp1252.h"
#include "model/FileAccess.h"
#include "model/FileNames.h"
#include "model/ProgramFile.h"
#include "playback/QtPainter.h"
#include "playback/Renderer.h"
#include "shell/CGlimraApp.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <unistd.h>

namespace glimra::app {

namespace {

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(model::fileNameFromText(path.toStdU16String()));
}

} // namespace

QString FileCommands::absoluteFileName(const QString& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(toPath(path), error);
    if (error)
        return path;
    return QString::fromStdU16String(model::fileNameToText(absolute.lexically_normal().string()));
}

namespace {

QString programName(const model::CDisplay& display)
{
    return QString::fromStdString(model::cp1252ToUtf8(display.name));
}

// Whether a program file can be made at target, by the rules every write of the program
// follows (a folder that takes new files; a regular, writable file if one is there).
bool canCreate(const std::filesystem::path& target)
{
    int error = 0;
    return !model::replaceableFile(target, error).empty();
}

} // namespace

FileCommands::FileCommands(CGlimraView& view, CController& controller, MessageBoxes& boxes, Dialogs& dialogs)
    : m_view(view), m_controller(controller), m_boxes(boxes), m_dialogs(dialogs)
{}

QString FileCommands::defaultFileName() const
{
    QString name = m_view.display() != nullptr ? programName(*m_view.display()) : QString();
    // A program's name is free text; a file name cannot hold a folder separator.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name + QStringLiteral(".glm");
}

void FileCommands::updateTitle()
{
    if (m_view.display() == nullptr)
        return;
    m_view.window()->setWindowTitle(QStringLiteral("Glimra - ") + programName(*m_view.display()));
}

void FileCommands::askToSave(bool withName)
{
    if (!m_modified)
        return;
    const QString text =
        withName ? QStringLiteral("Program %1 has changed. Save the changes?")
                       .arg(m_view.display() != nullptr ? programName(*m_view.display()) : QString())
                 : QStringLiteral("Program has changed. Save the changes?");
    if (m_boxes.question(&m_view, text))
        SaveProgram(true);
}

std::unique_ptr<model::CDisplay> FileCommands::read(const QString& path, const QString& openFailure)
{
    const WaitCursor wait;
    const std::filesystem::path file = toPath(path);
    std::unique_ptr<model::FileSource> source;
    try {
        source = std::make_unique<model::FileSource>(file);
    } catch (const model::FileError&) {
        m_boxes.warning(&m_view, openFailure);
        return nullptr;
    }
    QString failure;
    try {
        model::Archive archive(*source);
        // A program file holds no defaults of its own: the program starts as the default
        // display and reads itself over it.
        auto display = model::defaultDisplay();
        display->serialize(archive);
        return display;
    } catch (const model::ArchiveError& e) {
        const std::string fullPath = model::displayPath(file);
        failure = QString::fromStdString(e.message(fullPath));
        // The archive's end-of-file message does not name the file; the user must know which.
        if (!failure.contains(QString::fromStdString(fullPath)))
            failure += QLatin1Char('\n') + QString::fromStdString(fullPath);
    } catch (const model::FileError& e) {
        failure = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("There is not enough memory to read %1.").arg(path);
    }
    m_boxes.warning(&m_view, failure);
    return nullptr;
}

void FileCommands::install(std::unique_ptr<model::CDisplay> display, const QString& path)
{
    m_view.replaceDisplay(std::move(display));
    m_path = path;
    m_fileBacked = true;
    AfterLoad();
    if (CGlimraApp* app = CGlimraApp::instance())
        app->recentFiles().add(path);
}

bool FileCommands::OpenByPath(const QString& path)
{
    // Through the view, so that the controller stops too, also when the file cannot be read.
    m_view.onControlStop();
    askToSave(true);
    auto display = read(path, QStringLiteral("Failed to open file ") + path);
    if (display == nullptr)
        return false;
    install(std::move(display), absoluteFileName(path));
    return true;
}

bool FileCommands::OpenByDialog()
{
    const QString path = m_dialogs.openFileName(&m_view);
    if (path.isEmpty())
        return false;
    auto display = read(path, QStringLiteral("Open failed (problem opening file)!"));
    if (display == nullptr)
        return false;
    install(std::move(display), absoluteFileName(path));
    return true;
}

bool FileCommands::SaveProgram(bool askForName)
{
    model::CDisplay* display = m_view.display();
    if (display == nullptr)
        return false;
    QString path = m_path;
    if (askForName || !m_fileBacked) {
        path = m_dialogs.saveFileName(&m_view, m_path);
        if (path.isEmpty())
            return true;
        path = absoluteFileName(path);
    }

    // Saving through a link writes the file it points at and keeps the link.
    const std::filesystem::path target = toPath(path);
    if (!canCreate(target)) {
        m_boxes.warning(&m_view, QStringLiteral("Save failed (problem creating file)!"));
        return false;
    }

    const SoundVolumes volumes = m_view.currentVolumes();
    display->waveVolume = volumes.wave;
    display->midiVolume = volumes.midi;
    try {
        // The program goes to a new file beside the target, which takes the target's place
        // only once it is whole: a failure part-way leaves the old file as it was.
        model::writeProgramFile(*display, target);
    } catch (const model::FileError& e) {
        m_boxes.warning(&m_view, QString::fromStdString(e.what()));
        return false;
    } catch (const std::bad_alloc&) {
        m_boxes.warning(&m_view, QStringLiteral("There is not enough memory to write %1.").arg(path));
        return false;
    }
    m_modified = false;
    m_fileBacked = true;
    m_path = path;
    return true;
}

void FileCommands::AfterLoad()
{
    m_modified = false;
    m_view.requestRepaint(true);
    // The volumes the program was saved with count where the volume controls are there; a
    // stored -1 leaves that volume as it is.
    ViewSound& sound = m_view.sound();
    if (sound.volume().isAvailable())
        sound.applyProgramVolumes(*m_view.display());
    // An open controller stops its clock and shows the new program and its volumes.
    m_controller.ProgramLoaded();
    updateTitle();
    m_view.FitFrameToDisplay();
    // Before the sound has come up (a file opened at start-up) its start prepares the program.
    if (m_view.isSoundStarted())
        sound.PrepareSound();
}

void FileCommands::openPendingFile()
{
    CGlimraApp* app = CGlimraApp::instance();
    if (app == nullptr)
        return;
    // A copy: a file handed in while this one opens replaces the pending path.
    const QString path = app->takePendingOpen();
    if (!path.isEmpty())
        OpenByPath(path);
}

void FileCommands::print()
{
    const model::CDisplay* display = m_view.display();
    if (display == nullptr)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(programName(*display));
    if (!m_dialogs.print(&m_view, printer))
        return;
    // The view's drawing, stopped or as it stands while playing, pixel for pixel as on the
    // screen, then enlarged to fill the page's width or height, whichever it reaches first. A
    // grid larger than any page's resolution is printed as far as its first 8192 pixels.
    QImage drawn(CGlimraView::fittedSize(*display).boundedTo({8192, 8192}), QImage::Format_RGB32);
    drawn.fill(m_view.palette().window().color());
    {
        QPainter onImage(&drawn);
        playback::QtPainter adapter(onImage);
        playback::renderDisplay(display, m_view.transport().playbackState(), {}, adapter);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRect page = painter.viewport();
    const double scale =
        std::min(double(page.width()) / drawn.width(), double(page.height()) / drawn.height());
    painter.drawImage(QRectF(0, 0, drawn.width() * scale, drawn.height() * scale), drawn);
    painter.end();
}

} // namespace glimra::app
