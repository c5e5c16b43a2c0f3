#include "InstallFolder.h"

#include "CPresets.h"

#include <string>
#include <system_error>

namespace glimra::model {

namespace {

// Read and written on the user interface thread only (the one thread of a tool), as every
// caller is: no lock.
std::filesystem::path g_executableFolder;

std::filesystem::path executableFolder()
{
    if (g_executableFolder.empty()) {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec)
            g_executableFolder = self.parent_path();
    }
    return g_executableFolder;
}

} // namespace

void setExecutableFolder(const std::filesystem::path& folder)
{
    g_executableFolder = folder;
}

std::filesystem::path installationFolder()
{
    const std::filesystem::path own = executableFolder();
    std::error_code ec;
    if (!own.empty() && std::filesystem::exists(own / kPresetsFileName, ec))
        return own;
    // An installation keeps its data folder beside its bin folder wherever it was put.
    if (!own.empty()) {
        const std::filesystem::path installed = (own / GLIMRA_DATA_DIR_FROM_BIN).lexically_normal();
        if (std::filesystem::exists(installed / kPresetsFileName, ec))
            return installed;
    }
    return std::filesystem::path(GLIMRA_DATA_DIR);
}

std::filesystem::path resolveMediaPath(const std::string& stored)
{
    if (stored.find('/') == std::string::npos && stored.find('\\') == std::string::npos)
        return installationFolder() / stored;
    return std::filesystem::path(stored);
}

} // namespace glimra::model
