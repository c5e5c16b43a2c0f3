// Opening, saving and printing program files: the file state, the save questions, the
// recent-file list and the messages.

#include "ShellTestSupport.h"
#include "model/FileNames.h"

#include <QDir>
#include <QPrinter>
#include <csignal>
#include <sys/resource.h>

using namespace glimra;
using app::CMainFrame;
using test::Shell;

namespace {

//! A program far larger than the file-size limit of the failed-save test: 14 patterns whose
//! five envelopes hold many nodes each.
std::unique_ptr<model::CDisplay> largeDisplay()
{
    auto display = test::plainDisplay("Large", 14, 1, 12, 14);
    for (int p = 0; p < 14; ++p) {
        auto program = std::make_unique<model::CProgram>("Pattern", 60000);
        program->pattern = std::make_unique<model::CPattern>("Cells");
        program->pattern->addCell(p, 0);
        for (int e = 0; e < model::kEnvelopeCount; ++e)
            for (int t = 0; t < 3000; ++t)
                program->envelope(e).addNode(t * 20, 100 + (t % 50));
        display->appendProgram(std::move(program));
    }
    return display;
}

//! The file state and what the user sees of the current program.
struct Snapshot
{
    const model::CDisplay* display;
    std::string name;
    QString title;
    bool modified;
    QString path;
    bool fileBacked;
    QStringList recent;

    bool operator==(const Snapshot&) const = default;
};

} // namespace

class FileShell : public Shell
{
protected:
    Snapshot snapshot()
    {
        return {view().display(),          view().display()->name, title(),
                files().isModified(),      files().currentPath(),  files().isFileBacked(),
                app->recentFiles().paths()};
    }
};

// A file name is bytes: one in Latin-1 opens, and saving writes back to that very file.
TEST_F(FileShell, aFileWhoseNameIsNotUtf8OpensAndSavesUnderItsOwnName)
{
    ASSERT_TRUE(start());
    const std::string folder = QFile::encodeName(folders.path(QString())).toStdString();
    const std::filesystem::path latin1 = std::filesystem::path(folder) / "caf\xe9.glm";
    model::writeProgramFile(*test::plainDisplay("Latin"), latin1);
    const QString name = QString::fromStdU16String(model::fileNameToText(latin1.string()));
    ASSERT_TRUE(files().OpenByPath(name));
    EXPECT_EQ(view().display()->name, "Latin");
    EXPECT_EQ(model::fileNameFromText(files().currentPath().toStdU16String()),
              latin1.lexically_normal().string());
    view().display()->name = "Saved";
    ASSERT_TRUE(files().SaveProgram(false));
    EXPECT_EQ(model::readProgramFile(latin1)->name, "Saved");
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(FileShell, aFileThatCannotBeReadIsReportedAndChangesNothing)
{
    ASSERT_TRUE(start());
    const QString good = writeProgram(*test::plainDisplay("Good"), QStringLiteral("good.glm"));
    ASSERT_TRUE(files().OpenByPath(good));
    files().setModified(true);

    const std::string valid = model::programBytes(*view().display());
    struct Case
    {
        const char* name;
        std::optional<QByteArray> bytes; // none: no such file
        bool cannotOpen;                 // the open itself fails
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"not a program", QByteArray("garbage"), false},
        {"cut short", QByteArray::fromStdString(valid.substr(0, valid.size() - 9)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folders.path(QString::fromLatin1(c.name) + QStringLiteral(".glm"));
        if (c.bytes) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.bytes);
        }
        const Snapshot before = snapshot();

        boxes.warnings.clear();
        boxes.questions.clear();
        EXPECT_FALSE(files().OpenByPath(path));
        // The modified program was offered for saving first, by name.
        EXPECT_EQ(boxes.questions,
                  QStringList{QStringLiteral("Program Good has changed. Save the changes?")});
        ASSERT_EQ(boxes.warnings.size(), 1);
        if (c.cannotOpen)
            EXPECT_EQ(boxes.warnings.front(), QStringLiteral("Failed to open file ") + path);
        else
            EXPECT_TRUE(boxes.warnings.front().contains(path)) << boxes.warnings.front().toStdString();
        EXPECT_TRUE(snapshot() == before);

        // Through the open dialog the same failures are reported, the open itself differently.
        boxes.warnings.clear();
        dialogs.openNames = {path};
        EXPECT_FALSE(files().OpenByDialog());
        ASSERT_EQ(boxes.warnings.size(), 1);
        if (c.cannotOpen)
            EXPECT_EQ(boxes.warnings.front(), QStringLiteral("Open failed (problem opening file)!"));
        else
            EXPECT_TRUE(boxes.warnings.front().contains(path));
        EXPECT_TRUE(snapshot() == before);
    }

    // A cancelled open dialog changes nothing and says nothing.
    boxes.warnings.clear();
    const Snapshot before = snapshot();
    EXPECT_FALSE(files().OpenByDialog());
    EXPECT_TRUE(boxes.warnings.isEmpty());
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(FileShell, aSavedProgramOpensAgainAsItWasSaved)
{
    ASSERT_TRUE(start());
    const std::string presetName = view().display()->name;
    const QString titleBefore = title();

    // The first preset has no file: Save asks for one, proposing the preset's name.
    const QString first = folders.path(QStringLiteral("first.glm"));
    dialogs.saveNames = {first};
    files().setModified(true);
    EXPECT_TRUE(files().SaveProgram(false));
    EXPECT_EQ(dialogs.proposedNames,
              QStringList{QString::fromStdString(presetName) + QStringLiteral(".glm")});
    EXPECT_EQ(test::fileBytes(first), QByteArray::fromStdString(model::programBytes(*view().display())));
    EXPECT_FALSE(files().isModified());
    EXPECT_TRUE(files().isFileBacked());
    EXPECT_EQ(files().currentPath(), first);
    // Saving neither retitles nor touches the recent-file list.
    EXPECT_EQ(title(), titleBefore);
    EXPECT_TRUE(app->recentFiles().paths().isEmpty());

    // From now on Save writes there without asking.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_TRUE(files().SaveProgram(false));
    EXPECT_EQ(dialogs.proposedNames.size(), 1);
    EXPECT_TRUE(QFile::exists(first));

    // A program of 20 by 10 cells of 16 by 16 pixels, saved under a new name in a subfolder.
    view().replaceDisplay(test::plainDisplay("Round trip", 20, 10, 16, 16));
    files().setModified(true);
    ASSERT_TRUE(QDir().mkpath(folders.path(QStringLiteral("sub"))));
    const QString second = folders.path(QStringLiteral("sub/second.glm"));
    dialogs.saveNames = {second};
    EXPECT_TRUE(files().SaveProgram(true));
    EXPECT_EQ(dialogs.proposedNames.last(), first);
    EXPECT_EQ(files().currentPath(), second);
    const QByteArray saved = test::fileBytes(second);

    ASSERT_TRUE(files().OpenByPath(first));
    EXPECT_EQ(view().display()->name, presetName);
    ASSERT_TRUE(files().OpenByPath(second));
    EXPECT_EQ(view().display()->name, "Round trip");
    EXPECT_EQ(QByteArray::fromStdString(model::programBytes(*view().display())), saved);
    EXPECT_EQ(title(), "Glimra - Round trip");
    EXPECT_EQ(files().currentPath(), second);
    EXPECT_TRUE(files().isFileBacked());
    EXPECT_FALSE(files().isModified());
    EXPECT_EQ(app->recentFiles().paths(), (QStringList{second, first}));
    // The window fits the program it opened.
    QCoreApplication::processEvents();
    EXPECT_EQ(view().size(), QSize(322, 162));
    EXPECT_EQ(frame().size().width(), 322);
    EXPECT_TRUE(boxes.warnings.isEmpty());

    // A program's stored volumes become the current ones when it opens; -1 leaves one alone.
    auto withVolumes = test::plainDisplay("Volumes");
    withVolumes->waveVolume = 1234;
    withVolumes->midiVolume = -1;
    const int midiBefore = view().currentVolumes().midi;
    ASSERT_TRUE(files().OpenByPath(writeProgram(*withVolumes, QStringLiteral("volumes.glm"))));
    EXPECT_EQ(view().currentVolumes().wave, 1234);
    EXPECT_EQ(view().currentVolumes().midi, midiBefore);
    // Saving stores the current ones.
    EXPECT_TRUE(files().SaveProgram(false));
    const auto reread = model::readProgramFile(QFile::encodeName(files().currentPath()).toStdString());
    EXPECT_EQ(reread->waveVolume, 1234);
    EXPECT_EQ(reread->midiVolume, midiBefore);
}

TEST_F(FileShell, aSaveThatCannotCreateItsFileIsReportedAndKeepsTheFileState)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(QDir().mkpath(folders.path(QStringLiteral("folder.glm"))));
    files().setModified(true);
    const Snapshot before = snapshot();
    for (const char* target : {"no such folder/x.glm", "folder.glm"}) {
        SCOPED_TRACE(target);
        boxes.warnings.clear();
        dialogs.saveNames = {folders.path(QString::fromLatin1(target))};
        EXPECT_FALSE(files().SaveProgram(true));
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("Save failed (problem creating file)!")});
        EXPECT_TRUE(snapshot() == before);
    }

    // A cancelled Save As is no failure and leaves the program modified.
    boxes.warnings.clear();
    EXPECT_TRUE(files().SaveProgram(true));
    EXPECT_TRUE(boxes.warnings.isEmpty());
    EXPECT_TRUE(snapshot() == before);
}

TEST_F(FileShell, aSaveThatFailsPartWayLeavesTheOldFileAsItWas)
{
    ASSERT_TRUE(start());
    const QString target = writeProgram(*test::plainDisplay("Old"), QStringLiteral("keep.glm"));
    const QByteArray old = test::fileBytes(target);
    view().replaceDisplay(largeDisplay());
    ASSERT_GT(model::programBytes(*view().display()).size(), 1'000'000u);
    files().setModified(true);
    const Snapshot before = snapshot();

    // The disk takes 64 KB of the new file and then refuses more, as a full disk does.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 64 * 1024;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    dialogs.saveNames = {target};
    const bool savedOk = files().SaveProgram(true);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(savedOk);
    ASSERT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(boxes.warnings.front().contains(target)) << boxes.warnings.front().toStdString();
    EXPECT_EQ(test::fileBytes(target), old);
    // Nothing of the new file is left beside the old one.
    EXPECT_EQ(QDir(folders.path(QString())).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.glm"});
    EXPECT_TRUE(snapshot() == before);

    // Without the limit the same save succeeds.
    dialogs.saveNames = {target};
    EXPECT_TRUE(files().SaveProgram(true));
    EXPECT_EQ(test::fileBytes(target), QByteArray::fromStdString(model::programBytes(*view().display())));
}

TEST_F(FileShell, answeringYesThenCancellingSaveAsStillReplacesTheProgram)
{
    ASSERT_TRUE(start());
    const std::string presetName = view().display()->name;
    const QString path = writeProgram(*test::plainDisplay("Next"), QStringLiteral("next.glm"));
    files().setModified(true);
    boxes.yes = {true};
    dialogs.saveNames = {QString()};
    EXPECT_TRUE(files().OpenByPath(path));
    EXPECT_EQ(boxes.questions, QStringList{QStringLiteral("Program %1 has changed. Save the changes?")
                                               .arg(QString::fromStdString(presetName))});
    EXPECT_EQ(dialogs.proposedNames.size(), 1);
    EXPECT_EQ(view().display()->name, "Next");
    EXPECT_FALSE(files().isModified());
}

TEST_F(FileShell, ctrlPPrintsTheDisplayOnAPage)
{
    ASSERT_TRUE(start());
    const QString pdf = folders.path(QStringLiteral("page.pdf"));
    QAction* print = frame().accelerator(CMainFrame::kIdFilePrint, QKeySequence(Qt::CTRL | Qt::Key_P));
    ASSERT_NE(print, nullptr);

    // Cancelled in the print dialog: nothing is printed.
    int asked = 0;
    dialogs.printAnswer = [&](QPrinter&) {
        ++asked;
        return false;
    };
    print->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(pdf));

    dialogs.printAnswer = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    print->trigger();
    const QByteArray page = test::fileBytes(pdf);
    EXPECT_TRUE(page.startsWith("%PDF"));
    // The display's cells are filled rectangles: the page holds drawing, not only its frame.
    EXPECT_GT(page.size(), 1000);
}
