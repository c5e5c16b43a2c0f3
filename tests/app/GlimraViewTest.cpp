/*
 * Runs the main frame with its view on a real window and checks sizes, drawn pixels, menus and
 * playback. Most tests start from a frame that has loaded the presets and is exposed; they replace
 * the display or trigger menu actions, then grab the view and compare the cells' pixels with
 * expected colours. Window state changes and the stop at a program's end arrive through the event
 * loop, so tests wait for a condition or process events before checking. The folder in which
 * presets are looked up is shared by the whole process, so a test that redirects it has to put it
 * back.
 */
#include "dialogs/Dialogs.h"
#include "model/InstallFolder.h"
#include "playback/FlickerEngine.h"
#include "shell/CMainFrame.h"
#include "support/QtEnvironment.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

using namespace glimra;
using app::CMainFrame;

namespace {

// Closing the frame stores its placement and "MacroMin": in settings of the run's own.
testing::Environment* const g_qt = testing::AddGlobalTestEnvironment(new test::QtEnvironment("app_tests"));

//! Keeps the texts of the boxes instead of showing them.
class RecordingBoxes final : public app::MessageBoxes
{
public:
    // Returns at once, so no box waits for a user during a test. The texts stay in the order they
    // were reported, which lets tests tell the cause at the front from the final message at the
    // back.
    void warning(QWidget* /*parent*/, const QString& text) override { warnings << text; }
    void information(QWidget* /*parent*/, const QString& text) override { notices << text; }

    QStringList warnings;
    QStringList notices;
};

// Points the process-wide folder at the one holding the test program. It asks Qt for the path, so
// it can be used only once the application object exists.
void useBuildFolder()
{
    model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

//! The pixel boxes of every cell of display at origin (1, 1).
std::vector<QRect> cellBoxes(const model::CDisplay& d)
{
    std::vector<QRect> boxes;
    for (const auto& program : d.programs)
        for (const auto& cell : program->pattern->cells) {
            // QRect built from two points includes both corners, hence the extra -1. With cells 20
            // wide and padding 1, column 0 starts at x = 1 and its box runs from 2 to 19, while
            // column 1 runs from 22 to 39.
            const int x0 = 1 + cell.column * d.cellWidth;
            const int y0 = 1 + cell.row * d.cellHeight;
            boxes.emplace_back(QPoint(x0 + d.padding, y0 + d.padding),
                               QPoint(x0 + d.cellWidth - d.padding - 1, y0 + d.cellHeight - d.padding - 1));
        }
    return boxes;
}

//! Every pixel of box, or nothing when they differ.
std::optional<QColor> uniformColour(const QImage& image, const QRect& box)
{
    // The box must lie within the image and hold at least one pixel. An empty result compares
    // unequal to every colour, so a partly drawn cell fails a comparison with an expected colour.
    const QColor first = image.pixelColor(box.topLeft());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) != first)
                return std::nullopt;
    return first;
}

//! A program with flat envelopes: every pattern shows (200, 100, 50) on and (99, 49, 24) off.
std::unique_ptr<model::CDisplay> flatDisplay(int patterns, std::int32_t duration, std::int32_t period)
{
    auto d = std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Flat",
                                                                    .duration = duration,
                                                                    .reserved1 = 1,
                                                                    .columns = 4,
                                                                    .rows = 2,
                                                                    .cellWidth = 20,
                                                                    .cellHeight = 20,
                                                                    .padding = 1});
    for (int p = 0; p < patterns; ++p) {
        auto program = std::make_unique<model::CProgram>("Pattern", duration);
        program->pattern = std::make_unique<model::CPattern>("Cells");
        // Pattern 0 fills the upper row and pattern 1 the lower one. The grid has two rows, so a
        // third pattern would land on the cells of the first.
        for (int c = 0; c < 4; ++c)
            program->pattern->addCell(c, p % 2);
        // The values follow the order of the envelope indices, starting with the period and the
        // three colour levels. Giving both ends of an envelope the same value keeps the colours
        // independent of the moment at which a test grabs the view.
        const std::int32_t values[model::kEnvelopeCount] = {period, 200, 100, 50, 128};
        for (int e = 0; e < model::kEnvelopeCount; ++e) {
            program->envelope(e).addNode(0, values[e]);
            program->envelope(e).addNode(duration, values[e]);
        }
        d->appendProgram(std::move(program));
    }
    return d;
}

// What cells are drawn in while nothing is playing.
const QColor kGrey(128, 128, 128);

class MainFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be set before setUp(), which loads the presets from it. The recorded
        // warnings are added to the failure text, as nobody sees the boxes.
        useBuildFolder();
        frame = std::make_unique<CMainFrame>(boxes, dialogs);
        ASSERT_TRUE(frame->setUp()) << boxes.warnings.join(QLatin1Char('\n')).toStdString();
        frame->show();
        // Sizes and pixels are checked right from the start of the tests, so the window must
        // really be on the screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    // The frame keeps using the boxes and dialogs it was given, so it goes first. The member order
    // below would give the same sequence.
    void TearDown() override { frame.reset(); }

    app::CGlimraView& view() { return frame->view(); }
    QImage grab() { return view().grab().toImage(); }
    void command(int id)
    {
        // Triggering the action takes the route of a menu choice. If the action does not exist,
        // the assertion leaves this helper only, and the calling test continues.
        QAction* action = frame->action(id);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    RecordingBoxes boxes;
    app::Dialogs dialogs;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(MainFrame, showsTheFirstPresetStoppedInAViewFittedToItsGrid)
{
    const model::CDisplay* d = view().display();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(view().presetIndex(), 0);
    EXPECT_EQ(d->name, view().presets().displays.front()->name);
    EXPECT_FALSE(view().transport().isPlaying());
    // The two extra pixels in each direction are the margin of one pixel on either side of the
    // grid.
    EXPECT_EQ(view().size(), QSize(d->columns * d->cellWidth + 2, d->rows * d->cellHeight + 2));
    EXPECT_TRUE(boxes.warnings.isEmpty());

    const QImage image = grab();
    for (const QRect& box : cellBoxes(*d))
        EXPECT_EQ(uniformColour(image, box), kGrey);
}

TEST_F(MainFrame, fitFrameToDisplayGivesTheViewTheGridPlusAOnePixelMarginAndTheFrameRoomForTheMenu)
{
    struct Case
    {
        int columns, rows, cellWidth, cellHeight;
        QSize view;
    };
    // The second grid is narrower than the menu bar's items.
    const Case cases[] = {{20, 10, 16, 16, {322, 162}}, {2, 2, 5, 5, {12, 12}}};
    const QPoint position = frame->pos();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view.width());
        view().replaceDisplay(
            std::make_unique<model::CDisplay>(model::DisplayHeader{.name = "Fit",
                                                                   .duration = 60000,
                                                                   .reserved1 = 1,
                                                                   .columns = c.columns,
                                                                   .rows = c.rows,
                                                                   .cellWidth = c.cellWidth,
                                                                   .cellHeight = c.cellHeight,
                                                                   .padding = 1}));
        // Replacing the display does not by itself stand for a new window size here; the fit is
        // requested explicitly and takes full effect once the events have been processed.
        view().FitFrameToDisplay();
        QCoreApplication::processEvents();

        const int menu = frame->menuBar()->height();
        EXPECT_GT(menu, 0);
        EXPECT_EQ(view().size(), c.view);
        EXPECT_EQ(frame->size(), QSize(c.view.width(), c.view.height() + menu));
        EXPECT_EQ(view().geometry(), QRect(QPoint(0, menu), c.view));
        EXPECT_EQ(frame->pos(), position);
        // Its least size is the program's, with no greatest: the window manager can maximize it.
        EXPECT_EQ(frame->minimumSize(), frame->size());
        EXPECT_EQ(frame->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

        // Fitting a maximized window has to return it to its normal state first. The window
        // manager answers later, so both changes are waited for.
        frame->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized(); }));
        view().FitFrameToDisplay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isMaximized(); }));
        EXPECT_EQ(view().size(), c.view);
        EXPECT_EQ(frame->size(), QSize(c.view.width(), c.view.height() + menu));
    }
}

// A file may hold any geometry: the window never grows beyond the screen's work area, and
// what of the grid does not fit is not shown.
TEST_F(MainFrame, aGridLargerThanTheScreenGivesAViewWithinTheScreen)
{
    const QRect work = frame->screen()->availableGeometry();
    // 680 cells of 32 pixels make 21760, more than ordinary screens offer. The second pair
    // multiplies to a number far beyond a 32-bit int, so the size must be bounded without relying
    // on that product in an int.
    for (const auto& [cells, pixels] : {std::pair{680, 32}, std::pair{2147483647, 12}}) {
        SCOPED_TRACE(cells);
        auto display = std::make_unique<model::CDisplay>();
        display->columns = cells;
        display->rows = cells;
        display->cellWidth = pixels;
        display->cellHeight = pixels;
        view().replaceDisplay(std::move(display));
        view().FitFrameToDisplay();
        QCoreApplication::processEvents();
        // Upper bounds are checked instead of exact sizes, because the work area depends on the
        // machine. The menu bar counts towards the height, since it takes its share of the frame.
        EXPECT_LE(view().width(), work.width());
        EXPECT_LE(view().height() + frame->menuBar()->height(), work.height());
        EXPECT_LE(frame->width(), work.width());
        EXPECT_LE(frame->height(), work.height());
    }
}

TEST_F(MainFrame, maximizedTheViewFillsTheFrameAndDrawsTheGridCentredOnTheScreen)
{
    const model::CDisplay& d = *view().display();
    const QSize fitted = view().size();
    frame->showMaximized();
    // The window state can change before the new size has reached the view, so both are waited
    // for. Grabbing after the state alone could still catch the fitted view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized() && view().width() > fitted.width(); }));

    const QSize screen = frame->screen()->geometry().size();
    // The grid is centred on the whole screen rather than on the view, which is smaller by the
    // menu. On a screen 1920 wide, a grid of 320 starts at x = 800.
    const QPoint origin((screen.width() - d.columns * d.cellWidth) / 2,
                        (screen.height() - d.rows * d.cellHeight) / 2);
    const QImage image = grab();
    for (QRect box : cellBoxes(d)) {
        // cellBoxes() assumes that the grid starts at (1, 1), so that offset is taken off before
        // moving the box to the real origin.
        box.translate(origin - QPoint(1, 1));
        EXPECT_EQ(uniformColour(image, box), kGrey);
    }
}

TEST_F(MainFrame, fullScreenDrawsLikeTheMaximizedWindowAndF11OrEscLeavesIt)
{
    const model::CDisplay& d = *view().display();
    // Both sizes are taken before any state change; leaving full screen has to bring exactly these
    // back.
    const QSize fitted = view().size();
    const QSize normal = frame->size();
    const QSize screen = frame->screen()->geometry().size();
    const QPoint origin((screen.width() - d.columns * d.cellWidth) / 2,
                        (screen.height() - d.rows * d.cellHeight) / 2);
    QAction* item = frame->action(CMainFrame::kIdViewFullScreen);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().endsWith(QStringLiteral("\tF11")));

    // A way into full screen and a way out of it, with the state the window has beforehand.
    struct Case
    {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
        bool maximizedBefore;
    };
    // Builds a function that sends the key later, when the case runs. k is captured by value
    // because the call that supplied it will have ended by then. The window is made active first,
    // and a failed wait leaves only the inner function.
    const auto key = [this](int k) {
        return [this, k] {
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
            QTest::keyClick(frame.get(), static_cast<Qt::Key>(k));
        };
    };
    const Case cases[] = {
        {"F11, then F11", key(Qt::Key_F11), key(Qt::Key_F11), false},
        {"the menu, then Esc", [item] { item->trigger(); }, key(Qt::Key_Escape), false},
        {"F11 when maximized, then Esc", key(Qt::Key_F11), key(Qt::Key_Escape), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.maximizedBefore) {
            frame->showMaximized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized(); }));
        }
        c.enter();
        // The view must reach the full screen size, which it can do only after the menu bar has
        // gone. Waiting for the state alone could let the pixel checks run on the old size.
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isFullScreen() && view().size() == screen; }));
        EXPECT_TRUE(item->isChecked());
        EXPECT_FALSE(frame->menuBar()->isVisible());
        // The display centred on the screen, as in the maximized window.
        const QImage image = grab();
        for (QRect box : cellBoxes(d)) {
            box.translate(origin - QPoint(1, 1));
            EXPECT_EQ(uniformColour(image, box), kGrey);
        }
        // Showing the controller, or anything else that fits the frame, keeps the screen.
        view().FitFrameToDisplay();
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isFullScreen());
        EXPECT_EQ(view().size(), screen);

        c.leave();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isFullScreen(); }));
        EXPECT_FALSE(item->isChecked());
        EXPECT_TRUE(frame->menuBar()->isVisible());
        // Leaving returns to the state before entering, so a window that was maximized is
        // maximized again. It is then made normal by hand so that each case ends, and the next
        // begins, at the fitted size.
        EXPECT_EQ(frame->isMaximized(), c.maximizedBefore);
        if (c.maximizedBefore) {
            frame->showNormal();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isMaximized(); }));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return frame->size() == normal; }));
        EXPECT_EQ(view().size(), fitted);
        // What the window system still has to report about these changes comes before the next.
        QCoreApplication::processEvents();
    }

    // Esc does nothing to a window that is not full screen.
    key(Qt::Key_Escape)();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowState(), Qt::WindowNoState);
}

TEST_F(MainFrame, playFromTheControlMenuShowsColouredCellsAndStopShowsThemGreyAgain)
{
    command(CMainFrame::kIdControlPlay);
    ASSERT_TRUE(view().transport().isPlaying());
    // Gives playback time to draw before the view is grabbed.
    QTest::qWait(50);
    QImage image = grab();
    const auto boxesOfCells = cellBoxes(*view().display());
    int coloured = 0;
    for (const QRect& box : boxesOfCells) {
        const QColor centre = image.pixelColor(box.center());
        EXPECT_NE(centre, kGrey);
        // A pixel counts as coloured when its three channels are not all equal. One such cell is
        // enough, since a preset may also contain black, white or other grey cells; none may have
        // the stopped grey, though.
        if (centre.red() != centre.green() || centre.green() != centre.blue())
            ++coloured;
    }
    EXPECT_GT(coloured, 0);

    command(CMainFrame::kIdControlStop);
    EXPECT_FALSE(view().transport().isPlaying());
    image = grab();
    for (const QRect& box : boxesOfCells)
        EXPECT_EQ(uniformColour(image, box), kGrey);
}

TEST_F(MainFrame, whilePlayingEachCellShowsItsPatternsOnOrOffColourAndPauseFreezesThem)
{
    // The period of 90 matters for the waits below, which are chosen to be longer than one period.
    view().replaceDisplay(flatDisplay(2, 60000, 90));
    view().FitFrameToDisplay();
    command(CMainFrame::kIdControlPlay);
    const auto cells = cellBoxes(*view().display());
    const QColor on(200, 100, 50);
    const QColor off(99, 49, 24);
    bool sawOn = false;
    bool sawOff = false;
    // Twenty waits of at least 7 ms span 140 ms or more, so the grabs cover more than one period
    // and should meet both phases.
    for (int frameNo = 0; frameNo < 20; ++frameNo) {
        QTest::qWait(7);
        const QImage image = grab();
        for (const QRect& box : cells) {
            const auto colour = uniformColour(image, box);
            // The colour is empty when the pixels of a cell differ, so a cell caught half in one
            // phase and half in the other fails here as well.
            ASSERT_TRUE(colour == on || colour == off) << "frame " << frameNo;
            sawOn = sawOn || colour == on;
            sawOff = sawOff || colour == off;
        }
    }
    EXPECT_TRUE(sawOn);
    EXPECT_TRUE(sawOff);

    command(CMainFrame::kIdControlPause);
    EXPECT_TRUE(view().transport().isPaused());
    const auto cellColours = [&] {
        const QImage image = grab();
        std::vector<std::optional<QColor>> colours;
        for (const QRect& box : cells)
            colours.push_back(uniformColour(image, box));
        return colours;
    };
    const auto paused = cellColours();
    // 120 ms is more than a full period, time enough for cells that were still flickering to
    // change. The whole list is compared, so one cell that moves on is noticed.
    QTest::qWait(120);
    EXPECT_EQ(cellColours(), paused);
    EXPECT_TRUE(paused.front() == on || paused.front() == off);

    command(CMainFrame::kIdControlPlay); // resumes
    EXPECT_TRUE(view().transport().isPlaying());
    EXPECT_FALSE(view().transport().isPaused());
}

TEST_F(MainFrame, aProgramThatRunsOutStopsByItselfAndIsDrawnGrey)
{
    // The program lasts just 200 ms, so it ends during the test. The 5000 below is a ceiling for
    // slow machines, and the wait ends as soon as playback stops.
    view().replaceDisplay(flatDisplay(1, 200, 60));
    command(CMainFrame::kIdControlPlay);
    ASSERT_TRUE(view().transport().isPlaying());
    // The pattern's end is noticed on the timer thread; the stop arrives through the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().transport().isPlaying(); }, 5000));
    const QImage image = grab();
    for (const QRect& box : cellBoxes(*view().display()))
        EXPECT_EQ(uniformColour(image, box), kGrey);
}

TEST_F(MainFrame, menusCarryTheirTextsAndAltXDoesNothingAlthoughExitShowsIt)
{
    QStringList titles;
    QStringList items;
    // Titles and items are collected in menu order into two flat lists, so a moved, missing or
    // added entry breaks the comparison. Entries without text appear as empty strings and hold
    // their place.
    for (QAction* top : frame->menuBar()->actions()) {
        titles << top->text();
        for (QAction* item : top->menu()->actions())
            items << item->text();
    }
    // Menu 128; separators and the recent-file placeholder have no text.
    EXPECT_EQ(titles, (QStringList{"&File", "&Control", "&View", "&Help"}));
    EXPECT_EQ(items,
              (QStringList{"&New...\tCtrl+N", "&Open...\tCtrl+O", "&Edit...", "&Save\tCtrl+S", "Save &As...",
                           "", "&Options...", "", "E&xit\tAlt+X", "", "", "&Play", "Pa&use", "&Stop",
                           "&Controller", "&Full Screen\tF11", "&Help Topics", "", "&About Glimra..."}));

    QAction* exit = frame->action(CMainFrame::kIdAppExit);
    ASSERT_NE(exit, nullptr);
    // The part of the text after the tab is only displayed; no shortcut is attached to the action.
    // The key press below must therefore leave the window open, while triggering the action itself
    // closes it.
    EXPECT_TRUE(exit->shortcut().isEmpty());
    QTest::keyClick(frame.get(), Qt::Key_X, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());

    exit->trigger();
    EXPECT_FALSE(frame->isVisible());
}

// The inner scopes control when each frame, and the view within it, is destroyed. Constructing the
// frame is enough to set the word, without setUp(). The second frame shows that the word comes
// alive again after it has been marked gone.
TEST(GlimraView, theGuardWordIsAliveWhileAViewLivesAndGoneOnceItIsDestroyed)
{
    RecordingBoxes boxes;
    app::Dialogs dialogs;
    {
        CMainFrame frame(boxes, dialogs);
        EXPECT_EQ(playback::guardWord(), playback::kGuardAlive);
    }
    EXPECT_EQ(playback::guardWord(), playback::kGuardGone);
    {
        CMainFrame again(boxes, dialogs);
        EXPECT_EQ(playback::guardWord(), playback::kGuardAlive);
    }
}

TEST(GlimraView, presetsThatCannotBeReadShowTheCauseThenThePresetsMessageAndFailSetUp)
{
    // A state of the presets file and the number of warnings that setUp() is to give for it.
    struct Case
    {
        const char* name;
        std::optional<QByteArray> file; // presets.dat's bytes; none: no file
        int messages;                   // 2: the cause first, 1: the presets message only
    };
    const Case cases[] = {
        {"missing", std::nullopt, 2},
        {"damaged", QByteArray("garbage"), 2},
        {"no presets", QByteArray("\0\0", 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        if (c.file) {
            QFile out(folder.filePath("presets.dat"));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*c.file);
        }
        model::setExecutableFolder(QFile::encodeName(folder.path()).toStdString());
        // With no file in the temporary folder, the installation folder may still supply one and
        // setUp() would succeed. The case is then skipped, but only after the shared folder has
        // been put back.
        if (!c.file && std::filesystem::exists(model::installationFolder() / "presets.dat")) {
            useBuildFolder();
            continue; // an installed presets.dat would be found instead
        }
        RecordingBoxes boxes;
        app::Dialogs dialogs;
        CMainFrame frame(boxes, dialogs);
        EXPECT_FALSE(frame.setUp());
        // Restored right after setUp(), before the next assertion can leave the test. Otherwise
        // later tests would look for presets in a temporary folder that has been deleted.
        useBuildFolder();
        ASSERT_EQ(boxes.warnings.size(), c.messages) << boxes.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.warnings.back(), QString::fromLatin1(model::kPresetsMessage));
        if (c.messages == 2) {
            EXPECT_FALSE(boxes.warnings.front().isEmpty());
        }
        if (!c.file) {
            EXPECT_TRUE(boxes.warnings.front().contains(QLatin1String("presets.dat")));
        }
        // A failed setUp() leaves the view without a display, so code that runs after it has to
        // expect null.
        EXPECT_EQ(frame.view().display(), nullptr);
    }
}

TEST_F(MainFrame, aFrameDrawnOverTheWindowsLastFrameShowsWhatAFreshDrawingShows)
{
    // Frames after the first draw only the patterns that changed over what the window kept;
    // the window must then hold what drawing the view afresh gives.
    auto display = flatDisplay(2, 60000, 90);
    // The red of the second pattern climbs from 0 to 240 while the first pattern stays flat. The
    // frames thus hold a pattern whose colour moves with time beside one that changes only with
    // its flicker phase.
    display->program(1).envelope(model::kRed).setNodes({{0, 0}, {60000, 240}});
    view().replaceDisplay(std::move(display));
    view().FitFrameToDisplay();
    // The first repaint() gives the window a complete frame, and the second draws over it after
    // the change. repaint() draws immediately, so no event has to be processed in between. Every
    // change passed in ends paused or stopped; otherwise the picture could move on between the two
    // grabs.
    const auto expectWindowShowsAFreshDrawing = [&](const char* what, const std::function<void()>& change) {
        view().repaint();
        change();
        view().repaint();
        // The pixels are read from the frame's window, so the view's corner is needed in the
        // frame's coordinates, below the menu bar.
        const QPoint at = view().mapTo(frame.get(), QPoint(0, 0));
        // grabWindow() reads what the window is showing, whereas grab() has the view draw itself
        // anew; the comparison rests on that difference. Both are converted to one format so that
        // only the colours can differ.
        const QImage window =
            frame->screen()
                ->grabWindow(frame->winId(), at.x(), at.y(), view().width(), view().height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = grab().convertToFormat(QImage::Format_RGB32);
        // A fresh drawing leaves the background to the window: the cells are compared.
        ASSERT_EQ(window.size(), fresh.size()) << what;
        for (const QRect& box : cellBoxes(*view().display())) {
            const auto shown = uniformColour(window, box);
            // Two cells with mixed pixels would both give an empty result and compare equal, so a
            // uniform colour is required first.
            ASSERT_TRUE(shown.has_value()) << what;
            EXPECT_EQ(shown, uniformColour(fresh, box)) << what;
        }
    };
    expectWindowShowsAFreshDrawing("play and pause", [&] {
        command(CMainFrame::kIdControlPlay);
        command(CMainFrame::kIdControlPause);
    });
    // The jump changes the position without resuming, so the new frame differs from the kept one
    // while the picture stands still for the grabs.
    expectWindowShowsAFreshDrawing("a jump while paused", [&] { view().transport().jumpTo(30); });
    expectWindowShowsAFreshDrawing("resume and pause", [&] {
        command(CMainFrame::kIdControlPlay);
        command(CMainFrame::kIdControlPause);
    });
    expectWindowShowsAFreshDrawing("stop", [&] { command(CMainFrame::kIdControlStop); });
}
