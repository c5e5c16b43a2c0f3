// WAV files are written as every file of the program is: the old file survives a write that
// does not finish, and nothing but a writable regular file is replaced.

#include "offline/WavFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using glimra::offline::WavFileWriter;
namespace fs = std::filesystem;

namespace {

// A folder for one test, named after the process and the test so that parallel runs do not meet.
// It must be created inside a running test, because current_test_info() is null elsewhere.
struct Folder
{
    Folder()
    {
        path = fs::temp_directory_path() / ("glimra-wav-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, which would upset the
        // count of directory entries.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(WavFileWriter, anUnfinishedWriteLeavesTheOldFileAndAFinishedOneReplacesItThroughItsLink)
{
    Folder folder;
    const fs::path real = folder.path / "real.wav";
    // The temporary stream closes at the end of the statement, so "old" is on disk before a writer
    // opens the file.
    std::ofstream(real, std::ios::binary) << "old";
    fs::create_symlink("real.wav", folder.path / "link.wav");
    const std::vector<std::int16_t> frames(200, 1000);
    {
        // The inner scope destroys this writer without finish(), and only then is the old content
        // checked.
        WavFileWriter unfinished;
        ASSERT_TRUE(unfinished.open(folder.path / "link.wav", 44100, 2)) << unfinished.error();
        ASSERT_TRUE(unfinished.write(frames.data(), 100));
    }
    EXPECT_EQ(readAll(real), "old");

    WavFileWriter wav;
    ASSERT_TRUE(wav.open(folder.path / "link.wav", 44100, 2)) << wav.error();
    ASSERT_TRUE(wav.write(frames.data(), 100));
    ASSERT_TRUE(wav.finish()) << wav.error();
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.wav"));
    // 100 frames of two 16-bit samples are 400 bytes after the 44-byte header.
    EXPECT_EQ(fs::file_size(real), 44u + 400u);
    // Just real.wav and link.wav remain: neither writer left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 2);
}

TEST(WavFileWriter, refusesAFifoAFolderAndAProtectedFileLeavingThemAlone)
{
    Folder folder;
    const fs::path fifo = folder.path / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder.path / "dir.wav");
    const fs::path protectedFile = folder.path / "protected.wav";
    std::ofstream(protectedFile, std::ios::binary) << "keep";
    fs::permissions(protectedFile, fs::perms(0444));

    for (const fs::path& path : {fifo, folder.path / "dir.wav", protectedFile}) {
        WavFileWriter wav;
        EXPECT_FALSE(wav.open(path, 44100, 2)) << path;
        // rfind with position 0 tests for a prefix; the reason after the colon is left open.
        EXPECT_EQ(wav.error().rfind("cannot create " + path.string() + ": ", 0), 0u) << wav.error();
    }
    struct stat st
    {
    };
    // Looks at the FIFO without opening it, since opening one for reading would block until a
    // writer came.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(readAll(protectedFile), "keep");
}
