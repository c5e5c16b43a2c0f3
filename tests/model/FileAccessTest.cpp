// The one rule for writing files and the one for reading them, over every kind of thing a
// path can name: the old content survives every failure, nothing but a regular file is
// replaced or read, and nothing blocks.

#include "model/FileAccess.h"

#include "model/Archive.h"
#include "model/CDisplay.h"
#include "model/ProgramFile.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace glimra::model;
namespace fs = std::filesystem;

namespace {

// A scratch folder for one test. The process id and the test's name make up its path, so test
// programs running at the same time do not share one. The folder goes away with the object, which
// therefore has to outlive each check made on its files.
class Folder
{
public:
    Folder()
    {
        m_path =
            fs::temp_directory_path() / ("glimra-files-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // What an earlier run with the same process id left behind would otherwise show up in the
        // name lists the tests compare.
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~Folder()
    {
        // With an error code passed in, both calls report failure without throwing, which a
        // destructor must not do. The owner's rights are added first because a folder without them
        // could not be emptied.
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    fs::path operator/(const std::string& name) const { return m_path / name; }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string readAll(const fs::path& file)
{
    // Binary mode and stream-buffer iterators give the bytes as they are, whitespace included.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& file, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is in the file when
    // the function returns.
    std::ofstream(file, std::ios::binary) << text;
}

//! Writes text through the program's writer; the FileError's message, or "" on success.
std::string replaceWith(const fs::path& path, const std::string& text)
{
    try {
        ReplacingFile file(path);
        // The count fwrite returns is not looked at, so a short write can reach the caller only as
        // a FileError from commit. The full disk test depends on this.
        std::fwrite(text.data(), 1, text.size(), file.stream());
        file.commit();
        return {};
    } catch (const FileError& e) {
        return e.what();
    }
}

//! The names in a folder, hidden ones included.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ReplacingFile, replacesARegularFileKeepingItsModeAndLeavingNothingBeside)
{
    Folder folder;
    const fs::path file = folder / "show.glm";
    writeText(file, "old");
    // Under the common mask 022 a newly created file would get 0644, so finding 0640 afterwards
    // shows that the mode was carried over from the old file.
    fs::permissions(file, fs::perms(0640));

    EXPECT_EQ(replaceWith(file, "new"), "");
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"show.glm"});
}

TEST(ReplacingFile, aNewFileGetsTheModeAPlainCreateWouldGive)
{
    Folder folder;
    // The mask belongs to the whole process, so it is fixed for one write and then put back. With
    // 022 a plain create gives 0666 less 022, which is 0644.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(replaceWith(folder / "new.glm", "x"), "");
    ::umask(mask);
    EXPECT_EQ(fs::status(folder / "new.glm").permissions() & fs::perms::all, fs::perms(0644));
}

TEST(ReplacingFile, followsALinkAndReplacesItsTargetInTheTargetsFolder)
{
    Folder folder;
    fs::create_directories(folder / "real");
    const fs::path target = folder / "real" / "show.glm";
    writeText(target, "old");
    // The link's target is relative and counts from the folder the link is in, not from the
    // working directory.
    fs::create_symlink("real/show.glm", folder / "link.glm");

    EXPECT_EQ(replaceWith(folder / "link.glm", "new"), "");
    EXPECT_TRUE(fs::is_symlink(folder / "link.glm"));
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(namesIn(folder / "real"), std::vector<std::string>{"show.glm"});
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"link.glm", "real"}));
}

TEST(ReplacingFile, refusesWhatIsNotAWritableRegularFileAndLeavesItAlone)
{
    Folder folder;
    const fs::path fifo = folder / "fifo";
    // Opening a FIFO can wait for the other end, and nothing here ever opens it, so a writer that
    // opened it in the ordinary way would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = folder / "device"; // a link to a device: the device is not touched
    fs::create_symlink("/dev/null", device);
    fs::create_directories(folder / "dir");
    const fs::path readOnly = folder / "read-only.glm";
    writeText(readOnly, "protected");
    fs::permissions(readOnly, fs::perms(0444));

    // A message has to hold both the reason and the path as the caller gave it. For the device
    // that is the path of the link, not /dev/null.
    struct Case
    {
        fs::path path;
        const char* message;
    };
    const Case cases[] = {
        {fifo, "contains an invalid path."},
        {device, "contains an invalid path."},
        {folder / "dir", "contains an invalid path."},
        // Also when running as root, who could write it.
        {readOnly, "was denied."},
        {folder / "no-folder" / "x.glm", "was not found."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const std::string message = replaceWith(c.path, "new");
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
    }
    struct stat st
    {
    };
    // lstat looks at the entry itself, so a regular file put in the FIFO's place would be seen.
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(fs::is_directory(folder / "dir"));
    EXPECT_EQ(readAll(readOnly), "protected");
    // The exact list also shows that no temporary stayed behind and that the missing folder was
    // not created.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"device", "dir", "fifo", "read-only.glm"}));
}

TEST(ReplacingFile, aFullDiskKeepsTheOldFileAndLeavesNoTemporary)
{
    Folder folder;
    const fs::path file = folder / "show.glm";
    writeText(file, "old");
    // The file size limit and the ignored signal hold for a whole process, and a lowered hard
    // limit cannot be raised again without privilege, so the write is made in a child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The disk takes 64 KB of the new file and then refuses more, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is 65,536 bytes and the text below has 1,048,576, so the write has to fail
        // partway. With SIGXFSZ ignored the failure comes back as an error instead of ending the
        // child. Leaving through _exit skips Folder's destructor, which would delete the folder
        // the parent still checks.
        rlimit limited{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const std::string message = replaceWith(file, std::string(1 << 20, 'x'));
        ::_exit(message.find(file.string()) != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail naming the file";
    EXPECT_EQ(readAll(file), "old");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"show.glm"});
}

TEST(ReplacingFile, removesTheTemporaryOfAWriterThatWasKilledButNotOneStillWriting)
{
    Folder folder;
    const fs::path file = folder / "show.glm";
    writeText(file, "old");
    // A process that has ended stands for a writer killed during its write.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        ::_exit(0);
    // Until it is waited for, an ended child keeps its process id as a zombie and could pass for a
    // running writer.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string prefix = ReplacingFile::temporaryPrefix(file);
    const fs::path stale = folder / (prefix + std::to_string(gone) + "-abcdef.tmp");
    // The parent of the test program is a process other than this one that is still running, so
    // its id marks a temporary in use.
    const fs::path live = folder / (prefix + std::to_string(::getppid()) + "-ghijkl.tmp");
    writeText(stale, "half");
    writeText(live, "busy");

    EXPECT_EQ(replaceWith(file, "new"), "");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
}

TEST(ReplacingFile, aWriteThatIsAbandonedLeavesTheOldFile)
{
    Folder folder;
    const fs::path file = folder / "show.glm";
    writeText(file, "old");
    {
        // No commit is called, so leaving this block destroys the writer with its work unfinished.
        ReplacingFile abandoned(file);
        std::fputs("partial", abandoned.stream());
    }
    EXPECT_EQ(readAll(file), "old");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"show.glm"});
}

TEST(RegularFileRule, readersRefuseAFifoADeviceAndAFolderWithoutBlocking)
{
    Folder folder;
    const fs::path fifo = folder / "fifo.glm";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path device = folder / "zero.glm";
    // /dev/zero never reaches an end, so a reader that accepted it would go on reading without
    // limit.
    fs::create_symlink("/dev/zero", device);
    fs::create_directories(folder / "dir.glm");

    for (const fs::path& path : {fifo, device, folder / "dir.glm"}) {
        SCOPED_TRACE(path.string());
        int error = 0;
        EXPECT_EQ(openRegularFile(path, error), nullptr);
        EXPECT_TRUE(error == EINVAL || error == EISDIR) << error;
        EXPECT_THROW(readProgramFile(path), FileError);
    }
    // A missing file keeps its own error code and is not reported like a path of the wrong kind.
    int error = 0;
    std::FILE* missing = openRegularFile(folder / "missing.glm", error);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST(RegularFileRule, aProgramWrittenThroughTheRulesReadsBack)
{
    Folder folder;
    const fs::path file = folder / "show.glm";
    CDisplay display(DisplayHeader{.name = "Round", .duration = 30000});
    writeProgramFile(display, file);
    const auto back = readProgramFile(file);
    // Comparing the stored bytes covers everything the format holds, without naming the fields one
    // by one.
    EXPECT_EQ(programBytes(*back), programBytes(display));
}
