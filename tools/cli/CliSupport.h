#pragma once

#include "model/Archive.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace glimra::cli {

//! A command-line argument as a file path: the local file system's bytes, made absolute so
//! that every message names the file by its full path.
std::filesystem::path argumentPath(const QString& argument);

//! Reads a presets file of any name; throws model::ArchiveError or model::FileError.
std::unique_ptr<model::CPresets> readPresetsFile(const std::filesystem::path& path);

//! The whole content of a file; throws model::FileError.
std::string readWholeFile(const std::filesystem::path& path);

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
