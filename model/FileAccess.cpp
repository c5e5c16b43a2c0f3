#include "model/FileAccess.h"

#include "model/Archive.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace glimra::model {

namespace {

// Beyond this many links in a chain the path counts as a loop, as the kernel's own limit.
constexpr int kMaxLinks = 40;

//! The file a path names once every symbolic link on its last component is followed: the
//! file that is really replaced. A dangling link names the file it would create.
std::filesystem::path followLinks(std::filesystem::path path, int& error)
{
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st
        {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) {
            error = ec.value();
            return {};
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = ELOOP;
    return {};
}

//! The permission bits a new file gets: those of the process's file creation mask, as a
//! plain open would give them. Read without changing the mask, which other threads use.
mode_t newFileMode()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0644;
}

//! Removes the temporary files of earlier writes of the same target whose writer is gone
//! (killed during the write); those of a writer still running are left to it.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 4 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        char* after = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &after, 10);
        if (pid <= 0 || after == nullptr || *after != '-' || pid == static_cast<long>(::getpid()))
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

std::FILE* openRegularFile(const std::filesystem::path& path, int& error, std::uint64_t* size)
{
    // Without O_NONBLOCK opening a FIFO waits for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return nullptr;
    }
    if (size != nullptr)
        *size = static_cast<std::uint64_t>(st.st_size);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        error = errno;
        ::close(fd);
    }
    return file;
}

std::unique_ptr<char[]> bufferStream(std::FILE* file)
{
    auto buffer = std::make_unique_for_overwrite<char[]>(kStreamBufferSize);
    std::setvbuf(file, buffer.get(), _IOFBF, kStreamBufferSize);
    return buffer;
}

std::filesystem::path replaceableFile(const std::filesystem::path& path, int& error)
{
    error = 0;
    std::filesystem::path target = followLinks(path, error);
    if (error != 0)
        return {};
    if (!target.has_filename()) {
        error = EISDIR;
        return {};
    }
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        // A file the user protected stays as it is, also for a process that could write it
        // anyway (root): the mode bits say what the user meant.
        else if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            error = EACCES;
    } else if (errno != ENOENT) {
        error = errno;
    }
    if (error == 0) {
        // The new file is made beside the old one and renamed over it.
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            error = errno;
    }
    return error == 0 ? target : std::filesystem::path();
}

std::string ReplacingFile::temporaryPrefix(const std::filesystem::path& target)
{
    // Appended piece by piece: GCC 12 at -O3 wrongly reports overlapping copies in a chain
    // of operator+ that starts from a short literal.
    std::string prefix(1, '.');
    prefix.append(target.filename().string()).append(".glimra-");
    return prefix;
}

ReplacingFile::ReplacingFile(const std::filesystem::path& path) : m_userPath(path)
{
    int error = 0;
    m_target = replaceableFile(path, error);
    if (error != 0)
        fail(error);
    struct stat st
    {
    };
    if (::stat(m_target.c_str(), &st) == 0) {
        m_replacing = true;
        m_mode = st.st_mode & 07777;
        m_owner = st.st_uid;
        m_group = st.st_gid;
    }

    const std::filesystem::path folder = m_target.has_parent_path() ? m_target.parent_path() : ".";
    const std::string prefix = temporaryPrefix(m_target);
    removeStaleTemporaries(folder, prefix);

    std::string name = (folder / prefix).string();
    name.append(std::to_string(::getpid())).append("-XXXXXX.tmp");
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    m_temp = name;
    m_file = ::fdopen(fd, "w+b");
    if (m_file == nullptr) {
        const int err = errno;
        ::close(fd);
        abandon();
        fail(err);
    }
    m_buffer = bufferStream(m_file);
}

ReplacingFile::~ReplacingFile()
{
    abandon();
}

void ReplacingFile::abandon()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
}

void ReplacingFile::fail(int err) const
{
    throw FileError::fromErrno(err != 0 ? err : EIO, m_userPath);
}

void ReplacingFile::commit()
{
    const int fd = ::fileno(m_file);
    int err = 0;
    // A write that failed earlier (the disk full) leaves the stream's error mark even when
    // its writer did not look.
    errno = 0;
    if (std::fflush(m_file) != 0 || std::ferror(m_file) != 0 || ::fsync(fd) != 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0) {
        // Owner and group first: changing them may clear the set-id bits the mode then restores.
        // Only root may hand the new file to another owner: for anyone else it stays theirs
        // and the save goes on, so a refusal here does not fail the save.
        if (m_replacing && (m_owner != ::geteuid() || m_group != ::getegid()) &&
            ::fchown(fd, m_owner, m_group) != 0)
            errno = 0;
        if (::fchmod(fd, m_replacing ? m_mode : newFileMode()) != 0)
            err = errno;
    }
    const int closed = std::fclose(m_file);
    m_file = nullptr;
    if (err == 0 && closed != 0)
        err = errno != 0 ? errno : EIO;
    if (err == 0 && ::rename(m_temp.c_str(), m_target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        abandon();
        fail(err);
    }
    m_temp.clear();
    syncFolder(m_target.has_parent_path() ? m_target.parent_path() : ".");
}

} // namespace glimra::model
