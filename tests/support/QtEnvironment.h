#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace glimra::test {

//! The widgets' application object for a whole test run. With private user folders, the
//! user's configuration, data and runtime folders are replaced by folders of the run, so that
//! nothing a test does reads or writes the user's settings, desktop files or lock files. A
//! run that plays through the sound server keeps the real runtime folder, where the server's
//! socket is found.
class QtEnvironment final : public testing::Environment
{
public:
    enum class UserFolders
    {
        Private,         // configuration, data and runtime folders of the run
        PrivateSettings, // only the configuration folder of the run
    };

    //! name is the program name the application object is given; it must be a literal.
    //! started, when given, runs once the application object exists.
    explicit QtEnvironment(const char* name, UserFolders folders = UserFolders::Private,
                           std::function<void()> started = {})
        : m_name(name), m_folders(folders), m_started(std::move(started))
    {}

    void SetUp() override
    {
        m_root = std::make_unique<QTemporaryDir>();
        const bool all = m_folders == UserFolders::Private;
        for (const char* sub : {"config", "data", "runtime"})
            QDir(m_root->path()).mkpath(QString::fromLatin1(sub));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("config"))));
        if (all) {
            QFile::setPermissions(m_root->filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("data"))));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root->filePath(QStringLiteral("runtime"))));
        }
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(m_name), nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        if (m_started)
            m_started();
    }

    void TearDown() override
    {
        m_app.reset();
        m_root.reset();
    }

private:
    const char* m_name;
    UserFolders m_folders;
    std::function<void()> m_started;
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QApplication> m_app;
};

} // namespace glimra::test
