#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/types.h>

namespace glimra::model {

//! The one rule for every file the program reads (program files, presets.dat, MIDI, Ogg and
//! JSON files): it must be a regular file, which is checked on the opened file without ever
//! blocking, so that a FIFO or a device is refused before anything is read from it.
//! Returns the file opened for binary reading, or null with error set to an errno value
//! (EINVAL for a path that is not a regular file, EISDIR for a folder). When size is given, it
//! receives the file's size in bytes as it was opened.
std::FILE* openRegularFile(const std::filesystem::path& path, int& error, std::uint64_t* size = nullptr);

//! The stdio buffer of a file read or written whole in pieces of a few KiB (an archive's
//! 4 096-byte blocks, a WAV file's blocks of sound): this many bytes a system call.
inline constexpr std::size_t kStreamBufferSize = 256 * 1024;

//! Gives `file`, before anything is read from it or written to it, a full buffer of
//! kStreamBufferSize bytes, and returns that buffer: the caller keeps it until the file is
//! closed. (Asked for a size without a buffer of its own, glibc keeps its 4 KiB.)
std::unique_ptr<char[]> bufferStream(std::FILE* file);

//! The file that writing path would replace, with every symbolic link followed, or an empty
//! path with error set to an errno value when the write would be refused: something at the
//! path that is not a regular file (EISDIR, EINVAL), a file without write permission
//! (EACCES), or a folder that does not take new files. The checks ReplacingFile makes.
std::filesystem::path replaceableFile(const std::filesystem::path& path, int& error);

//! The one way every file the program writes (program files, presets.dat, WAV files) takes
//! its place, so that whatever the path held survives any failure:
//! - the bytes go to a temporary file created exclusively in the target's folder, named after
//!   the target and the writing process; a symbolic link is followed and its target replaced
//!   in the target's own folder;
//! - anything at the path that is not a regular file (a folder, a FIFO, a device, a socket)
//!   is refused and left alone, and so is a file without write permission, whoever runs us;
//! - commit() flushes the file to the disk, gives it the replaced file's mode (and, where the
//!   process may, its owner and group), renames it over the target and flushes the folder;
//! - a ReplacingFile destroyed without a successful commit() removes its temporary file;
//! - the bytes pass through a buffer of kStreamBufferSize bytes.
//! Temporary files left by a process that was killed while writing are removed by the next
//! write of the same file. Failures throw FileError naming the path as the caller gave it.
class ReplacingFile
{
public:
    explicit ReplacingFile(const std::filesystem::path& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    //! The temporary file, open for binary writing (seekable).
    std::FILE* stream() const { return m_file; }
    //! Throws FileError for the errno value err, naming the caller's path.
    [[noreturn]] void fail(int err) const;
    //! Completes the write; see the class comment.
    void commit();

    //! The temporary files' names for target begin with this prefix.
    static std::string temporaryPrefix(const std::filesystem::path& target);

private:
    void abandon();

    std::filesystem::path m_userPath; // as the caller named it, for messages
    std::filesystem::path m_target;   // the file that is replaced, links followed
    std::filesystem::path m_temp;
    std::unique_ptr<char[]> m_buffer; // m_file's, until it is closed
    std::FILE* m_file = nullptr;
    bool m_replacing = false; // a regular file is at the target
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
};

} // namespace glimra::model
