/*
 * Lets a test drive the command-line tool from outside and look at its exit status, its two output
 * streams and the files it leaves. A test typically writes inputs through TempFolder, passes their
 * arg() paths to runCli and reads the results back.
 */
#pragma once

// Runs glimra-cli as a separate process and keeps small files in a temporary folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace glimra::test {

struct CliResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

//! Runs glimra-cli with args; standardInput is all it reads on its standard input.
inline CliResult runCli(const QStringList& args, const QString& workingDirectory = QString(),
                        const std::string& standardInput = std::string())
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The application is made once, on the first call, unless the test program already has one.
    static int argc = 1;
    static char name[] = "tools_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;

    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(GLIMRA_CLI), args);
    process.write(standardInput.data(), static_cast<qint64>(standardInput.size()));
    // Closing the channel gives the process end of file; without it a command reading standard
    // input to its end would wait on.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    CliResult result;
    // After a crash exitCode() means nothing, so -1 stands in, a value the commands do not return.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

//! A temporary folder for the files of one test.
class TempFolder
{
public:
    std::filesystem::path path(const std::string& name) const
    {
        return std::filesystem::path(m_dir.path().toStdString()) / name;
    }
    QString arg(const std::string& name) const { return QString::fromStdString(path(name).string()); }
    QString folder() const { return m_dir.path(); }

    void write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a process reads it.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // Deletes the folder with its files on destruction, so paths from this object must not outlive
    // it.
    QTemporaryDir m_dir;
};

} // namespace glimra::test
