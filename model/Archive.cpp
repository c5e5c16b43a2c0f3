/*
 * Turns typed values and owned object trees into a little-endian byte stream and back, through a
 * fixed buffer between the archive and a memory or file endpoint. Small transfers stay in the
 * buffer; the slow paths here empty or refill it. Writer and reader both number classes and
 * objects from 1 in the order they occur, so the two sides must count in step. After its last
 * value a writer has to call flush(), and a FileSink then needs close() before the file takes its
 * place. Failures travel as exceptions: ArchiveError for the content, FileError for the file
 * system.
 */
#include "Archive.h"

#include "Cp1252.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace glimra::model {

namespace {

// These short texts become what(); the sentence for the user comes from message(). The return
// after the switch covers a value outside the enumeration.
const char* causeText(ArchiveCause cause)
{
    switch (cause) {
    case ArchiveCause::EndOfFile:
        return "end of file";
    case ArchiveCause::BadFormat:
        return "bad format";
    case ArchiveCause::UnexpectedObject:
        return "unexpected object";
    case ArchiveCause::IncorrectSchema:
        return "incorrect schema";
    }
    return "archive failure";
}

std::string replaceName(std::string_view pattern, std::string_view name)
{
    std::string out(pattern);
    // Replaces the first %1 and nothing more, so a file name that itself contains %1 comes through
    // unchanged.
    if (const auto at = out.find("%1"); at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

} // namespace

ArchiveError::ArchiveError(ArchiveCause cause) : std::runtime_error(causeText(cause)), m_cause(cause) {}

std::string ArchiveError::message(std::string_view path) const
{
    switch (m_cause) {
    case ArchiveCause::EndOfFile:
        // The end-of-file message never names the file.
        return replaceName("An attempt was made to access %1 past its end.", "an unnamed file");
    case ArchiveCause::BadFormat:
        return replaceName("%1 has a bad format.", path);
    case ArchiveCause::UnexpectedObject:
        return replaceName("%1 contained an unexpected object.", path);
    case ArchiveCause::IncorrectSchema:
        return replaceName("%1 contains an incorrect schema.", path);
    }
    return {};
}

// Error numbers that mean the same to the user share one sentence, and a number without a case
// keeps the general one. The number itself stays available through code().
FileError FileError::fromErrno(int err, const std::filesystem::path& path)
{
    const char* pattern = "An unexpected error occurred while accessing %1.";
    switch (err) {
    case ENOENT:
        pattern = "%1 was not found.";
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        pattern = "Access to %1 was denied.";
        break;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        pattern = "Disk full while accessing %1.";
        break;
    case EMFILE:
    case ENFILE:
        pattern = "%1 could not be opened because there are too many open files.";
        break;
    case EISDIR:
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        pattern = "%1 contains an invalid path.";
        break;
    case EIO:
        pattern = "A hardware I/O error was reported while accessing %1.";
        break;
    default:
        break;
    }
    return FileError(replaceName(pattern, path.string()), err);
}

// ---------------------------------------------------------------------------------------
// Byte sources and sinks

std::size_t MemorySource::read(char* data, std::size_t size)
{
    // A request beyond the end is cut to what is left: with 10 bytes held and 8 read, asking for
    // 4096 gives 2, and the next call gives 0.
    const std::size_t n = std::min(size, m_bytes.size() - m_pos);
    std::memcpy(data, m_bytes.data() + m_pos, n);
    m_pos += n;
    return n;
}

FileSource::FileSource(const std::filesystem::path& path) : m_path(path)
{
    int error = 0;
    m_file = openRegularFile(path, error, &m_size);
    if (m_file == nullptr)
        throw FileError::fromErrno(error, path);
    m_buffer = bufferStream(m_file);
}

FileSource::~FileSource()
{
    // This body runs before the members are destroyed, so the stream is closed while m_buffer
    // still exists.
    if (m_file != nullptr)
        std::fclose(m_file);
}

std::size_t FileSource::read(char* data, std::size_t size)
{
    // Cleared so that a number left by an earlier call is not reported for this read; if the
    // failure sets none, EIO stands in.
    errno = 0;
    const std::size_t n = std::fread(data, 1, size, m_file);
    if (n < size && std::ferror(m_file))
        throw FileError::fromErrno(errno != 0 ? errno : EIO, m_path);
    m_pos += n;
    if (n < size) // the file became shorter than it was when opened
        m_size = m_pos;
    return n;
}

FileSink::FileSink(const std::filesystem::path& path) : m_file(std::make_unique<ReplacingFile>(path)) {}

FileSink::~FileSink() = default;

void FileSink::write(const char* data, std::size_t size)
{
    errno = 0;
    if (std::fwrite(data, 1, size, m_file->stream()) != size)
        m_file->fail(errno);
}

void FileSink::close()
{
    m_file->commit();
}

// ---------------------------------------------------------------------------------------
// The archive

Archive::Archive(ByteSink& sink) : m_sink(&sink) {}

Archive::Archive(ByteSource& source) : m_source(&source) {}

// Handles what put() cannot fit with room to spare. Flushing as soon as the buffer is full keeps
// m_pos below kBufferSize between calls. With 4090 bytes buffered, a 10-byte value copies 6,
// flushes, then copies the other 4.
void Archive::putSlow(const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t n = std::min(size, kBufferSize - m_pos);
        std::memcpy(m_buffer.data() + m_pos, p, n);
        m_pos += n;
        p += n;
        size -= n;
        if (m_pos == kBufferSize)
            flush();
    }
}

void Archive::flush()
{
    // A reading archive is left alone, because there m_pos is the read position. When writing,
    // m_pos is reset after the sink returns, so a write that throws leaves the bytes buffered.
    if (m_sink != nullptr && m_pos > 0) {
        m_sink->write(m_buffer.data(), m_pos);
        m_pos = 0;
    }
}

void Archive::writeString(std::string_view s)
{
    const auto length = static_cast<std::uint32_t>(s.size());
    // Length 254 takes one byte, 255 takes 0xFF and a word, and 65534 already takes the four-byte
    // form. The word form stops below 0xFFFE because readString() takes that word as the wide-text
    // marker.
    if (length < 0xFF) {
        writeByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        writeByte(0xFF);
        writeWord(static_cast<std::uint16_t>(length));
    } else {
        writeByte(0xFF);
        writeWord(0xFFFF);
        writeUInt(length);
    }
    put(s.data(), s.size());
}

void Archive::writeCount(std::uint32_t n)
{
    if (n < 0xFFFF) {
        writeWord(static_cast<std::uint16_t>(n));
    } else {
        writeWord(0xFFFF);
        writeUInt(n);
    }
}

// Announces a new object. For the first object of a class, the class record takes one index and
// the object the next: 1 and 2 at the start of a stream. The second object of that class is then
// tagged 0x8001 and takes index 3.
void Archive::writeNewObjectTag(const ClassInfo& cls)
{
    std::uint32_t classIndex = 0;
    for (const auto& [known, index] : m_writtenClasses)
        if (known == &cls) {
            classIndex = index;
            break;
        }
    if (classIndex == 0) {
        writeWord(0xFFFF);
        writeWord(cls.schema);
        writeWord(static_cast<std::uint16_t>(cls.name.size()));
        put(cls.name.data(), cls.name.size());
        m_writtenClasses.emplace_back(&cls, m_nextIndex++);
    } else if (classIndex < 0x7FFF) {
        writeWord(static_cast<std::uint16_t>(0x8000 | classIndex));
    } else {
        writeWord(0x7FFF);
        writeUInt(0x80000000u | classIndex);
    }
    ++m_nextIndex; // the object's own index
}

void Archive::writeObject(const CObject* object)
{
    // Every object is written once, so a written object never needs a reference tag.
    if (object == nullptr) {
        writeWord(0);
        return;
    }
    writeNewObjectTag(object->runtimeClass());
    // serialize() serves both directions and so is not const; in a storing archive the io() calls
    // only read the fields they are given.
    const_cast<CObject*>(object)->serialize(*this);
}

// Overwrites the buffer, so it may be called only when every buffered byte has been taken. Returns
// 0 at the end of the source.
std::size_t Archive::fill()
{
    m_pos = 0;
    m_end = m_source->read(m_buffer.data(), kBufferSize);
    return m_end;
}

void Archive::takeSlow(void* data, std::size_t size)
{
    char* p = static_cast<char*>(data);
    // Checked before the first copy, so a value that does not fit consumes nothing. The loop still
    // tests fill(), since a file can turn out shorter than the size it had when opened.
    if (remaining() < size)
        throw ArchiveError(ArchiveCause::EndOfFile);
    while (size > 0) {
        if (m_pos == m_end && fill() == 0)
            throw ArchiveError(ArchiveCause::EndOfFile);
        const std::size_t n = std::min(size, m_end - m_pos);
        std::memcpy(p, m_buffer.data() + m_pos, n);
        m_pos += n;
        p += n;
        size -= n;
    }
}

std::uint64_t Archive::remaining() const
{
    return (m_end - m_pos) + m_source->remaining();
}

std::string Archive::readChars(std::uint64_t length)
{
    // Checked before allocating: a length beyond the file is the end of the file.
    if (length > remaining())
        throw ArchiveError(ArchiveCause::EndOfFile);
    std::string s(static_cast<std::size_t>(length), '\0');
    take(s.data(), static_cast<std::size_t>(length));
    return s;
}

// Undoes writeString() and also accepts wide text, which writeString() does not produce. The bytes
// FF FE FF 03 announce three UTF-16 units, so six bytes follow. The 0xFFFF test after the wide
// branch serves both kinds of text.
std::string Archive::readString()
{
    bool wide = false;
    std::uint32_t length = readByte();
    if (length == 0xFF) {
        length = readWord();
        if (length == 0xFFFE) {
            // Wide-text marker: a second length prefix follows, counting UTF-16 units.
            wide = true;
            length = readByte();
            if (length == 0xFF)
                length = readWord();
        }
        if (length == 0xFFFF)
            length = readUInt();
    }
    if (!wide)
        return readChars(length);
    // A count of 2^31 units or more is more than 4 GiB of bytes: counted in 64 bits.
    const std::string bytes = readChars(std::uint64_t{length} * 2);
    std::u16string units(length, u'\0');
    // Each unit is stored low byte first; the casts to unsigned char keep bytes from 0x80 up from
    // being sign-extended into the other half.
    for (std::uint32_t i = 0; i < length; ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return utf16ToCp1252(units);
}

std::uint32_t Archive::readCount()
{
    const std::uint16_t w = readWord();
    return w == 0xFFFF ? readUInt() : w;
}

std::uint32_t Archive::readArrayCount()
{
    const std::uint32_t n = readCount();
    // Every element takes at least a two-byte tag: a count the rest of the file cannot
    // hold fails here, before anything is allocated for it.
    if (static_cast<std::uint64_t>(n) * 2 > remaining())
        throw ArchiveError(ArchiveCause::EndOfFile);
    return n;
}

// A class gets a run of its own, while an object extends the last run if that holds objects of the
// same class. A class at index 1 followed by three of its objects gives two runs, starting at 1
// and 2.
void Archive::addEntry(const ClassInfo* cls, bool isClass)
{
    if (m_highest >= kMaxTableEntries)
        throw ArchiveError(ArchiveCause::BadFormat);
    ++m_highest;
    if (isClass || m_runs.empty() || m_runs.back().isClass || m_runs.back().cls != cls)
        m_runs.push_back({m_highest, cls, isClass});
}

// The index must lie in 1 to m_highest; for 0 there would be no run to step back to. With runs
// starting at 1, 2 and 5, index 4 finds the run at 5 and steps back to the one at 2.
const Archive::Run& Archive::runOf(std::uint32_t index) const
{
    // Runs start at increasing indices and cover 1 to m_highest without gaps.
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                        [](std::uint32_t i, const Run& r) { return i < r.first; });
    return *(after - 1);
}

const ClassInfo* Archive::readNewObjectTag(const ClassInfo* expected)
{
    const std::uint16_t w = readWord();
    // Widens a short tag to the four-byte layout by moving bit 15 to bit 31: 0x8001 becomes
    // 0x80000001. From here on bit 31 tells a class tag from an object reference, whichever form
    // was read.
    const std::uint32_t tag =
        w == 0x7FFF ? readUInt() : ((static_cast<std::uint32_t>(w & 0x8000) << 16) | (w & 0x7FFF));
    const std::uint32_t highest = m_highest;

    // Without the class bit, the one tag that succeeds is 0, for null. The other branches merely
    // choose which error is reported.
    if ((tag & 0x80000000u) == 0) {
        if (tag > highest)
            throw ArchiveError(ArchiveCause::BadFormat);
        if (tag == 0)
            return nullptr;
        const Run& entry = runOf(tag);
        if (entry.isClass) // a class where an object belongs
            throw ArchiveError(ArchiveCause::BadFormat);
        if (expected != nullptr && entry.cls != expected)
            throw ArchiveError(ArchiveCause::UnexpectedObject);
        // Every object already read has its one owner; a second owner would share it.
        throw ArchiveError(ArchiveCause::BadFormat);
    }

    const ClassInfo* cls = nullptr;
    // Tests the word, not the widened tag: a four-byte tag for class index 0x7FFF has the same
    // widened value as the new-class mark.
    if (w == 0xFFFF) {
        const std::uint16_t schema = readWord();
        const std::uint16_t length = readWord();
        // At most 63 characters fit this limit, so the name stays within the array. It gets no
        // terminator; the length goes along in the string_view.
        if (length >= 64 || length > remaining())
            throw ArchiveError(ArchiveCause::UnexpectedObject);
        char name[64];
        take(name, length);
        cls = findClass(std::string_view(name, length));
        if (cls == nullptr)
            throw ArchiveError(ArchiveCause::UnexpectedObject);
        if (schema != cls->schema)
            throw ArchiveError(ArchiveCause::IncorrectSchema);
        addEntry(cls, true);
    } else {
        const std::uint32_t classIndex = tag & 0x7FFFFFFFu;
        // This range check has to come before runOf(), which does not check its index.
        if (classIndex == 0 || classIndex > highest)
            throw ArchiveError(ArchiveCause::BadFormat);
        const Run& entry = runOf(classIndex);
        if (!entry.isClass) // an object where a class belongs
            throw ArchiveError(ArchiveCause::BadFormat);
        cls = entry.cls;
    }
    if (expected != nullptr && cls != expected)
        throw ArchiveError(ArchiveCause::UnexpectedObject);
    // The object is numbered before its body is read, as the writer does, so objects nested in the
    // body get the later indices.
    addEntry(cls, false);
    return cls;
}

std::unique_ptr<CObject> Archive::readObject(const ClassInfo* expected)
{
    const ClassInfo* cls = readNewObjectTag(expected);
    if (cls == nullptr)
        return nullptr;
    // The new object is owned before its body is read, so an exception from serialize() frees it
    // along with whatever it already holds.
    std::unique_ptr<CObject> object = cls->create();
    object->serialize(*this);
    return object;
}

void Archive::io(std::string& s)
{
    if (isStoring())
        writeString(s);
    else
        s = readString();
}

} // namespace glimra::model
