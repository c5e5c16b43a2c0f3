#pragma once

// Fakes and fixtures of the shell tests: message boxes and dialogs that answer for the user,
// settings and desktop folders of the test's own, and a started application object.

#include "dialogs/Dialogs.h"
#include "editor/EditProgramState.h"
#include "model/CDisplay.h"
#include "model/ProgramFile.h"
#include "settings/AppSettings.h"
#include "shell/CGlimraApp.h"
#include "shell/CMainFrame.h"
#include "shell/FileCommands.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace glimra::test {

//! Keeps the texts of the boxes instead of showing them and answers questions with the
//! answers queued in yes (No when none is left).
class FakeBoxes final : public app::MessageBoxes
{
public:
    void warning(QWidget* /*parent*/, const QString& text) override
    {
        warnings << text;
        windowShownAtLastBox = false;
        for (const QWidget* window : QApplication::topLevelWidgets())
            windowShownAtLastBox = windowShownAtLastBox || window->isVisible();
    }
    void information(QWidget* /*parent*/, const QString& text) override { notices << text; }
    bool question(QWidget* /*parent*/, const QString& text) override
    {
        questions << text;
        if (yes.empty())
            return false;
        const bool answer = yes.front();
        yes.pop_front();
        return answer;
    }

    QStringList warnings;
    QStringList notices;
    QStringList questions;
    std::deque<bool> yes;
    bool windowShownAtLastBox = false; // whether any window was on screen when the last warning came
};

//! Answers the shell's dialogs with what the test queued; an empty file name is a cancel.
class FakeDialogs final : public app::Dialogs
{
public:
    app::WelcomeAnswer welcome() override
    {
        ++welcomeShown;
        iconAtWelcome = !QGuiApplication::windowIcon().isNull();
        return welcomeAnswer;
    }
    QString openFileName(QWidget* /*parent*/) override { return next(openNames); }
    QString saveFileName(QWidget* /*parent*/, const QString& proposed) override
    {
        proposedNames << proposed;
        return next(saveNames);
    }
    std::optional<int> options(QWidget* /*parent*/, int macroMin) override
    {
        optionsOpenedWith << macroMin;
        return optionsAnswer;
    }
    void about(QWidget* /*parent*/) override { ++aboutShown; }
    bool print(QWidget* /*parent*/, QPrinter& printer) override
    {
        return printAnswer ? printAnswer(printer) : false;
    }
    //! Runs editAnswer on the dialog's state, as the user's edits; it returns OK (true), which
    //! the state then accepts as the dialog's OK button does, or Cancel. Without one the
    //! dialog is cancelled untouched.
    bool editProgram(QWidget* /*parent*/, editor::EditProgramState& state, editor::EditorPrompts& /*prompts*/,
                     playback::TimerService& /*timers*/) override
    {
        ++editShown;
        const bool ok = editAnswer && editAnswer(state);
        if (ok)
            state.accept();
        return ok;
    }

    app::WelcomeAnswer welcomeAnswer{app::WelcomeAnswer::Choice::Continue, false};
    int welcomeShown = 0;
    bool iconAtWelcome = false; // whether the program had its icon when the Welcome dialog came
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    QStringList proposedNames;
    std::optional<int> optionsAnswer;
    QList<int> optionsOpenedWith;
    int aboutShown = 0;
    std::function<bool(QPrinter&)> printAnswer;
    int editShown = 0;
    std::function<bool(editor::EditProgramState&)> editAnswer;

private:
    static QString next(std::deque<QString>& names)
    {
        if (names.empty())
            return {};
        QString name = names.front();
        names.pop_front();
        return name;
    }
};

//! Settings, desktop files and the single-instance marker of the test's own: a fresh folder
//! for every test.
class PrivateFolders
{
public:
    PrivateFolders()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_root.filePath(QStringLiteral("config")));
    }
    //! The store's file, which holds whatever the program wrote.
    QString settingsFile() const { return m_root.filePath(QStringLiteral("config/Kestrel/Glimra.conf")); }
    QString dataHome() const { return m_root.filePath(QStringLiteral("data")); }
    QString path(const QString& name) const { return m_root.filePath(name); }

private:
    QTemporaryDir m_root;
};

//! A test with private settings and an application object started with fakes.
class Shell : public testing::Test
{
protected:
    //! Starts the application with arguments; the Welcome dialog is off unless the test
    //! stored something else first.
    bool start(const QStringList& arguments = {}, bool welcomeOff = true)
    {
        if (welcomeOff)
            app::AppSettings::writeInt(app::AppSettings::kSection, app::AppSettings::kSuppressWelcome, 1);
        app = std::make_unique<app::CGlimraApp>(boxes, dialogs);
        app->setDataHome(folders.dataHome());
        const bool started = app->InitInstance(false, arguments);
        // The sound comes up after the window's first paint.
        if (started) {
            EXPECT_TRUE(QTest::qWaitFor([this] { return view().isSoundStarted(); }));
        }
        return started;
    }
    //! Closes the main window and ends the application as the program does at exit.
    void exit()
    {
        frame().close();
        app->ExitInstance();
        app.reset();
    }
    void TearDown() override { app.reset(); }

    app::CMainFrame& frame() { return *app->mainFrame(); }
    app::CGlimraView& view() { return frame().view(); }
    app::FileCommands& files() { return frame().files(); }
    QString title() { return frame().windowTitle(); }

    //! Writes display as a program file named name in the test's folder; its full path.
    QString writeProgram(const model::CDisplay& display, const QString& name)
    {
        const QString path = folders.path(name);
        model::writeProgramFile(display, QFile::encodeName(path).toStdString());
        return path;
    }

    PrivateFolders folders;
    FakeBoxes boxes;
    FakeDialogs dialogs;
    std::unique_ptr<app::CGlimraApp> app;
};

//! A program with name and geometry and no patterns.
inline std::unique_ptr<model::CDisplay> plainDisplay(const std::string& name, int columns = 8, int rows = 8,
                                                     int cellWidth = 12, int cellHeight = 14)
{
    return std::make_unique<model::CDisplay>(model::DisplayHeader{.name = name,
                                                                  .duration = 60000,
                                                                  .reserved1 = 1,
                                                                  .columns = columns,
                                                                  .rows = rows,
                                                                  .cellWidth = cellWidth,
                                                                  .cellHeight = cellHeight,
                                                                  .padding = 1});
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace glimra::test
