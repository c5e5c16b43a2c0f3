#pragma once

#include <filesystem>

namespace glimra::model {

// Both the setting and the questions belong to the user interface thread (the one thread of a
// tool).

//! Tells where the running executable lies; desktop programs pass their own folder.
void setExecutableFolder(const std::filesystem::path& folder);

//! The folder that holds presets.dat: the executable's own folder when presets.dat is
//! there (a build tree), else the installation's data folder beside the executable's bin
//! folder when presets.dat is there, else the configured installed data folder.
std::filesystem::path installationFolder();

//! A media file name stored in a program: a name without a folder separator names a file
//! in the installation folder; anything else is used as it stands.
std::filesystem::path resolveMediaPath(const std::string& stored);

} // namespace glimra::model
