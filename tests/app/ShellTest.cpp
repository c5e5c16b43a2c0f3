// Start-up, the single-instance rule, the Welcome dialog, settings, dropped files, the main
// window's placement and menus, and the exit.

#include "ShellTestSupport.h"
#include "controllerwindow/CController.h"
#include "controllerwindow/CControllerDialog.h"
#include "dialogs/WelcomeDialog.h"
#include "model/InstallFolder.h"
#include "shell/LazyIconStyle.h"
#include "shell/SingleInstance.h"
#include "shell/StartupWarmUp.h"
#include "support/OnNextModal.h"
#include "support/QtEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtEndian>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace glimra;
using app::AppSettings;
using app::CMainFrame;
using test::Shell;

namespace {

// The program finds presets.dat and its manual beside the test, as in the build tree.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(
    new test::QtEnvironment("shell_tests", test::QtEnvironment::UserFolders::Private, [] {
        // applicationDirPath() needs a live application object, and this variable is initialised
        // before main() runs. The folder is therefore set in a callback and not computed here.
        model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    }));

// Returns -12345 for a key that is absent, so a test can tell "never written" from a stored 0.
int storedInt(const char* key)
{
    return AppSettings::readInt(AppSettings::kSection, key, -12345);
}

// Reads the first preset from the running view instead of repeating its name in the tests. The
// preset list must not be empty.
QString firstPresetName(const app::CGlimraView& view)
{
    return QString::fromStdString(view.presets().displays.front()->name);
}

} // namespace

TEST_F(Shell, theWelcomeDialogShowsUntilTheUserTicksItsBoxAndContinues)
{
    using Choice = app::WelcomeAnswer::Choice;
    struct Case
    {
        const char* name;
        std::optional<int> stored; // "SuppressWelcome" before the start; none: absent
        Choice choice;
        bool ticked;
        bool shown;
        bool starts;
        int storedAfter; // -12345: still absent
    };
    const Case cases[] = {
        {"ticked and Continue", std::nullopt, Choice::Continue, true, true, true, 1},
        {"Continue without the tick", 0, Choice::Continue, false, true, true, 0},
        {"ticked and Don't continue", std::nullopt, Choice::DontContinue, true, true, false, -12345},
        {"ticked and Esc", std::nullopt, Choice::Closed, true, true, true, -12345},
        {"suppressed", 1, Choice::Continue, false, false, true, 1},
        {"any value but 0 suppresses", -7, Choice::Continue, false, false, true, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own settings, so a stored "SuppressWelcome" cannot leak into the next
        // one. The folders live until the end of the iteration, and the second start below reads
        // what the first one left in them.
        const test::PrivateFolders own;
        if (c.stored)
            AppSettings::writeInt(AppSettings::kSection, AppSettings::kSuppressWelcome, *c.stored);
        dialogs.welcomeShown = 0;
        dialogs.welcomeAnswer = {c.choice, c.ticked};
        EXPECT_EQ(start({}, false), c.starts);
        EXPECT_EQ(dialogs.welcomeShown, c.shown ? 1 : 0);
        // The main frame exists exactly when the start went ahead, so a null frame is how a
        // refused start shows.
        EXPECT_EQ(app->mainFrame() != nullptr, c.starts);
        EXPECT_EQ(storedInt(AppSettings::kSuppressWelcome), c.storedAfter);
        if (!c.starts) {
            // Ended before any window: nothing was written at all.
            EXPECT_FALSE(QFile::exists(own.settingsFile()));
            // Declining the warning is a normal end of the program and not an error, hence exit
            // code 0.
            EXPECT_EQ(app->exitCode(), 0);
        }
        app.reset();

        // The next start shows the warning again unless it was switched off.
        dialogs.welcomeShown = 0;
        dialogs.welcomeAnswer = {Choice::Continue, false};
        EXPECT_TRUE(start({}, false));
        // The expectation follows from the stored value: 0 or absent shows the dialog, anything
        // else hides it. After "ticked and Continue" the value is 1 and the count stays 0; after
        // "ticked and Esc" it is absent and the count becomes 1.
        EXPECT_EQ(dialogs.welcomeShown, c.storedAfter == 0 || c.storedAfter == -12345 ? 1 : 0);
        app.reset();
    }
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(Shell, theIconAndTheDoorForLaterCopiesComeBeforeTheWelcomeDialogOrElseAfterTheFirstFrame)
{
    // With the dialog: both are there when it shows, the door opened once.
    int listened = 0;
    // Set inside the callback, because the order can be seen only at the moment of the call:
    // welcomeShown is still 0 if the door opens before the dialog.
    bool listenedBeforeWelcome = false;
    const auto listen = [&] {
        ++listened;
        listenedBeforeWelcome = dialogs.welcomeShown == 0;
    };
    // The window icon belongs to the whole process, so one left by an earlier test would hide a
    // missing one here.
    QApplication::setWindowIcon(QIcon());
    dialogs.welcomeAnswer = {app::WelcomeAnswer::Choice::Continue, false};
    // The application is built by hand, because the listen callback has to be in place before
    // InitInstance runs.
    app = std::make_unique<app::CGlimraApp>(boxes, dialogs);
    app->setDataHome(folders.dataHome());
    app->setListenForLaterCopies(listen);
    ASSERT_TRUE(app->InitInstance(false, {}));
    EXPECT_TRUE(dialogs.iconAtWelcome);
    EXPECT_TRUE(listenedBeforeWelcome);
    // Waiting runs the event loop through the later start-up work, so a second call of the
    // callback would have had time to happen before the count is checked.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view().isSoundStarted(); }));
    EXPECT_EQ(listened, 1);
    app.reset();

    // Without the dialog both wait for the frame, and then come.
    listened = 0;
    QApplication::setWindowIcon(QIcon());
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kSuppressWelcome, 1);
    app = std::make_unique<app::CGlimraApp>(boxes, dialogs);
    app->setDataHome(folders.dataHome());
    app->setListenForLaterCopies(listen);
    ASSERT_TRUE(app->InitInstance(false, {}));
    // InitInstance has returned but the event loop has not run since, so neither the icon nor the
    // door may be there yet. The wait below runs the loop and lets both come.
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
    EXPECT_EQ(listened, 0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QGuiApplication::windowIcon().isNull(); }));
    EXPECT_EQ(listened, 1);
    // Equal cache keys mean that the frame uses the application's icon itself and not one that
    // merely looks the same.
    EXPECT_EQ(frame().windowIcon().cacheKey(), QGuiApplication::windowIcon().cacheKey());
}

TEST(LazyIconStyle, theMenuBarsExtensionButtonShowsTheStylesOwnPictureAndOtherIconsPassThrough)
{
    app::LazyIconStyle style;
    const QStyle& base = *style.baseStyle();
    // QIcon has no equality operator, so two icons are compared by their sizes and by their
    // pixels, at device pixel ratios 1 and 2. The null check keeps two empty icons from passing as
    // equal.
    const auto same = [](const QIcon& a, const QIcon& b) {
        EXPECT_FALSE(a.isNull());
        EXPECT_EQ(a.availableSizes(), b.availableSizes());
        EXPECT_EQ(a.pixmap(16, 16).toImage(), b.pixmap(16, 16).toImage());
        EXPECT_EQ(a.pixmap(QSize(16, 16), 2.0).toImage(), b.pixmap(QSize(16, 16), 2.0).toImage());
    };
    same(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton),
         base.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    same(style.standardIcon(QStyle::SP_DialogOkButton), base.standardIcon(QStyle::SP_DialogOkButton));

    // A menu bar made under the style: its extension button, and a copy of its icon.
    const QString before = QApplication::style()->name();
    // setStyle() takes ownership of the new style and deletes the one before it. That is why the
    // old style is remembered by name and made again at the end.
    QApplication::setStyle(new app::LazyIconStyle);
    QMenuBar bar;
    // The button is created by QMenuBar itself and is reachable only under Qt's internal object
    // name. If Qt renamed it, the assertion below would stop the test before the pointer is used.
    const auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    const QIcon copy = extension->icon();
    same(copy, QApplication::style()->proxy()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    QApplication::setStyle(before);
}

TEST(StartupWarmUp, endsWhetherOrNotTheApplicationObjectWasAnnounced)
{
    {
        app::StartupWarmUp warmUp;
        // finish() must return although applicationMade() was never called, and a second call must
        // do no harm.
        warmUp.finish();
        warmUp.finish();
    }
    {
        // The user interface thread measures text while the thread fills the font database.
        app::StartupWarmUp warmUp;
        warmUp.applicationMade();
        // Text is measured between applicationMade() and finish(), while the warm-up may still be
        // busy with the same font database. A width above zero shows that the font was usable.
        EXPECT_GT(QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("File")), 0);
        warmUp.finish();
    }
    app::StartupWarmUp ended; // by its destructor
}

TEST(StartupWarmUp, knowsASessionBusByItsAddressOrByTheUsersSocketInTheRuntimeFolder)
{
    // Both variables are shared by the whole process and are put back at the end. qgetenv()
    // returns a null array for an unset variable and an empty one for a variable set to nothing,
    // so the two states can be restored separately.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir withSocket, withFile, empty;
    ASSERT_TRUE(withSocket.isValid() && withFile.isValid() && empty.isValid());
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(withSocket.filePath(QStringLiteral("bus")));
    // The path must be strictly shorter than sun_path. The structure was zeroed above, so the byte
    // after the copied path ends the string.
    ASSERT_LT(static_cast<std::size_t>(path.size()), sizeof name.sun_path);
    std::memcpy(name.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    // Binding is what creates the socket entry "bus" in the folder; nobody has to listen on it for
    // the check to succeed.
    ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&name), sizeof name), 0);
    // A plain file with the same name shows that the existence of "bus" is not enough.
    QFile file(withFile.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A null address means the variable is unset and "" means it is set but empty; both must fall
    // back to the runtime folder. A non-empty address counts by itself, even with an empty runtime
    // folder, as the second case shows.
    const struct
    {
        const char* address;
        QString runtime;
        bool known;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", QString(), true},
        {"unix:path=/run/user/1000/bus", empty.path(), true},
        {"", withSocket.path(), true},
        {nullptr, withSocket.path(), true},
        {nullptr, withFile.path(), false}, // not a socket
        {nullptr, empty.path(), false},
        {"", QString(), false},
        {nullptr, QString(), false},
    };
    for (const auto& c : cases) {
        if (c.address != nullptr)
            qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (!c.runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(app::sessionBusKnown(), c.known)
            << (c.address != nullptr ? c.address : "(no address)") << " " << c.runtime.toStdString();
    }
    close(listening);
    // A null saved value means the variable did not exist before, so it is removed again instead
    // of being set to an empty string.
    for (const auto& [variable, value] :
         {std::pair{"DBUS_SESSION_BUS_ADDRESS", address}, std::pair{"XDG_RUNTIME_DIR", runtime}})
        if (value.isNull())
            qunsetenv(variable);
        else
            qputenv(variable, value);
}

TEST(WelcomeDialog, showsTheWarningAndReportsEachWayOfClosingIt)
{
    {
        app::WelcomeDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "Welcome");
        const std::pair<const char*, const char*> texts[] = {
            {"text1108",
             "Welcome to Glimra. We hope you enjoy the visual displays and sounds created by this "
             "program. Before continuing, please take a moment to read the following information "
             "carefully."},
            {"text1109",
             "Glimra produces visual and audio effects which may be disturbing to people who are "
             "sensitive to flickering light and sound. You should be cautious in using this program "
             "if you:"},
            {"text1110", "have ever suffered from any form of seizure disorder or epilepsy,"},
            {"text1112", "have suffered serious head injury or concussion,"},
            {"text1113", "are taking psychoactive drugs (tranquillisers, stimulants etc.), or"},
            {"text1114", "are sensitive to bright or flickering light."},
            {"text1111",
             "The binaural beat audio output is intended for headphone listening at low volume. "
             "Playback through speakers, or at a high volumes, may be damaging to your speakers or "
             "your ears."},
        };
        // The labels are found by their object names, so a renamed label fails here as well as a
        // changed text.
        for (const auto& [id, text] : texts) {
            const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(id));
            ASSERT_NE(label, nullptr) << id;
            EXPECT_EQ(label->text(), QString::fromLatin1(text)) << id;
        }
        EXPECT_EQ(dialog.dontShowAgain()->text(), "Don't show me this warning again");
        EXPECT_FALSE(dialog.dontShowAgain()->isChecked());
        EXPECT_EQ(dialog.continueButton()->text(), "Continue");
        EXPECT_EQ(dialog.dontContinueButton()->text(), "Don't continue");
        // The default button is what Return presses, which the "Enter" case below depends on.
        EXPECT_TRUE(dialog.continueButton()->isDefault());
    }

    using Choice = app::WelcomeAnswer::Choice;
    struct Case
    {
        const char* name;
        std::function<void(app::WelcomeDialog&)> act;
        Choice choice;
    };
    const Case cases[] = {
        {"Continue", [](app::WelcomeDialog& d) { QTest::mouseClick(d.continueButton(), Qt::LeftButton); },
         Choice::Continue},
        {"Enter", [](app::WelcomeDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }, Choice::Continue},
        {"Don't continue",
         [](app::WelcomeDialog& d) { QTest::mouseClick(d.dontContinueButton(), Qt::LeftButton); },
         Choice::DontContinue},
        {"Esc", [](app::WelcomeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, Choice::Closed},
        {"close box", [](app::WelcomeDialog& d) { d.close(); }, Choice::Closed},
    };
    // Every way of closing is tried with and without the tick, ten combinations in all, each on a
    // new dialog so that no earlier answer remains.
    for (const bool ticked : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ticked ? ", ticked" : ""));
            app::WelcomeDialog dialog;
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // The click lands 6 pixels from the right edge, away from the indicator in a
            // left-to-right layout, so it also shows that the text of the check box can be
            // clicked.
            if (ticked)
                QTest::mouseClick(
                    dialog.dontShowAgain(), Qt::LeftButton, {},
                    QPoint(dialog.dontShowAgain()->width() - 6, dialog.dontShowAgain()->height() / 2));
            c.act(dialog);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.answer().choice, c.choice);
            // The dialog reports the tick for every way of closing, including Esc and "Don't
            // continue". Storing it only after Continue is decided by the application, as the
            // first test of the Welcome dialog shows.
            EXPECT_EQ(dialog.answer().dontShowAgain, ticked);
        }
    }
}

TEST_F(Shell, aSecondCopyEndsWithoutAWindowAndSaysSoOnlyWhenItsFileWasNotTaken)
{
    // The marker itself: held by the first copy only, free again once that copy has ended.
    {
        const QTemporaryDir runtime;
        auto first = std::make_unique<app::SingleInstance>(runtime.path());
        EXPECT_FALSE(first->alreadyExisted());
        // The temporary object finds the marker taken and is destroyed at once. Its end must not
        // release the marker, which still belongs to the first object.
        EXPECT_TRUE(app::SingleInstance(runtime.path()).alreadyExisted());
        first.reset();
        EXPECT_FALSE(app::SingleInstance(runtime.path()).alreadyExisted());
    }

    // The application object of a second copy: no Welcome, no window, no message.
    app = std::make_unique<app::CGlimraApp>(boxes, dialogs);
    // The first argument says that another copy is running already. InitInstance then refuses, but
    // the exit code stays 0 because this is no failure.
    EXPECT_FALSE(app->InitInstance(true, {folders.path(QStringLiteral("some.glm"))}));
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(app->mainFrame(), nullptr);
    EXPECT_EQ(dialogs.welcomeShown, 0);
    EXPECT_TRUE(boxes.warnings.isEmpty() && boxes.notices.isEmpty());
    EXPECT_TRUE(app->pendingFile().isEmpty());
    app.reset();

    // The real program, started while this test holds the marker in its runtime folder.
    const QTemporaryDir home;
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // A runtime folder is private to its user by convention, so the test gives it owner
    // permissions only.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const app::SingleInstance running(runtime);
    ASSERT_FALSE(running.alreadyExisted());
    // The program is expected in the same folder as the test binary, so it has to be built before
    // this test runs.
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("glimra"));
    ASSERT_TRUE(QFile::exists(program));
    const QString file = writeProgram(*test::plainDisplay("Second"), QStringLiteral("second.glm"));
    // Without a file it ends at once. With one it waits for the running copy to listen, which
    // this one never does, then says so and fails.
    for (const QStringList& arguments : {QStringList{}, QStringList{file}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const bool withFile = !arguments.isEmpty();
        QProcess copy;
        // The child gets its own runtime, config and data folders, so it meets the marker held
        // here and cannot touch the user's files. The offscreen platform lets it run without a
        // display.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QDir(home.path()).filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           QDir(home.path()).filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        copy.setProcessEnvironment(environment);
        copy.start(program, arguments);
        ASSERT_TRUE(copy.waitForStarted());
        // The limit has to be longer than the time the copy itself spends waiting for a listener,
        // or a correct copy would be killed.
        const bool ended = copy.waitForFinished(20000);
        if (!ended)
            copy.kill();
        ASSERT_TRUE(ended) << "the second copy kept running";
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), withFile ? 1 : 0);
        const QString said = QString::fromUtf8(copy.readAllStandardError());
        // Comparing contains() with withFile checks both directions: the message must appear when
        // a file was passed and must be missing when none was.
        EXPECT_EQ(said.contains(QStringLiteral("glimra: Glimra is running already, but it did not take %1.\n"
                                               "Open the file from the running Glimra.\n")
                                    .arg(file)),
                  withFile)
            << said.toStdString();
        // Nothing of its own: no settings and no desktop files were written.
        EXPECT_FALSE(QDir(QDir(home.path()).filePath(QStringLiteral("config"))).exists());
        EXPECT_FALSE(QDir(QDir(home.path()).filePath(QStringLiteral("data"))).exists());
    }
}

TEST_F(Shell, aFileOpenedInASecondCopyOpensInTheRunningOneAfterItsSaveQuestion)
{
    const QTemporaryDir home;
    const QString runtime = QDir(home.path()).filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    app::SingleInstance running(runtime);
    ASSERT_FALSE(running.alreadyExisted());
    ASSERT_TRUE(start());
    // The marker object receives the path and the application opens it. The callback captures this
    // fixture's app, which exists from the start() above.
    ASSERT_TRUE(running.listen([this](const QString& path) { app->receiveHandedOverFile(path); }));
    const QString presetName = firstPresetName(view());
    // A modified program forces the save question, and the queued answer No lets the open go on
    // without a Save As dialog.
    files().setModified(true);
    boxes.yes = {false};
    // The window starts minimized so that being brought back to the front can be observed.
    frame().showMinimized();
    writeProgram(*test::plainDisplay("Handed over", 20, 10, 16, 16), QStringLiteral("handed.glm"));

    // The real program, started in the file's folder with the file's relative name.
    QProcess copy;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       QDir(home.path()).filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home.path()).filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    copy.setProcessEnvironment(environment);
    // The child's current folder differs from this process's, so it has to turn "handed.glm" into
    // a full path before sending it. The recent file list below shows the full path.
    copy.setWorkingDirectory(folders.path(QString()));
    copy.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("glimra")),
               {QStringLiteral("handed.glm")});
    ASSERT_TRUE(copy.waitForStarted());
    // This copy answers from its event loop while the other one runs.
    const bool ended = QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, 20000);
    if (!ended)
        copy.kill();
    ASSERT_TRUE(ended) << "the second copy kept running";
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 0);
    EXPECT_FALSE(QDir(QDir(home.path()).filePath(QStringLiteral("config"))).exists());

    // The running copy opens it through its own open: the save question first, then the file,
    // with its window brought back to the front.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().display()->name == "Handed over"; }));
    EXPECT_EQ(boxes.questions,
              QStringList{QStringLiteral("Program %1 has changed. Save the changes?").arg(presetName)});
    EXPECT_TRUE(boxes.warnings.isEmpty());
    EXPECT_FALSE(frame().isMinimized());
    EXPECT_EQ(app->recentFiles().paths(), QStringList{folders.path(QStringLiteral("handed.glm"))});

    // What comes through the socket is only ever a path to open: anything else is dropped
    // unopened, and the connection ends.
    QByteArray tooLong(4, '\0');
    qToBigEndian<quint32>(app::SingleInstance::kMaxMessageBytes, tooLong.data());
    // In order: a relative path, a path with a null character inside, two bytes that are not valid
    // UTF-8 (c3 must be followed by a continuation byte, which 28 is not), an empty message and an
    // announced length that is too large.
    const QByteArray refused[] = {
        app::SingleInstance::message(QStringLiteral("handed.glm")),
        app::SingleInstance::message(folders.path(QStringLiteral("a")) + QChar(u'\0') +
                                     QStringLiteral("b.glm")),
        QByteArray::fromHex("00000002c328"),
        QByteArray(4, '\0'),
        tooLong + QByteArray(64, 'x'),
    };
    for (const QByteArray& bytes : refused) {
        SCOPED_TRACE(bytes.left(16).toHex().toStdString());
        QLocalSocket socket;
        socket.connectToServer(app::SingleInstance::serverName(runtime));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(bytes);
        // Here the listener has to close the connection; the client never does it. The event loop
        // must run meanwhile, because both ends live in this thread.
        ASSERT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }));
    }
    // A last good one shows that those before it came to nothing.
    writeProgram(*test::plainDisplay("Last", 4, 4, 16, 16), QStringLiteral("last.glm"));
    QLocalSocket socket;
    socket.connectToServer(app::SingleInstance::serverName(runtime));
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The path goes through a folder "sub" that the test does not create. It is still accepted and
    // is listed below as plain "last.glm", so it is normalised as text before the open.
    socket.write(app::SingleInstance::message(folders.path(QStringLiteral("sub/../last.glm"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().display()->name == "Last"; }));
    // Still one question: "Handed over" was not modified, so replacing it with "Last" asks
    // nothing.
    EXPECT_EQ(boxes.questions.size(), 1);
    EXPECT_TRUE(boxes.warnings.isEmpty());
    EXPECT_EQ(app->recentFiles().paths().value(0), folders.path(QStringLiteral("last.glm")));

    // Only this user can connect.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The mask covers all rights of the group and of others, so a single one left on the socket
    // file makes the result nonzero.
    EXPECT_FALSE(QFile::permissions(app::SingleInstance::serverName(runtime)) & others);

    // A file that comes while a modal dialog is open waits for the dialog to close.
    bool waited = false;
    // This has to exist before exec(), which blocks until the dialog closes. The callback runs
    // inside that nested loop, hands over the file and closes the dialog itself.
    test::OnNextModal whileModal([&](QWidget* modal) {
        app->receiveHandedOverFile(folders.path(QStringLiteral("handed.glm")));
        // Gives the open a real chance to happen too early. If "Last" is still shown afterwards,
        // the file has waited.
        QCoreApplication::processEvents();
        waited = view().display()->name == "Last";
        modal->close();
    });
    QDialog modal(&frame());
    modal.exec();
    EXPECT_TRUE(whileModal.ran());
    EXPECT_TRUE(waited);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().display()->name == "Handed over"; }));
}

TEST_F(Shell, aFileOnTheCommandLineOpensBeforeTheWindowIsFirstShown)
{
    writeProgram(*test::plainDisplay("Command line", 20, 10, 16, 16), QStringLiteral("show.glm"));
    const QString previous = QDir::currentPath();
    // The current folder is changed just for the start and restored before the result is asserted,
    // so a failed start does not leave later tests in the wrong folder.
    ASSERT_TRUE(QDir::setCurrent(folders.path(QString())));
    // A relative path is taken from the current folder; options are no files.
    const bool started = start({QStringLiteral("-option"), QStringLiteral("show.glm")});
    QDir::setCurrent(previous);
    ASSERT_TRUE(started);

    // The relative argument has to be remembered as an absolute path, or saving and the recent
    // file list would depend on the current folder.
    const QString full = QFileInfo(folders.path(QStringLiteral("show.glm"))).absoluteFilePath();
    EXPECT_TRUE(frame().isVisible());
    EXPECT_EQ(view().display()->name, "Command line");
    EXPECT_EQ(title(), "Glimra - Command line");
    EXPECT_EQ(files().currentPath(), full);
    EXPECT_TRUE(files().isFileBacked());
    EXPECT_FALSE(files().isModified());
    EXPECT_EQ(app->recentFiles().paths(), QStringList{full});
    // The view is columns times cell width by rows times cell height, plus 2 each way: 20 * 16 + 2
    // = 322 by 10 * 16 + 2 = 162.
    EXPECT_EQ(view().size(), QSize(20 * 16 + 2, 10 * 16 + 2));
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(Shell, aMissingFileOnTheCommandLineIsReportedBeforeTheWindowOpensWithTheFirstPreset)
{
    const QString missing = folders.path(QStringLiteral("missing.glm"));
    ASSERT_TRUE(start({missing}));
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("Failed to open file ") + missing});
    // The message came up while no main window was visible, so the report precedes the first show.
    EXPECT_FALSE(boxes.windowShownAtLastBox);
    EXPECT_TRUE(frame().isVisible());
    EXPECT_EQ(view().presetIndex(), 0);
    EXPECT_EQ(title(), QStringLiteral("Glimra - ") + firstPresetName(view()));
    // For a preset the current path is just a proposed file name. isFileBacked() is what tells it
    // from a real file.
    EXPECT_EQ(files().currentPath(), firstPresetName(view()) + QStringLiteral(".glm"));
    EXPECT_FALSE(files().isFileBacked());
    EXPECT_TRUE(app->recentFiles().paths().isEmpty());
}

TEST_F(Shell, droppedFilesOpenTheLastOneDropped)
{
    ASSERT_TRUE(start());
    QList<QUrl> urls;
    for (const char* name : {"First", "Second", "Third"})
        urls << QUrl::fromLocalFile(
            writeProgram(*test::plainDisplay(name), QString::fromLatin1(name) + QStringLiteral(".glm")));
    QMimeData data;
    data.setUrls(urls);
    // As a desktop drops them: the frame takes the drag, then the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &enter);
    // The drop is offered to the frame only if the drag was accepted first; a desktop would not
    // send it otherwise.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame(), &drop);
    // The open waits for the event loop.
    EXPECT_EQ(view().presetIndex(), 0);
    QCoreApplication::processEvents();

    EXPECT_EQ(view().display()->name, "Third");
    // The list holds the third file alone, so the first two were skipped and not opened one after
    // another.
    EXPECT_EQ(app->recentFiles().paths(), QStringList{urls.back().toLocalFile()});
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(Shell, theRecentFileMenuShowsFourFilesNewestFirstAndAFileThatFailsDropsOut)
{
    ASSERT_TRUE(start());
    // Refreshes the menu, then collects the enabled entries from four consecutive command ids. The
    // disabled placeholder is left out, so an empty list gives no texts.
    const auto entries = [this] {
        frame().updateRecentFileMenu();
        QStringList texts;
        for (int id = CMainFrame::kIdFileMruFirst; id < CMainFrame::kIdFileMruFirst + 4; ++id)
            if (QAction* item = frame().action(id); item != nullptr && item->isEnabled())
                texts << item->text();
        return texts;
    };
    // An empty list leaves the disabled placeholder without text.
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_NE(frame().action(CMainFrame::kIdFileMruFirst), nullptr);
    EXPECT_TRUE(frame().action(CMainFrame::kIdFileMruFirst)->text().isEmpty());

    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths << writeProgram(*test::plainDisplay("Program " + std::to_string(i)),
                              QStringLiteral("p%1.glm").arg(i));
        ASSERT_TRUE(files().OpenByPath(paths.back()));
    }
    // The first argument is the menu position, counted from 1, and the second an index into paths,
    // counted from 0: text(1, 4) is entry 1 showing p5.glm.
    const auto text = [&](int number, int file) {
        return QStringLiteral("&%1 %2").arg(number).arg(paths.at(file));
    };
    // Five files were opened and four are kept, newest first: p5, p4, p3, p2. The oldest, p1, has
    // fallen off.
    EXPECT_EQ(entries(), (QStringList{text(1, 4), text(2, 3), text(3, 2), text(4, 1)}));

    // Opening a listed file again moves it to the top without repeating it.
    ASSERT_TRUE(files().OpenByPath(paths.at(2)));
    // Reopening p3 moves it from third place to the top, and p5 and p4 each slip down by one.
    EXPECT_EQ(entries(), (QStringList{text(1, 2), text(2, 4), text(3, 3), text(4, 1)}));

    // A file that is gone is reported and drops out; one that opens moves to the top.
    ASSERT_TRUE(QFile::remove(paths.at(3)));
    frame().action(CMainFrame::kIdFileMruFirst + 2)->trigger();
    // The command's work may wait for the event loop, so pending events are run before the boxes
    // and the menu are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("Failed to open file ") + paths.at(3)});
    // p4 was third and is gone, so p2 moves up into its place. The same command id therefore opens
    // p2 next.
    EXPECT_EQ(entries(), (QStringList{text(1, 2), text(2, 4), text(3, 1)}));
    frame().action(CMainFrame::kIdFileMruFirst + 2)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(view().display()->name, "Program 2");
    EXPECT_EQ(entries(), (QStringList{text(1, 1), text(2, 2), text(3, 4)}));

    // The list lasts from one run to the next.
    exit();
    // The stored list has the order of the menu: p2, p3, p5.
    EXPECT_EQ(AppSettings::readRecentFiles(4), (QStringList{paths.at(1), paths.at(2), paths.at(4)}));
    ASSERT_TRUE(start());
    EXPECT_EQ(entries(), (QStringList{text(1, 1), text(2, 2), text(3, 4)}));
}

TEST(RecentFileList, keepsFourPathsNewestFirstWithoutRepeats)
{
    app::RecentFileList list;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e"})
        list.add(QString::fromLatin1(path));
    EXPECT_EQ(list.paths(), (QStringList{"/e", "/d", "/c", "/b"}));
    // Adding a listed path again moves it to the front and pushes nothing out: /b is still there.
    list.add(QStringLiteral("/c"));
    EXPECT_EQ(list.paths(), (QStringList{"/c", "/e", "/d", "/b"}));
    // Index 3 is the last entry, /b. The indexes 7 and -1 lie outside the list and must be
    // ignored.
    list.remove(3);
    list.remove(7);
    list.remove(-1);
    EXPECT_EQ(list.paths(), (QStringList{"/c", "/e", "/d"}));
}

TEST_F(Shell, exitAsksToSaveAModifiedProgramThenWritesTheSettings)
{
    struct Case
    {
        const char* name;
        bool modified;
        bool yes;
    };
    const Case cases[] = {
        {"not modified", false, false}, {"modified, No", true, false}, {"modified, Yes", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::PrivateFolders own;
        boxes.questions.clear();
        dialogs.proposedNames.clear();
        // The opened file goes into the fixture's folder and the save target into this case's own,
        // so the target cannot exist from an earlier case.
        const QString opened = writeProgram(*test::plainDisplay("Opened"), QStringLiteral("opened.glm"));
        const QString target = own.path(QStringLiteral("exit.glm"));
        ASSERT_TRUE(start({opened}));
        files().setModified(c.modified);
        // Answers and file names are queued before the exit, because the boxes and dialogs ask for
        // them while exit() is running.
        boxes.yes = {c.yes};
        dialogs.saveNames = {target};
        exit();

        EXPECT_EQ(boxes.questions, c.modified
                                       ? QStringList{QStringLiteral("Program has changed. Save the changes?")}
                                       : QStringList{});
        // Yes is Save As, also for a program that has a file.
        EXPECT_EQ(dialogs.proposedNames, c.yes ? QStringList{opened} : QStringList{});
        // The target appears only when the answer was Yes; No must leave the disk as it was.
        EXPECT_EQ(QFile::exists(target), c.yes);
        EXPECT_EQ(storedInt(AppSettings::kMacroMin), 10);
        EXPECT_NE(storedInt(AppSettings::kFrameCx), -12345);
        // Saving under a new name during the exit does not enter that name in the list: even after
        // Yes it holds just the opened file.
        EXPECT_EQ(AppSettings::readRecentFiles(4), QStringList{opened});
    }
}

TEST_F(Shell, hidingTheControllerStoresItsPlaceButExitingWithItOpenDoesNot)
{
    const auto controllerPlace = [] {
        return QPoint(storedInt(AppSettings::kControllerX), storedInt(AppSettings::kControllerY));
    };
    // The controller may open after start() has returned, so this waits for it to open and then to
    // be exposed. It returns null when either wait runs out, which the callers assert on.
    const auto shownController = [this]() -> app::CControllerDialog* {
        if (!QTest::qWaitFor([&] { return frame().controller().isOpen(); }))
            return nullptr;
        app::CControllerDialog* window = frame().controller().window();
        return QTest::qWaitForWindowExposed(window) ? window : nullptr;
    };
    struct Case
    {
        const char* name;
        std::function<void(CMainFrame&)> exit;
    };
    // The program's own exits: the event loop ends once the main window has closed, and the
    // application closes what is still open.
    const Case cases[] = {
        {"closing the main window", [](CMainFrame& frame) { frame.close(); }},
        {"Ctrl+Q",
         [](CMainFrame& frame) {
             // A shortcut is matched against the active window, so the frame is activated before
             // Ctrl+Q is sent.
             frame.activateWindow();
             QTest::keyClick(&frame, Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::PrivateFolders own;
        ASSERT_TRUE(start());
        app::CControllerDialog* window = shownController();
        ASSERT_NE(window, nullptr);
        // Moves the window away from where it opened, so the stored place cannot match by chance.
        window->move(window->pos() + QPoint(30, 20));
        const QPoint place = window->pos();
        // Hide is the user's close: it stores the place, where the controller opens again.
        QPushButton* hide = nullptr;
        for (QPushButton* button : window->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Hide"))
                hide = button;
        ASSERT_NE(hide, nullptr);
        hide->click();
        EXPECT_FALSE(frame().controller().isOpen());
        // The place is stored at the moment of hiding, before any exit has written settings.
        EXPECT_EQ(controllerPlace(), place);
        frame().action(CMainFrame::kIdViewController)->trigger();
        window = shownController();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pos(), place);

        // The window now stands 15 to the right of and 5 below the stored place. If the exit
        // stored it too, the check after the exit would see this position.
        window->move(place + QPoint(15, 5));
        // The timer fires once exec() is running, so the exit takes place inside the real event
        // loop. quit() then ends the loop even if closing the window has not.
        QTimer::singleShot(0, &frame(), [&] {
            c.exit(frame());
            QCoreApplication::quit();
        });
        QApplication::exec();
        EXPECT_FALSE(frame().isVisible());
        EXPECT_EQ(app->ExitInstance(), 0);
        // The stored place is read after the application is gone, so a write made during its
        // destruction would be noticed as well.
        app.reset();
        EXPECT_EQ(controllerPlace(), place);
        // The exit itself ran: "MacroMin" is written at every exit.
        EXPECT_EQ(storedInt(AppSettings::kMacroMin), 10);
    }
}

TEST_F(Shell, theMainWindowStartsCentredAndStoresItsRestoredRectangleAlsoWhenClosedMaximized)
{
    {
        // First start, no settings: 168 by 236 centred on the primary screen.
        CMainFrame bare(boxes, dialogs);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // Half of the space left over goes to each side. On a screen of 1920 by 1080 that gives x
        // = (1920 - 168) / 2 = 876 and y = (1080 - 236) / 2 = 422.
        EXPECT_EQ(bare.geometry(), QRect((screen.width() - 168) / 2, (screen.height() - 236) / 2, 168, 236));
    }

    ASSERT_TRUE(start());
    frame().move(40, 50);
    QCoreApplication::processEvents();
    // Taken before maximizing: this is the rectangle that must be stored, not the one the window
    // has when it closes.
    const QRect normal = frame().geometry();
    frame().showMaximized();
    // The maximized state can be reported before the new size arrives, so both are waited for.
    // Closing in between would not prove much.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame().isMaximized() && frame().width() > normal.width(); }));
    exit();
    EXPECT_EQ(QRect(storedInt(AppSettings::kFrameX), storedInt(AppSettings::kFrameY),
                    storedInt(AppSettings::kFrameCx), storedInt(AppSettings::kFrameCy)),
              normal);

    // The next start opens there; the size then comes from the program.
    ASSERT_TRUE(start());
    EXPECT_EQ(frame().geometry().topLeft(), normal.topLeft());
    // The size is the same as before because the same first preset is shown again.
    EXPECT_EQ(frame().size(), normal.size());
}

TEST_F(Shell, theMenusAndTheAcceleratorsRunTheirCommands)
{
    ASSERT_TRUE(start());
    struct Key
    {
        int id;
        QKeySequence keys;
    };
    // Some commands appear twice because they have two key sequences, as Undo has Ctrl+Z and
    // Alt+Backspace. Each pair needs an accelerator of its own.
    const Key table[] = {
        {CMainFrame::kIdFileNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {CMainFrame::kIdFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {CMainFrame::kIdFileSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {CMainFrame::kIdFilePrint, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {CMainFrame::kIdHelp, QKeySequence(Qt::Key_F1)},
        {CMainFrame::kIdContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)},
        {CMainFrame::kIdEditUndo, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {CMainFrame::kIdEditUndo, QKeySequence(Qt::ALT | Qt::Key_Backspace)},
        {CMainFrame::kIdEditCut, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {CMainFrame::kIdEditCut, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {CMainFrame::kIdEditCopy, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {CMainFrame::kIdEditCopy, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {CMainFrame::kIdEditPaste, QKeySequence(Qt::CTRL | Qt::Key_V)},
        {CMainFrame::kIdEditPaste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
        {CMainFrame::kIdNextPane, QKeySequence(Qt::Key_F6)},
        {CMainFrame::kIdPrevPane, QKeySequence(Qt::SHIFT | Qt::Key_F6)},
        {CMainFrame::kIdAppExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {CMainFrame::kIdViewFullScreen, QKeySequence(Qt::Key_F11)},
    };
    for (const Key& key : table)
        EXPECT_NE(frame().accelerator(key.id, key.keys), nullptr) << key.keys.toString().toStdString();

    // Ctrl+S on the first preset is Save As, proposing the preset's name.
    frame().activateWindow();
    // Key events reach the accelerators only in an active window, so the test waits for the
    // activation to arrive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    QTest::keyClick(&frame(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.proposedNames, QStringList{firstPresetName(view()) + QStringLiteral(".glm")});

    frame().action(CMainFrame::kIdAppAbout)->trigger();
    EXPECT_EQ(dialogs.aboutShown, 1);

    // A click in the view is View > Controller, which fits the frame to the program: the
    // controller, open since the start, closes, and the menu opens it again.
    view().replaceDisplay(test::plainDisplay("Clicked", 20, 10, 16, 16));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(3, 3));
    // 20 * 16 + 2 = 322 by 10 * 16 + 2 = 162. The click therefore fitted the view to the program
    // that was just put in, besides toggling the controller.
    EXPECT_EQ(view().size(), QSize(322, 162));
    EXPECT_FALSE(frame().controller().isOpen());
    view().replaceDisplay(test::plainDisplay("Menu", 10, 10, 16, 16));
    frame().action(CMainFrame::kIdViewController)->trigger();
    EXPECT_EQ(view().size(), QSize(162, 162));
    EXPECT_TRUE(frame().controller().isOpen());
    // The menu item's check mark has to follow the window's state, also after the click in the
    // view has closed the controller.
    EXPECT_TRUE(frame().action(CMainFrame::kIdViewController)->isChecked());
}

TEST(SingleInstanceHandOver, aLaterCopyWaitsForTheRunningCopyToListenAndGivesUpAtItsTimeout)
{
    const QTemporaryDir runtime;
    // An optional lets the test end the running copy and later create another one in the same
    // folder, while the later copy stays alive throughout.
    std::optional<app::SingleInstance> running(std::in_place, runtime.path());
    ASSERT_FALSE(running->alreadyExisted());
    const app::SingleInstance later(runtime.path());
    ASSERT_TRUE(later.alreadyExisted());

    // Nobody listens: the later copy says so once its time is up.
    EXPECT_FALSE(later.handOver(QStringLiteral("/nobody/listens.glm"), 100));

    // The running copy listens only after the later copy has begun to try.
    QStringList received;
    // Starts the hand-over first and the listener second, and returns whether the later copy
    // reported success. It uses whatever running holds at the time, so it works again after
    // running is replaced.
    const auto handOverLate = [&](const QString& path) {
        // -1 means not finished yet; 0 and 1 are the result. It is atomic because the thread
        // writes it while this one polls it.
        std::atomic<int> handedOver{-1};
        // handOver() blocks until it succeeds or times out, and the listener needs this thread's
        // event loop, so the call needs a thread of its own.
        std::thread copy([&] { handedOver = later.handOver(path) ? 1 : 0; });
        // Gives the thread a head start, so that its first tries meet no listener.
        QTest::qWait(50);
        EXPECT_TRUE(running->listen([&](const QString& p) { received.append(p); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return handedOver != -1; }, 10000));
        // The thread refers to locals of this lambda, so it must have ended before they go out of
        // scope.
        copy.join();
        return handedOver == 1;
    };
    EXPECT_TRUE(handOverLate(QStringLiteral("/some/where/./late.glm")));
    // The "./" is gone, so the path is cleaned on its way.
    EXPECT_EQ(received, QStringList{QStringLiteral("/some/where/late.glm")});

    // The socket goes with the copy that listened; one left by a copy that died is replaced.
    const QString socket = app::SingleInstance::serverName(runtime.path());
    EXPECT_TRUE(QFile::exists(socket));
    running.reset();
    EXPECT_FALSE(QFile::exists(socket));
    // An ordinary file at the socket's path stands in for what a crashed copy leaves behind.
    // Without its removal the new copy could not bind to that name.
    QFile stale(socket);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    running.emplace(runtime.path());
    EXPECT_TRUE(handOverLate(QStringLiteral("/after/a/crash.glm")));
    EXPECT_EQ(received.value(1), QStringLiteral("/after/a/crash.glm"));
}

TEST(SingleInstanceMarker, isHeldByALiveCopyOnlyAndTakenOverAfterItsHolderWasKilled)
{
    // Another process holds the marker until it is killed, as a copy that crashes would be.
    const QTemporaryDir runtime;
    // The pipe carries the child's answer and also tells when the marker is in place, so no delay
    // has to be guessed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child never leaves this branch: it pauses forever or calls _exit(). So it neither runs
    // the rest of the test program nor destroys its marker object, and the marker can be freed
    // only by the death of the process.
    if (holder == 0) {
        const app::SingleInstance held(runtime.path());
        const char answer = held.alreadyExisted() ? 'n' : 'y';
        if (::write(ready[1], &answer, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child has tried to take the marker. This process has closed its writing
    // end, so a child that dies early makes read() return 0 instead of hanging.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    // The marker works between processes too: the child holds it, and this process sees it as
    // taken.
    EXPECT_TRUE(app::SingleInstance(runtime.path()).alreadyExisted());

    ::kill(holder, SIGKILL);
    int status = 0;
    // Waits until the child is really gone. Checking straight after the signal could still find
    // the marker held.
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    const app::SingleInstance next(runtime.path());
    EXPECT_FALSE(next.alreadyExisted());
    // After the takeover the marker behaves as usual: while next lives, another copy finds it
    // taken.
    EXPECT_TRUE(app::SingleInstance(runtime.path()).alreadyExisted());
}
