#pragma once

#include "model/Archive.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::cli {

//! One option of a command and what the command says when it is used wrongly. "%1" in a
//! message stands for the option as typed.
struct CliOption
{
    //! As typed after "-" (one letter) or "--".
    QString name{};
    //! The message when the value is missing; empty for an option that takes no value.
    QString missingValue{};
    //! The message when a second value follows one already given; empty when the last counts.
    QString givenTwice{};
    //! The message for a value the option refuses, or an empty string for a good one.
    std::function<QString(const QString& value)> refusal{};
    //! Whether the command needs the option.
    bool required = false;
};

//! What a command takes after its name: its options and a fixed number of files, in order.
//! "%1" in the message for an unknown option stands for the argument as typed.
struct CliSyntax
{
    std::vector<CliOption> options{};
    QString unknownOption{};
    QString extraFile{}; //!< a file named after all the command takes
    QString missing{};   //!< too few files, or a required option not given
    qsizetype files = 1;
};

//! A command line as its command reads it.
struct CliArguments
{
    QString error{};                  //!< the usage message; empty when the command line is right
    QStringList files{};              //!< the files named, as many as the syntax takes
    QHash<QString, QString> values{}; //!< each option given: its last value ("" for a switch)
};

//! Reads a command's arguments (without the command's name) by syntax. An empty file name or
//! value names nothing, so a later one takes its place.
CliArguments parseArguments(const CliSyntax& syntax, const QStringList& args);

//! --seconds S: a finite number of seconds, not negative; message is what the command says
//! when S is missing or not such a number.
CliOption secondsOption(const QString& message);

//! The seconds given with --seconds on a command line that secondsOption() accepted, or
//! otherwise when none are given.
double secondsGiven(const CliArguments& arguments, double otherwise);

//! The arguments after the program's name, each as text that keeps every byte: a file name
//! that is not UTF-8 still names its file (see model/FileNames.h).
QStringList argumentsOf(int argc, char** argv);

//! A command-line argument as a file path: the local file system's bytes, made absolute so
//! that every message names the file by its full path.
std::filesystem::path argumentPath(const QString& argument);

//! Reads a presets file of any name; throws model::ArchiveError or model::FileError.
std::unique_ptr<model::CPresets> readPresetsFile(const std::filesystem::path& path);

//! The whole content of a file; throws model::FileError.
std::string readWholeFile(const std::filesystem::path& path);

//! Everything on standard input; throws model::FileError.
std::string readStandardInput();

//! One line on standard error.
void printError(std::string_view message);

//! Writes text to standard output in one piece; false (with a message) when it fails.
bool writeStandardOutput(std::string_view text);

//! Runs work and returns 0, or shows the message of a failure to read or write path and
//! returns 1.
template <class Work> int reportFileFailures(const std::filesystem::path& path, Work&& work)
{
    try {
        work();
        return 0;
    } catch (const model::ArchiveError& e) {
        printError(e.message(model::displayPath(path)));
    } catch (const model::FileError& e) {
        printError(e.what());
    } catch (const std::bad_alloc&) {
        printError("There is not enough memory to read " + model::displayPath(path) + ".");
    }
    return 1;
}

} // namespace glimra::cli
