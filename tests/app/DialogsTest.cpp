// Options, About with its links, help and the desktop files.

#include "ShellTestSupport.h"
#include "controllerwindow/CControllerDialog.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/WelcomeDialog.h"
#include "model/FileNames.h"
#include "shell/DesktopIntegration.h"
#include "support/OnNextModal.h"
#include "widgets/CStaticLink.h"
#include "widgets/HelpWindow.h"
#include "widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSlider>
#include <QTest>
#include <QWhatsThis>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace glimra;
using app::AppSettings;
using app::CMainFrame;
using test::Shell;

namespace {

// The text has to match exactly, a mnemonic's ampersand included. The first match wins, and the
// result is null when no push button carries the text.
QPushButton* button(QWidget& dialog, const char* text)
{
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QString::fromLatin1(text))
            return b;
    return nullptr;
}

} // namespace

// The table follows (30 - macroMin) / 5, cut off toward zero, and on the way back 30 - 5 *
// position. 12 ms gives 18 / 5 = 3, and position 3 gives 15 ms, so OK on an untouched slider can
// still change a value that is not on a step.
TEST(OptionsDialog, showsMacroMinAtItsSliderPositionAndOkGivesThatPositionsValue)
{
    struct Case
    {
        int macroMin;
        int position; // the formula's
        int shown;    // the slider's
        int onOk;
    };
    // The last three rows lie outside the slider's range or between its steps. 40 gives position
    // -2, which the slider holds at 0, so OK gives 30. 33 gives -3 / 5 = 0. -20 gives 10, held at
    // 5, so OK gives 5.
    const Case cases[] = {
        {10, 4, 4, 10}, {12, 3, 3, 15},  {7, 4, 4, 10},  {30, 0, 0, 30},
        {5, 5, 5, 5},   {40, -2, 0, 30}, {33, 0, 0, 30}, {-20, 10, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macroMin);
        // The formula itself does not clamp; the limits 0 and 5 come from the slider, which is why
        // position and shown are separate columns.
        EXPECT_EQ(app::OptionsDialog::positionFor(c.macroMin), c.position);
        app::OptionsDialog dialog(c.macroMin);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.slider()->value(), c.shown);
        QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.macroMin(), c.onOk);
    }

    app::OptionsDialog dialog(10);
    EXPECT_EQ(dialog.windowTitle(), "Options");
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), "Performance");
    QStringList labels;
    // The list comparison below is ordered, so it pins the sequence in which the labels were added
    // to the dialog as well as their wording.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels,
              (QStringList{"Low", "High",
                           "Reduce this setting if you experience problems such as incompletely drawn "
                           "displays or sound glitches."}));
    EXPECT_EQ(dialog.slider()->minimum(), 0);
    EXPECT_EQ(dialog.slider()->maximum(), 5);
    EXPECT_EQ(dialog.slider()->tickPosition(), QSlider::TicksAbove);
    // The slider fully left is 30 ms, fully right 5 ms.
    dialog.show();
    dialog.slider()->setFocus();
    // macroMin() follows the slider at once: both ends are read here while the dialog is still
    // open and before any button is pressed.
    QTest::keyClick(dialog.slider(), Qt::Key_Home);
    EXPECT_EQ(dialog.macroMin(), 30);
    QTest::keyClick(dialog.slider(), Qt::Key_End);
    EXPECT_EQ(dialog.macroMin(), 5);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// A round starts the program on the stored setting, answers the Options dialog, and then compares
// two things with the same number: the transport's refresh interval while running, and the setting
// that exit leaves behind.
TEST_F(Shell, optionsSetsTheIntervalOfTheNextStartAndExitAlwaysWritesIt)
{
    struct Case
    {
        const char* name;
        // None leaves the setting unwritten, so the program starts on its default of 10.
        std::optional<int> stored;
        std::optional<int> answer; // none: Cancel
        // -1 means that the Options command is not used in that round.
        int openedWith;
        int written;
    };
    // The cancelled round keeps 12, not the 15 that the slider's step would make of it. The first
    // round never opens the dialog and still finds 10 written at exit.
    const Case cases[] = {
        {"never used", std::nullopt, std::nullopt, -1, 10},
        {"cancelled", 12, std::nullopt, 12, 12},
        {"fully left", std::nullopt, 30, 10, 30},
        {"fully right", 20, 5, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These have to be new for each round and in place before start(): the 12 written at the
        // end of the second round must not be the stored value of the third, which expects the
        // default.
        const test::PrivateFolders own;
        if (c.stored)
            AppSettings::writeInt(AppSettings::kSection, AppSettings::kMacroMin, *c.stored);
        ASSERT_TRUE(start());
        // The fake dialogs belong to the fixture and outlive a round, so the values noted in the
        // previous one are dropped first.
        dialogs.optionsOpenedWith.clear();
        dialogs.optionsAnswer = c.answer;
        if (c.openedWith >= 0) {
            frame().action(CMainFrame::kIdFileOptions)->trigger();
            EXPECT_EQ(dialogs.optionsOpenedWith, QList<int>{c.openedWith});
        }
        EXPECT_EQ(view().transport().refreshInterval(), c.written);
        exit();
        // The fallback of -1 is no expected value, so an entry that was not written fails the
        // check instead of passing as the default.
        EXPECT_EQ(AppSettings::readInt(AppSettings::kSection, AppSettings::kMacroMin, -1), c.written);
    }
}

// The links get a recording opener and a counting beeper in place of the real desktop. One click
// is made with an opener that succeeds and one with an opener that fails.
TEST(AboutDialog, creditsTheLibrariesAndItsLinksTurnPurpleOnceOpenedOrBeep)
{
    QList<QUrl> opened;
    bool openWorks = true;
    int beeps = 0;
    // The two functions are shared by all links and refer to this test's local variables, so they
    // are taken out again at the end of the test.
    app::CStaticLink::setDesktop(
        [&](const QUrl& url) {
            // The address is noted before the result is given, so a failed opening also counts in
            // the list.
            opened << url;
            return openWorks;
        },
        [&] { ++beeps; });

    {
        app::AboutDialog about;
        EXPECT_EQ(about.windowTitle(), "About Glimra");
        QString texts;
        for (const QLabel* label : about.findChildren<QLabel*>())
            texts += label->text() + QLatin1Char('\n');
        EXPECT_TRUE(texts.contains(QStringLiteral("Glimra Version 1.1")));
        for (const char* library : {"Qt", "PortAudio", "libvorbis", "FluidSynth"})
            EXPECT_TRUE(texts.contains(QString::fromLatin1(library))) << library;
        // The order matters below: the first link is the program's own and the second is Qt's.
        ASSERT_EQ(about.links().size(), 5);
        EXPECT_EQ(about.links().front()->text(), "Glimra on the Web");
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));

        for (app::CStaticLink* link : about.links()) {
            EXPECT_FALSE(link->visited());
            EXPECT_EQ(link->textColour(), QColor(0, 0, 255));
            EXPECT_TRUE(link->font().underline());
            EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        }
        // A successful opening marks the link as visited and recolours it, without a beep.
        app::CStaticLink* qt = about.links().at(1);
        QTest::mouseClick(qt, Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.front(), QUrl(qt->link()));
        EXPECT_TRUE(qt->visited());
        EXPECT_EQ(qt->palette().color(QPalette::WindowText), QColor(128, 0, 128));
        EXPECT_EQ(beeps, 0);

        // From here on the opener reports failure. The address is still handed over, which makes
        // two entries, but the link stays blue and unvisited and the beeper sounds once.
        openWorks = false;
        app::CStaticLink* web = about.links().front();
        QTest::mouseClick(web, Qt::LeftButton);
        EXPECT_EQ(opened.size(), 2);
        EXPECT_EQ(beeps, 1);
        EXPECT_FALSE(web->visited());
        EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The program's own link opens its manual.
        EXPECT_EQ(opened.back(), QUrl::fromLocalFile(app::HelpWindow::manualPath()));
    }

    // Every opening of the box starts with unvisited links.
    app::AboutDialog again;
    for (const app::CStaticLink* link : again.links())
        EXPECT_FALSE(link->visited());

    // A link without an address opens its own text.
    openWorks = true;
    // The text has no scheme; what reaches the opener is a full http address. The opener has to
    // succeed again for the link to count as visited.
    app::CStaticLink bare(QStringLiteral("www.example.org"));
    bare.open();
    EXPECT_EQ(opened.back(), QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_TRUE(bare.visited());
    // Empty functions replace the ones that point at this test's variables, before those variables
    // go out of scope.
    app::CStaticLink::setDesktop({}, {});
}

// Four ways into the help are tried in turn: the menu command, F1 inside a dialog, F1 in the main
// window, and Shift+F1. An empty topic stands for the contents, a named one for a section of the
// manual.
TEST_F(Shell, helpTopicsF1AndShiftF1OpenTheManualWhereTheUserIs)
{
    ASSERT_TRUE(start());
    const QUrl manual = QUrl::fromLocalFile(app::HelpWindow::manualPath());
    ASSERT_TRUE(QFile::exists(app::HelpWindow::manualPath()));
    // The help window on screen, once it is there; each check closes it again.
    const auto shownHelp = [] {
        // The lambda polls the top-level windows until a visible help window turns up and gives
        // null when the wait times out. The result of the wait is dropped because the pointer
        // already tells, so callers check for null before using it.
        app::HelpWindow* help = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<app::HelpWindow*>(w); h != nullptr && h->isVisible())
                    help = h;
            return help != nullptr;
        });
        return help;
    };

    frame().action(CMainFrame::kIdHelpFinder)->trigger();
    app::HelpWindow* help = shownHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->topic().isEmpty());
    // The fragment names a section inside the document, so it is cut off before the file itself is
    // compared.
    EXPECT_EQ(help->source().adjusted(QUrl::RemoveFragment), manual);
    EXPECT_TRUE(help->toPlainText().contains(QStringLiteral("epilepsy")));
    help->close();
    // Events left over from closing are handled before the next search, which looks through the
    // same list of top-level windows.
    QCoreApplication::processEvents();

    // F1 in a dialog opens the dialog's section.
    app::OptionsDialog options(10);
    options.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    options.activateWindow();
    // The key goes to the slider, not to the dialog, so the topic has to be found from a child
    // widget up to the dialog that owns it.
    options.slider()->setFocus();
    QTest::keyClick(options.slider(), Qt::Key_F1);
    help = shownHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->topic(), "options");
    // The topic is also the fragment of the address, so the page opens at that section.
    EXPECT_EQ(help->source().fragment(), "options");
    help->close();
    options.close();
    QCoreApplication::processEvents();

    // F1 in the main window, where nothing has a section of its own: the contents.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    view().setFocus();
    QTest::keyClick(&frame(), Qt::Key_F1);
    help = shownHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->topic().isEmpty());
    help->close();
    QCoreApplication::processEvents();

    // Shift+F1: What's This mode.
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QTest::keyClick(&frame(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // What's This mode belongs to the whole application and would otherwise still be on in the
    // tests that follow.
    QWhatsThis::leaveWhatsThisMode();
}

// The window is placed twice, first near the left edge with room on its right and then close to
// the right edge. The closing keys are tried in the first position.
TEST_F(Shell, theHelpWindowOpensBesideTheMainWindowAndClosesWithEscOrCtrlW)
{
    ASSERT_TRUE(start());
    frame().move(40, 50);
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    // The rectangle includes the window's frame. It is taken once because the main window stays
    // where it is through both rounds.
    const QRect main = frame().frameGeometry();

    struct Case
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Esc", Qt::Key_Escape, Qt::NoModifier},
                          {"Ctrl+W", Qt::Key_W, Qt::ControlModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
        // Closing may destroy the help window. The guarded pointer then turns null, and the check
        // after the key press accepts either a destroyed or a hidden window.
        QPointer<app::HelpWindow> help = app::HelpWindow::showTopic();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        // On the main window's right, level with its top, not over it.
        EXPECT_GT(help->frameGeometry().left(), main.right());
        EXPECT_EQ(help->frameGeometry().top(), main.top());
        QTest::keyClick(help, c.key, c.modifiers);
        EXPECT_TRUE(help.isNull() || !help->isVisible());
        QCoreApplication::processEvents();
    }

    // Where the screen has no room on the right, it opens on the left.
    const QRect screen = frame().screen()->availableGeometry();
    // This leaves about 10 pixels between the main window and the right edge of the work area, too
    // little for the help window.
    frame().move(screen.right() - frame().frameGeometry().width() - 10, 50);
    frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QPointer<app::HelpWindow> help = app::HelpWindow::showTopic();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    EXPECT_LT(help->frameGeometry().right(), frame().frameGeometry().left());
    help->close();
}

// question() blocks until it is answered, so the answer is prepared first and runs while the box
// is open. It tries Esc and the close box, notes whether the box survived, and only then presses
// the real button.
TEST(MessageBoxes, aQuestionIsAnsweredOnlyByItsYesOrNoButton)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButton pressed;
        bool yes;
    };
    const Case cases[] = {{"Yes", QMessageBox::Yes, true}, {"No", QMessageBox::No, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start as false, so an answer that ends early at its own assertion still fails the
        // checks after the call; an assertion inside the lambda leaves only the lambda.
        bool openAfterEsc = false;
        bool openAfterClose = false;
        test::OnNextModal answer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            // Esc and the close box would throw the changes away unasked: they do nothing.
            QTest::keyClick(box, Qt::Key_Escape);
            openAfterEsc = box->isVisible();
            box->close();
            openAfterClose = box->isVisible();
            // The click ends the modal loop, and question() then returns true for Yes and false
            // for No.
            box->button(c.pressed)->click();
        });
        EXPECT_EQ(app::MessageBoxes().question(nullptr,
                                               QStringLiteral("Program Blue has changed. Save the changes?")),
                  c.yes);
        EXPECT_TRUE(answer.ran());
        EXPECT_TRUE(openAfterEsc);
        EXPECT_TRUE(openAfterClose);
    }
}

// Three dialogs run in a row. The first picks a file in one folder, the save dialog has to start
// there and picks one in the second folder, and the last dialog has to start in that second
// folder.
TEST(Dialogs, fileDialogsStartInTheFolderOfTheLastFileChosen)
{
    const QTemporaryDir first;
    const QTemporaryDir second;
    // Chooses name in folder in the next file dialog, after noting where it opened.
    QStringList openedIn;
    // The returned object has to exist before the dialog opens and stay alive until it has closed,
    // so callers keep it in a local. Folder and name are copied into the handler, because it runs
    // after this lambda has returned.
    const auto choose = [&](const QString& folder, const QString& name) {
        return std::make_unique<test::OnNextModal>([&openedIn, folder, name](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The canonical form resolves symbolic links, so a temporary folder reached through
            // one still compares equal.
            openedIn << QDir(dialog->directory()).canonicalPath();
            dialog->setDirectory(folder);
            dialog->selectFile(QDir(folder).filePath(name));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        });
    };
    app::Dialogs dialogs;
    {
        auto answer = choose(first.path(), QStringLiteral("a.glm"));
        EXPECT_EQ(dialogs.openFileName(nullptr), QDir(first.path()).filePath(QStringLiteral("a.glm")));
    }
    {
        // The save dialog proposes a bare name in that folder.
        QString proposedIn;
        // This handler does not use choose, because it must note the start folder apart from the
        // list and must not change the folder first. The full path given to selectFile leads to
        // the other folder.
        test::OnNextModal answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            proposedIn = QDir(dialog->directory()).canonicalPath();
            dialog->selectFile(QDir(second.path()).filePath(QStringLiteral("b.glm")));
            static_cast<QDialog*>(dialog)->accept();
        });
        EXPECT_EQ(dialogs.saveFileName(nullptr, QStringLiteral("Blue.glm")),
                  QDir(second.path()).filePath(QStringLiteral("b.glm")));
        EXPECT_EQ(proposedIn, QDir(first.path()).canonicalPath());
    }
    {
        auto answer = choose(second.path(), QStringLiteral("c.glm"));
        dialogs.openFileName(nullptr);
    }
    // Two entries, not three: the save dialog noted its folder in proposedIn.
    EXPECT_EQ(openedIn.size(), 2);
    // With no file chosen before, the first dialog does not start in the working directory.
    EXPECT_NE(openedIn.value(0), QDir(QDir::currentPath()).canonicalPath());
    EXPECT_EQ(openedIn.value(1), QDir(second.path()).canonicalPath());
}

// A name picked in the dialog comes back damaged and is matched against what is on disk. With
// exactly one candidate the program gets the name in its own text form, from which the original
// bytes can be restored; otherwise the name stays as given.
TEST(Dialogs, aFileChosenUnderANameInAnotherEncodingKeepsItsBytes)
{
    // Qt's file dialogs read every name as UTF-8, so a Latin-1 name comes back with U+FFFD
    // in it; the program must still open the very file the user picked.
    const QTemporaryDir root;
    const std::string base = QFile::encodeName(root.path()).toStdString();
    // The byte 0xE9 followed by a plain character or the end of the name is not valid UTF-8, which
    // is what makes the name unreadable to Qt.
    const std::string folder = base + "/Caf\xe9";
    const std::string file = folder + "/\xe9t\xe9.glm";
    std::filesystem::create_directory(folder);
    std::ofstream(file) << "x";
    // Two names that the dialog shows alike: which one was picked cannot be told.
    std::ofstream(folder + "/a\xe8.glm") << "x";
    std::ofstream(folder + "/a\xe9.glm") << "x";
    // The name as a Qt dialog returns it, with replacement characters where the bytes could not be
    // decoded.
    const auto shown = [](const std::string& bytes) {
        return QFile::decodeName(QByteArray::fromStdString(bytes));
    };
    // The same name in the program's own text form, which fileNameFromText turns back into the
    // original bytes.
    const auto carried = [](const std::string& bytes) {
        return QString::fromStdU16String(model::fileNameToText(bytes));
    };
    // Precondition of the table: if decoding kept the bytes here, the damaged and the carried
    // names would not differ as the cases need.
    ASSERT_TRUE(shown(file).contains(QChar(0xFFFD)));

    struct Case
    {
        QString given;
        QString expected;
    };
    // In order: one match on disk; a new name in a folder that has one match; two files, a\xe8.glm
    // and a\xe9.glm, that look the same once decoded; no match at all; and a plain name. The last
    // three come back unchanged.
    const Case cases[] = {
        {shown(file), carried(file)},
        {shown(folder + "/new.glm"), carried(folder + "/new.glm")}, // a new name typed in that folder
        {shown(folder + "/a\xe9.glm"), shown(folder + "/a\xe9.glm")},
        {shown(folder + "/missing\xe9.glm"), shown(folder + "/missing\xe9.glm")},
        {QStringLiteral("/tmp/plain.glm"), QStringLiteral("/tmp/plain.glm")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::Dialogs::fileSystemName(c.given), c.expected) << c.given.toStdString();

    test::OnNextModal answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The dialog itself cannot go into a folder so named; it lists such a file, though.
        dialog->setDirectory(root.path());
        // The file is selected by its damaged name, as the dialog lists it.
        dialog->selectFile(shown("\xe9t\xe9.glm"));
        static_cast<QDialog*>(dialog)->accept();
    });
    // The file has to be there before the dialog opens; the handler above runs only once
    // openFileName is under way.
    std::ofstream(base + "/\xe9t\xe9.glm") << "x";
    const QString chosen = app::Dialogs().openFileName(nullptr);
    // Turned back into bytes, the chosen name must be the one on disk, not its damaged form.
    EXPECT_EQ(model::fileNameFromText(chosen.toStdU16String()), base + "/\xe9t\xe9.glm");
    std::filesystem::remove(base + "/\xe9t\xe9.glm");
    // Qt cannot remove what it cannot name.
    std::filesystem::remove_all(folder);
}

// Both boxes are built anew for each scale, fitted into the room that scale leaves, shown, and
// then measured text by text.
TEST(ScreenFit, theWelcomeAndAboutBoxesShowAllTheirTextOnA1280By800ScreenAtEveryScale)
{
    struct Box
    {
        const char* name;
        // A factory, not a dialog, because a box that was already fitted for one scale would bring
        // that size along to the next.
        std::function<std::unique_ptr<QDialog>()> make;
        int preferredWidth;
    };
    const Box boxes[] = {
        {"Welcome", [] { return std::make_unique<app::WelcomeDialog>(); }, 420},
        {"About", [] { return std::make_unique<app::AboutDialog>(); }, 340},
    };
    for (const double scale : {1.0, 1.5, 2.0}) {
        // The work area in device-independent pixels that the scale leaves of the screen.
        const QRect room(0, 0, static_cast<int>(1280 / scale), static_cast<int>(800 / scale));
        for (const Box& box : boxes) {
            SCOPED_TRACE(std::string(box.name) + " at " + std::to_string(scale));
            const std::unique_ptr<QDialog> dialog = box.make();
            app::ScreenFit::fitInto(*dialog, box.preferredWidth, room);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
            // The allowance leaves space for the window's frame, which width() and height() do not
            // include.
            EXPECT_LE(dialog->width(), room.width() - app::ScreenFit::kFrameAllowance);
            EXPECT_LE(dialog->height(), room.height() - app::ScreenFit::kFrameAllowance);
            EXPECT_GE(dialog->width(), box.preferredWidth);
            // Every text whole, inside the box, and no two on top of each other.
            std::vector<QRect> places;
            for (QWidget* child : dialog->findChildren<QWidget*>()) {
                // Labels and buttons are the widgets that carry text here. Hidden ones take up no
                // room, and plain containers would overlap their own children.
                if (!child->isVisible() || (qobject_cast<QLabel*>(child) == nullptr &&
                                            qobject_cast<QAbstractButton*>(child) == nullptr))
                    continue;
                // Positions are mapped to the dialog because a child may sit inside another
                // container, where its own coordinates start elsewhere.
                const QRect place(child->mapTo(dialog.get(), QPoint(0, 0)), child->size());
                EXPECT_TRUE(dialog->rect().contains(place)) << child->objectName().toStdString();
                // A label that wraps needs more height the narrower it is, so it is asked for the
                // height at its actual width. Other widgets have a fixed minimum.
                const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                              : child->minimumSizeHint().height();
                EXPECT_GE(child->height(), needed) << child->objectName().toStdString();
                // Comparing with the places already collected covers each pair once.
                for (const QRect& other : places)
                    EXPECT_FALSE(other.intersects(place)) << child->objectName().toStdString();
                places.push_back(place);
            }
        }
    }
}

// Topics are collected from the menus of a real main window and from a fixed list, then looked up
// as section ids in the manual's text.
TEST(Manual, holdsEverySectionThatTheProgramsHelpOpens)
{
    const test::PrivateFolders own;
    test::FakeBoxes boxes;
    test::FakeDialogs dialogs;
    CMainFrame frame(boxes, dialogs);
    // These topics are listed by hand because they belong to windows, not to menus. The set drops
    // duplicates, so a topic that a menu item shares is looked up once.
    QSet<QString> topics{QStringLiteral("welcome"), QStringLiteral("options"), QStringLiteral("about"),
                         QStringLiteral("warning"), QString::fromLatin1(app::CControllerDialog::kHelpTopic)};
    for (QAction* top : frame.menuBar()->actions()) {
        // Each menu must have a topic: a missing property gives an empty string, which enters the
        // set and fails below. Items may go without one, so their empty topics are skipped.
        topics << top->menu()->property(app::HelpWindow::kTopicProperty).toString();
        for (QAction* item : top->menu()->actions())
            if (const QString topic = item->property(app::HelpWindow::kTopicProperty).toString();
                !topic.isEmpty())
                topics << topic;
    }
    QFile file(app::HelpWindow::manualPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString manual = QString::fromUtf8(file.readAll());
    for (const QString& topic : topics) {
        EXPECT_FALSE(topic.isEmpty());
        EXPECT_TRUE(manual.contains(QStringLiteral("id=\"%1\"").arg(topic))) << topic.toStdString();
    }
    // Every link inside the manual leads to one of its sections.
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (auto match = link.globalMatch(manual); match.hasNext();) {
        const QString target = match.next().captured(1);
        EXPECT_TRUE(manual.contains(QStringLiteral("id=\"%1\"").arg(target))) << target.toStdString();
    }
}

// The first registration fills an empty data folder with the desktop entry, the MIME package and
// the icon. The second one must leave the entry alone, and the third has a folder that cannot be
// created.
TEST(DesktopIntegration, writesTheUsersCopiesOfWhatTheDesktopLacksOnce)
{
    const QTemporaryDir home;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    // The variable is pointed at the same temporary folder that is passed in, and its old value is
    // put back at the end.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));

    EXPECT_TRUE(
        app::DesktopIntegration::registerDocumentType(home.path(), QStringLiteral("/opt/my apps/glimra")));
    const QString entryPath =
        QDir(home.path()).filePath(QStringLiteral("applications/io.github.glimra.Glimra.desktop"));
    const QString entry = QString::fromUtf8(test::fileBytes(entryPath));
    // The line breaks on both sides make this a check of the whole line. The path contains a space
    // and so has to be quoted, while %f, the place for the file's name, stays outside the quotes.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/my apps/glimra\" %f\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=application/x-glimra;\n")));
    const QString mime = QString::fromUtf8(test::fileBytes(
        QDir(home.path()).filePath(QStringLiteral("mime/packages/io.github.glimra.Glimra.xml"))));
    EXPECT_TRUE(mime.contains(QStringLiteral("type=\"application/x-glimra\"")));
    EXPECT_TRUE(mime.contains(QStringLiteral("<glob pattern=\"*.glm\"/>")));
    EXPECT_TRUE(mime.contains(QStringLiteral("Glimra Document")));
    const QImage icon(
        QDir(home.path()).filePath(QStringLiteral("icons/hicolor/48x48/apps/io.github.glimra.Glimra.png")));
    // An image that is missing or cannot be read has the size 0 by 0, so this also shows that the
    // icon loads.
    EXPECT_EQ(icon.size(), QSize(48, 48));

    // What the desktop has now is left alone.
    QFile changed(entryPath);
    // The appended line marks the file. Had the second call, with its different program path,
    // written the entry again, the mark would be gone from its end.
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("# the user's own\n");
    changed.close();
    app::DesktopIntegration::registerDocumentType(home.path(), QStringLiteral("/elsewhere/glimra"));
    EXPECT_TRUE(QString::fromUtf8(test::fileBytes(entryPath)).endsWith(QStringLiteral("# the user's own\n")));

    // Failures are ignored.
    EXPECT_FALSE(app::DesktopIntegration::registerDocumentType(QStringLiteral("/proc/no/such/place"),
                                                               QStringLiteral("/usr/bin/glimra")));
    // A variable that was not set before comes back set but empty, which the XDG base directory
    // rules treat as unset.
    qputenv("XDG_DATA_HOME", previous);
}

// Two layers of escaping apply. Inside quotes, a backslash goes before a quote, backtick, dollar
// sign or backslash; then the desktop file's string rules double each backslash. One backslash in
// the path thus becomes two and then four. A percent sign is doubled, since a single one starts a
// field code.
TEST(DesktopIntegration, theOpenCommandQuotesTheProgramsPath)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/glimra", "Exec=\"/usr/bin/glimra\" %f"},
        {"/opt/a b/gl\"i$m`a", "Exec=\"/opt/a b/gl\\\\\"i\\\\$m\\\\`a\" %f"},
        {"/x/100%/glimra", "Exec=\"/x/100%%/glimra\" %f"},
        {"/x\\y/glimra", "Exec=\"/x\\\\\\\\y/glimra\" %f"},
    };
    for (const auto& [executable, exec] : cases) {
        const QByteArray entry = app::DesktopIntegration::desktopEntry(QString::fromUtf8(executable));
        // Splitting into lines makes the comparison exact, so neither a prefix nor extra text
        // after %f goes unnoticed.
        EXPECT_TRUE(entry.split('\n').contains(QByteArray(exec))) << executable << "\n"
                                                                  << entry.toStdString();
    }
}
