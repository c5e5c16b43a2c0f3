/*
 * Checks that presets and programs survive being stored, loaded and copied, and that failures
 * leave files and objects in a known state. The tests store displays through an Archive, either
 * into memory to look at exact bytes or into a scratch folder to go through the file layer. One
 * sample display, filled with distinctive values, serves the load, copy and round trip tests, so a
 * change to it has to be matched in their expectations. Failure tests check the message as well as
 * what is left afterwards.
 */
#include "model/Archive.h"
#include "model/CPresets.h"
#include "model/ProgramFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace glimra::model;
namespace fs = std::filesystem;

namespace {

// A folder named after the run's seed and the current test, emptied before use and removed at the
// end. Tests with different names therefore do not see each other's files.
class TempFolder
{
public:
    TempFolder()
    {
        m_path = fs::temp_directory_path() /
                 ("glimra-model-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

void writePresets(const CPresets& presets, const fs::path& file)
{
    // serialize is not a const method, so the cast is what lets a const set of presets be stored.
    writeFileSafely(file, [&](Archive& ar) { const_cast<CPresets&>(presets).serialize(ar); });
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds the display that the copy test checks value by value. It has one program with cells and
// envelope nodes and one whose pattern has no cells, so both kinds pass through loading and
// copying.
std::unique_ptr<CDisplay> samplePreset()
{
    auto d = std::make_unique<CDisplay>(DisplayHeader{.name = "Calm",
                                                      .duration = 120000,
                                                      .reserved1 = 7,
                                                      .columns = 4,
                                                      .rows = 3,
                                                      .cellWidth = 20,
                                                      .cellHeight = 20,
                                                      .padding = 2});
    d->constrain = true;
    d->soundOptions = kSoundBinaural;
    d->soundPattern = 5; // not a valid index: copied as it is
    d->rootOctave = -1;
    d->rootNote = 9;
    d->reserved2 = 3;
    d->oggFile = "a.ogg";
    d->waveVolume = 1234;
    auto program = std::make_unique<CProgram>("Outer", 120000);
    program->reverse = 1;
    program->mute = 1;
    program->pattern = std::make_unique<CPattern>("Ring");
    program->pattern->addCell(0, 0);
    program->pattern->addCell(3, 2);
    // The bounds are the corners of the two cells above, columns 0 to 3 and rows 0 to 2, which is
    // the full extent of the 4 by 3 grid.
    program->pattern->bounds = {0, 0, 3, 2};
    program->pattern->border = 1;
    // Two nodes share the time 120000, with 400 before 100. The copy test uses this pair to see
    // what happens to their order.
    std::vector<CEnvNode> nodes = {{0, 250}, {120000, 400}, {120000, 100}};
    program->envelope(kFlicker).setNodes(nodes);
    program->envelope(kBlue).setName("Blue");
    d->appendProgram(std::move(program));
    auto empty = std::make_unique<CProgram>("Bare", 120000);
    empty->pattern = std::make_unique<CPattern>("Nothing");
    d->appendProgram(std::move(empty));
    return d;
}

} // namespace

TEST(Presets, presetsFileBeginsWithTheCountAndOneClassRecord)
{
    CPresets presets;
    for (int i = 0; i < 5; ++i)
        presets.displays.push_back(std::make_unique<CDisplay>());
    MemorySink sink;
    Archive ar(sink);
    presets.serialize(ar);
    // The archive buffers its output, so it is flushed before the sink's bytes are read.
    ar.flush();
    const std::string& bytes = sink.bytes();
    // The count 5 takes two bytes, low byte first. The class name follows its length 8, and the
    // display's name its length 7. The literal is split before CDisplay because C and D are hex
    // digits and would join the escape \x00. The length 24 is given because the zeros would
    // otherwise end the string. In the check below, 2 bytes of count, 14 of class record and 73 of
    // display put the second display at offset 89.
    EXPECT_EQ(bytes.substr(0, 24), std::string("\x05\x00\xFF\xFF\x01\x00\x08\x00"
                                               "CDisplay\x07Unnamed",
                                               24));
    // The second display starts with the class reference of index 1.
    EXPECT_EQ(bytes.substr(2 + 14 + 73, 2), std::string("\x01\x80", 2));
}

TEST(Presets, loadingGivesTheLastIndexOrFailsWithTheFileMessage)
{
    TempFolder folder;
    std::string error;
    CPresets presets;
    EXPECT_EQ(LoadPresets(presets, folder.path(), error), -1);
    EXPECT_EQ(error, (folder.path() / "presets.dat").string() + " was not found.");

    // The last index of no displays would be -1 as well, so only the empty error sets this case
    // apart from a missing file. The text from the call before must also be gone.
    CPresets none;
    writePresets(none, folder.path() / "presets.dat");
    EXPECT_EQ(LoadPresets(presets, folder.path(), error), -1); // an empty file fails too
    EXPECT_EQ(error, "");

    CPresets three;
    for (int i = 0; i < 3; ++i)
        three.displays.push_back(samplePreset());
    writePresets(three, folder.path() / "presets.dat");
    EXPECT_EQ(LoadPresets(presets, folder.path(), error), 2);
    EXPECT_EQ(presets.displays[2]->name, "Calm");

    // A damaged file fails with the archive's message and leaves no presets behind.
    std::string bytes = readAll(folder.path() / "presets.dat");
    // Offset 3 lies just behind the two bytes of the count and the first byte of the class record.
    // The count stays 3, so the damage is met only when the first display is read.
    bytes[3] = 0x7F;
    std::ofstream(folder.path() / "presets.dat", std::ios::binary) << bytes;
    // presets still holds the three displays of the load before, so finding it empty below shows
    // that a failed load clears it.
    EXPECT_EQ(LoadPresets(presets, folder.path(), error), -1);
    EXPECT_EQ(error, (folder.path() / "presets.dat").string() + " has a bad format.");
    EXPECT_TRUE(presets.displays.empty());
}

TEST(Presets, displayFromPresetCopiesThroughAddNode)
{
    CPresets presets;
    presets.displays.push_back(samplePreset());
    // With one preset the only valid index is 0. An index past the end gives a null pointer, as
    // does an empty set.
    EXPECT_EQ(DisplayFromPreset(presets, 1), nullptr);
    EXPECT_EQ(DisplayFromPreset(CPresets(), 0), nullptr);

    auto copy = DisplayFromPreset(presets, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Calm");
    EXPECT_EQ(copy->reserved1, 7);
    EXPECT_EQ(copy->columns, 4);
    EXPECT_EQ(copy->padding, 2);
    // The sample sets this to true, so false here is the new display's own value.
    EXPECT_FALSE(copy->constrain); // not copied
    EXPECT_EQ(copy->soundPattern, 5);
    EXPECT_EQ(copy->rootOctave, -1);
    EXPECT_EQ(copy->rootNote, 9);
    EXPECT_EQ(copy->reserved2, 3);
    EXPECT_EQ(copy->oggFile, "a.ogg");
    EXPECT_EQ(copy->waveVolume, 1234);
    EXPECT_EQ(copy->soundOptions, kSoundBinaural);
    ASSERT_EQ(copy->programCount(), 2u);

    const CProgram& p = copy->program(0);
    EXPECT_EQ(p.reverse, 1);
    EXPECT_EQ(p.mute, 1);
    EXPECT_EQ(p.pattern->name, "Ring");
    EXPECT_EQ(p.pattern->cells.size(), 2u);
    EXPECT_EQ(p.pattern->bounds, (std::array<std::int32_t, 4>{0, 0, 3, 2}));
    EXPECT_EQ(p.pattern->border, 1);
    EXPECT_EQ(p.envelope(kBlue).name(), "Blue");
    // Two nodes at the last time come back in the opposite order.
    const CEnvelope& flicker = p.envelope(kFlicker);
    // The sample has 400 before 100 at time 120000. In the copy, 100 comes at index 1 and 400 at
    // index 2.
    ASSERT_EQ(flicker.nodeCount(), 3u);
    EXPECT_EQ(flicker.node(1).value, 100);
    EXPECT_EQ(flicker.node(2).value, 400);
    EXPECT_TRUE(copy->program(1).pattern->cells.empty());
}

TEST(ProgramFile, writeThenReadGivesTheSameBytes)
{
    TempFolder folder;
    const auto original = samplePreset();
    const fs::path file = folder.path() / "calm.glm";
    writeProgramFile(*original, file);
    const std::string bytes = readAll(file);
    // The file holds exactly the bytes programBytes gives, with nothing added around them. The
    // next check shows that reading and storing again changes none of them.
    EXPECT_EQ(bytes, programBytes(*original));
    EXPECT_EQ(programBytes(*readProgramFile(file)), bytes);
}

TEST(ProgramFile, aFailedWriteLeavesTheOldFileAsItWas)
{
    TempFolder folder;
    const fs::path file = folder.path() / "keep.glm";
    writeProgramFile(*samplePreset(), file);
    const std::string before = readAll(file);

    // A failure in the middle of writing, after more than one buffer has gone out.
    EXPECT_THROW(writeFileSafely(file,
                                 [](Archive& ar) {
                                     for (int i = 0; i < 3000; ++i)
                                         ar.writeInt(i);
                                     // Thrown from inside the callback, this stands for a disk
                                     // error met while part of the new content is already written.
                                     throw FileError("Disk full while accessing keep.glm.");
                                 }),
                 FileError);
    EXPECT_EQ(readAll(file), before);
    // One entry means that keep.glm is alone and the unfinished output was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);

    // A folder that does not exist: the file layer's message names the file.
    try {
        writeProgramFile(*samplePreset(), folder.path() / "missing" / "x.glm");
        // Reached only if nothing was thrown. The try block is there because the text of the
        // message is checked too.
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()), (folder.path() / "missing" / "x.glm").string() + " was not found.");
    }
}

TEST(ProgramFile, readingAMissingFileOrAFolderFailsWithTheFileMessage)
{
    TempFolder folder;
    EXPECT_THROW(readProgramFile(folder.path() / "none.glm"), FileError);
    try {
        // On Linux a folder can be opened for reading and fails only at the first read, so the
        // message is checked to name the path as the problem.
        readProgramFile(folder.path());
        ADD_FAILURE();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("invalid path"), std::string::npos) << e.what();
    }
}
