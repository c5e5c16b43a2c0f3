#pragma once

#include "CDisplay.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace glimra::model {

//! The display a program file is read over: a program file holds no defaults of its own, so a
//! program starts as this display and reads itself over it.
std::unique_ptr<CDisplay> defaultDisplay();

//! Reads a program file: a default display's body read through a 4 096-byte buffer.
//! Throws ArchiveError (message by the file's full path) or FileError.
std::unique_ptr<CDisplay> readProgramFile(const std::filesystem::path& path);

//! Reads a program from bytes in memory; throws ArchiveError.
std::unique_ptr<CDisplay> readProgramBytes(std::string_view bytes);

//! The bytes of a program file for display.
std::string programBytes(const CDisplay& display);

//! Writes display as a program file. The bytes go to a new file beside path, flushed to the
//! disk, which then takes path's place: a failure leaves whatever path held untouched.
//! Throws FileError.
void writeProgramFile(const CDisplay& display, const std::filesystem::path& path);

//! The same for any root: body writes it into the archive.
void writeFileSafely(const std::filesystem::path& path, const std::function<void(Archive&)>& body);

//! The full path a message names for a file.
std::string displayPath(const std::filesystem::path& path);

} // namespace glimra::model
