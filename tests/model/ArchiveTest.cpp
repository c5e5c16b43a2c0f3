/*
 * Pins down the binary program format, from string and count prefixes up to whole displays, and
 * checks that damaged input fails with the right cause. Small pieces go through an Archive over a
 * memory sink or source; whole files go through programBytes and readProgramBytes. Array elements
 * carry tags that introduce a class, refer to a class or refer to an object. Classes and objects
 * draw their numbers from one running index, so the expected bytes depend on the order of storing.
 */
#include "model/Archive.h"

#include "TestBytes.h"
#include "model/CDisplay.h"
#include "model/CEnvelope.h"
#include "model/ProgramFile.h"

#include <gtest/gtest.h>
#include <string>

using namespace glimra::model;
using glimra::test::hex;
using glimra::test::unhex;

namespace {

std::string storeWith(const std::function<void(Archive&)>& body)
{
    MemorySink sink;
    Archive ar(sink);
    body(ar);
    // Flushed before the sink is read, so that nothing the archive still holds is left out of the
    // result.
    ar.flush();
    return sink.bytes();
}

ArchiveCause causeOfReading(const std::string& bytes)
{
    try {
        readProgramBytes(bytes);
    } catch (const ArchiveError& e) {
        return e.cause();
    }
    // ADD_FAILURE does not leave the function, so a value must follow. Even a case that expects
    // EndOfFile fails here, because the failure is already recorded.
    ADD_FAILURE() << "the read did not fail";
    return ArchiveCause::EndOfFile;
}

// A display whose pattern list holds what follows, so that the bytes after the display's own
// fields are read as its object array.
std::string displayWithArray(const std::string& arrayHex)
{
    const std::string defaultDisplay = programBytes(CDisplay());
    // The last two bytes of a default display are the zero count of its empty array. Cutting them
    // leaves 71 of 73 bytes, so arrayHex must begin with a count of its own.
    return defaultDisplay.substr(0, defaultDisplay.size() - 2) + unhex(arrayHex);
}

std::string repeatHex(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += unit;
    return out;
}

// A display of one program (CProgram at index 1, the program at 2) whose array count says
// two, followed by the given tag as the second element.
std::string oneProgramThen(const std::string& tagHex)
{
    CDisplay display;
    display.appendProgram(std::make_unique<CProgram>());
    std::string bytes = programBytes(display);
    // Offset 71 is the low byte of the little-endian count, which a default display's 71 bytes of
    // fields precede. Raising it from 1 to 2 makes the reader take tagHex as another element.
    bytes[71] = 2;
    return bytes + unhex(tagHex);
}

} // namespace

TEST(Archive, stringPrefixesTakeTheirThreeForms)
{
    struct Case
    {
        std::size_t length;
        std::string prefix;
    };
    // One byte holds lengths up to 254; FF announces a word, and FF FF FF a double word. Length
    // 65534 already needs the longest form, because its word form would be FF FE FF, the mark of
    // wide text. For 300, 0x012C is stored low byte first as 2C 01.
    const Case cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {300, "FF 2C 01"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        const std::string bytes = storeWith([&](Archive& ar) { ar.writeString(text); });
        EXPECT_EQ(hex(bytes.substr(0, bytes.size() - c.length)), c.prefix) << c.length;
        MemorySource source(bytes);
        Archive in(source);
        EXPECT_EQ(in.readString(), text) << c.length;
        EXPECT_EQ(in.remaining(), 0u);
    }
}

TEST(Archive, countsBelowFfffTakeOneWordAndLargerOnesSixBytes)
{
    EXPECT_EQ(hex(storeWith([](Archive& ar) { ar.writeCount(65534); })), "FE FF");
    EXPECT_EQ(hex(storeWith([](Archive& ar) { ar.writeCount(65535); })), "FF FF FF FF 00 00");
    // The first count escapes to a double word, 0x00010010. The second is a plain word: FFFE has
    // no special meaning in a count, unlike in a string prefix.
    const std::string bytes = unhex("FF FF 10 00 01 00 FE FF");
    MemorySource source(bytes);
    Archive in(source);
    EXPECT_EQ(in.readCount(), 0x10010u);
    EXPECT_EQ(in.readCount(), 65534u);
}

TEST(Archive, wideTextReadsAsWindows1252)
{
    // "Caf\u00E9 \u20AC\u4E2D": the euro sign has a Windows-1252 byte, the last character none.
    const std::string bytes = unhex("FF FE FF 07 43 00 61 00 66 00 E9 00 20 00 AC 20 2D 4E");
    MemorySource source(bytes);
    Archive in(source);
    EXPECT_EQ(in.readString(), "Caf\xE9 \x80?");
}

TEST(Archive, nodeArrayMatchesTheWorkedExampleByteForByte)
{
    CEnvelope envelope("", 60000);
    envelope.addNode(0, 500);
    envelope.addNode(60000, 500);
    const std::string bytes = storeWith([&](Archive& ar) { envelope.serialize(ar); });
    // The first node introduces its class with FF FF, schema 1 and the 8-letter name, which takes
    // index 1; the node itself takes 2. The second node needs only 01 80, the class bit 0x8000
    // with index 1. Each node then stores time and value as double words: F4 01 00 00 is 500.
    EXPECT_EQ(hex(bytes), "00 60 EA 00 00 02 00 FF FF 01 00 08 00 43 45 6E 76 4E 6F 64 65 "
                          "00 00 00 00 F4 01 00 00 01 80 60 EA 00 00 F4 01 00 00");
    EXPECT_EQ(bytes.size(), 39u);

    MemorySource source(bytes);
    Archive in(source);
    CEnvelope back;
    back.serialize(in);
    ASSERT_EQ(back.nodeCount(), 2u);
    EXPECT_EQ(back.node(1).time, 60000);
    EXPECT_EQ(back.name(), "");
}

TEST(Archive, defaultDisplayIsTheSeventyThreeByteFile)
{
    const std::string expected = "07 55 6E 6E 61 6D 65 64 60 EA 00 00 01 00 00 00 08 00 00 00 08 00 00 00 "
                                 "0C 00 00 00 0E 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF "
                                 "00 00 00 00 00 00 00 00 00 00 00 00 00 FF FF FF FF FF FF FF FF 00 00 00 00";
    EXPECT_EQ(hex(programBytes(CDisplay())), expected);

    auto display = readProgramBytes(unhex(expected));
    EXPECT_EQ(display->name, "Unnamed");
    EXPECT_EQ(display->duration, 60000);
    EXPECT_EQ(display->soundPattern, -1);
    EXPECT_EQ(display->waveVolume, -1);
    EXPECT_EQ(display->programCount(), 0u);
}

TEST(Archive, constrainIsOnOnlyForAStoredOne)
{
    std::string bytes = programBytes(CDisplay());
    // Offset 36 holds only while the default name keeps its length: 8 bytes of prefix and text,
    // then 28 of other fields. A stored 2 is not preserved, since it loads as off and is saved as
    // 0.
    bytes[36] = 2;
    auto display = readProgramBytes(bytes);
    EXPECT_FALSE(display->constrain);
    EXPECT_EQ(programBytes(*display)[36], 0);
    bytes[36] = 1;
    EXPECT_TRUE(readProgramBytes(bytes)->constrain);
}

TEST(Archive, laterObjectsOfAClassCarryAClassReferenceAndIndicesAreShared)
{
    // Program file: CProgram takes index 1, the program 2, CPattern 3, the pattern 4, CCell 5,
    // the cell 6, the second cell refers to class 5, CEnvNode takes 8 at the first node.
    CDisplay display;
    auto program = std::make_unique<CProgram>("P", 1000);
    program->pattern = std::make_unique<CPattern>("Q");
    program->pattern->addCell(1, 2);
    program->pattern->addCell(3, 4);
    program->envelope(kFlicker).addNode(0, 500);
    program->envelope(kRed).addNode(0, 1);
    display.appendProgram(std::move(program));
    const std::string bytes = programBytes(display);

    // The tail starts at the array count. The second cell is object 7, though its tag names only
    // its class, and the envelopes themselves take no index, which is why CEnvNode gets 8. Red's
    // node reuses that class from the flicker envelope.
    const std::string tail = hex(bytes.substr(71));
    EXPECT_EQ(tail.rfind("01 00 FF FF 01 00 08 00 43 50 72 6F 67 72 61 6D", 0), 0u);
    EXPECT_NE(tail.find("05 80 03 00 00 00 04 00 00 00"), std::string::npos); // second cell
    EXPECT_NE(tail.find("FF FF 01 00 08 00 43 45 6E 76 4E 6F 64 65"), std::string::npos);
    EXPECT_NE(tail.find("08 80 00 00 00 00 01 00 00 00"), std::string::npos); // red's node
    EXPECT_EQ(programBytes(*readProgramBytes(bytes)), bytes);
}

TEST(Archive, classIndicesFromSevenFffOnUseTheBigTag)
{
    // 40 000 cells push the index of CEnvNode, which first occurs after them, past 0x7FFE.
    CDisplay display;
    auto program = std::make_unique<CProgram>("P", 1000);
    program->pattern = std::make_unique<CPattern>();
    for (int i = 0; i < 40000; ++i)
        program->pattern->addCell(i % 200, i / 200);
    program->envelope(kFlicker).addNode(0, 500);
    program->envelope(kRed).addNode(0, 7);
    display.appendProgram(std::move(program));
    const std::string bytes = programBytes(display);

    // CEnvNode takes index 40 006: the red node's tag is 7F FF then 0x80009C46.
    EXPECT_NE(hex(bytes).find("FF 7F 46 9C 00 80 00 00 00 00 07 00 00 00"), std::string::npos);
    auto back = readProgramBytes(bytes);
    EXPECT_EQ(back->program(0).envelope(kRed).node(0).value, 7);
    EXPECT_EQ(programBytes(*back), bytes);
}

TEST(Archive, readFailuresCarryTheirCause)
{
    const std::string node = "00 00 00 00 F4 01 00 00";
    const std::string programClass = "FF FF 01 00 08 00 43 50 72 6F 67 72 61 6D "; // CProgram
    struct Case
    {
        const char* what;
        std::string bytes;
        ArchiveCause cause;
    };
    // The cause depends on where reading stops: a string cut short is EndOfFile, but a class name
    // cut short is UnexpectedObject. An index that is out of range or points to the wrong kind of
    // entry is BadFormat, while a known class in the wrong place is UnexpectedObject. In the cases
    // built on oneProgramThen, index 1 is the class CProgram and index 2 the program already in
    // the array.
    const Case cases[] = {
        {"cut in a string", unhex("07 55 6E 6E"), ArchiveCause::EndOfFile},
        {"empty file", "", ArchiveCause::EndOfFile},
        {"schema 2", displayWithArray("01 00 FF FF 02 00 08 00 43 50 72 6F 67 72 61 6D"),
         ArchiveCause::IncorrectSchema},
        {"unknown class", displayWithArray("01 00 FF FF 01 00 08 00 43 50 72 6F 67 72 61 4E"),
         ArchiveCause::UnexpectedObject},
        {"name of 64", displayWithArray("01 00 FF FF 01 00 40 00" + repeatHex("41 ", 64)),
         ArchiveCause::UnexpectedObject},
        {"name cut short", displayWithArray("01 00 FF FF 01 00 08 00 43 50"), ArchiveCause::UnexpectedObject},
        {"class index 0", displayWithArray("01 00 00 80"), ArchiveCause::BadFormat},
        {"class index beyond the table", displayWithArray("01 00 05 80"), ArchiveCause::BadFormat},
        {"object index beyond the table", displayWithArray("01 00 03 00"), ArchiveCause::BadFormat},
        {"big tag beyond the table", displayWithArray("01 00 FF 7F 09 00 00 80"), ArchiveCause::BadFormat},
        {"element of another class", displayWithArray("01 00 FF FF 01 00 05 00 43 43 65 6C 6C " + node),
         ArchiveCause::UnexpectedObject},
        {"an editor class where a document class belongs",
         displayWithArray("01 00 FF FF 01 00 0A 00 43 45 64 50 72 6F 67 72 61 6D"),
         ArchiveCause::UnexpectedObject},
        {"null element", displayWithArray("01 00 00 00"), ArchiveCause::UnexpectedObject},
        {"reference to a class where an object belongs", oneProgramThen("01 00"), ArchiveCause::BadFormat},
        {"the same object twice in one array", oneProgramThen("02 00"), ArchiveCause::BadFormat},
        {"a pattern field holding a program",
         displayWithArray("01 00 " + programClass + "00 FF FF FF FF 01 80"), ArchiveCause::UnexpectedObject},
        {"a count beyond the file", displayWithArray("FF FF FF FF FF 7F 01 80"), ArchiveCause::EndOfFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(causeOfReading(c.bytes), c.cause) << c.what;
}

TEST(Archive, hugeStringLengthsFailAsEndOfFileBeforeAllocating)
{
    // Both prefixes claim 0x7FFFFFFF characters, the second as wide text, with three bytes behind
    // them. Only ArchiveError is caught, so an allocation failure such as std::bad_alloc would
    // escape and fail the test.
    for (const char* prefix : {"FF FF FF FF FF FF 7F", "FF FE FF FF FF FF FF FF FF 7F"}) {
        const std::string bytes = unhex(prefix) + "abc";
        MemorySource source(bytes);
        Archive in(source);
        try {
            in.readString();
            ADD_FAILURE() << prefix;
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), ArchiveCause::EndOfFile) << prefix;
        }
    }
}

TEST(Archive, failureMessagesNameTheFileExceptAtItsEnd)
{
    // The path is passed here too, but this message does not use it.
    EXPECT_EQ(ArchiveError(ArchiveCause::EndOfFile).message("/x/a.glm"),
              "An attempt was made to access an unnamed file past its end.");
    EXPECT_EQ(ArchiveError(ArchiveCause::BadFormat).message("/x/a.glm"), "/x/a.glm has a bad format.");
    EXPECT_EQ(ArchiveError(ArchiveCause::UnexpectedObject).message("/x/a.glm"),
              "/x/a.glm contained an unexpected object.");
    EXPECT_EQ(ArchiveError(ArchiveCause::IncorrectSchema).message("/x/a.glm"),
              "/x/a.glm contains an incorrect schema.");
}

// The run state a program comes back with is the flicker engine's to check (playback tests).
TEST(Archive, aNullPatternIsKeptAndAProgramComesBackWithItsFields)
{
    CDisplay display;
    auto program = std::make_unique<CProgram>("Solo", 30000);
    program->reverse = 1;
    program->mute = 2;
    display.appendProgram(std::move(program));
    auto back = readProgramBytes(programBytes(display));
    const CProgram& p = back->program(0);
    // A null tag is valid for the pattern field, whereas a null element in the program array is
    // refused as UnexpectedObject.
    EXPECT_EQ(p.pattern, nullptr);
    EXPECT_EQ(p.name, "Solo");
    EXPECT_EQ(p.reverse, 1);
    EXPECT_FALSE(p.isMuted()); // only 1 mutes
    // The envelope was never given a duration here; it has the 30000 passed to the program's
    // constructor.
    EXPECT_EQ(p.envelope(kContrast).duration(), 30000);
}
