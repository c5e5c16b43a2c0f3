#pragma once

#include "CObject.h"
#include "FileAccess.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::model {

//! Why a read failed. The caller that reads a whole file turns it into a message.
enum class ArchiveCause
{
    EndOfFile,
    BadFormat,
    UnexpectedObject,
    IncorrectSchema,
};

//! A read failure of the object archive.
class ArchiveError : public std::runtime_error
{
public:
    explicit ArchiveError(ArchiveCause cause);
    ArchiveCause cause() const { return m_cause; }
    //! The user's message; path is the full path of the file that was read.
    std::string message(std::string_view path) const;

private:
    ArchiveCause m_cause;
};

//! A failure of the file layer (open, read, write, rename); what() is the whole message.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const std::string& message, int code = 0) : std::runtime_error(message), m_code(code)
    {}
    //! The message for an operating-system error number on a file.
    static FileError fromErrno(int err, const std::filesystem::path& path);
    //! The operating system's error number, 0 when there was none.
    int code() const { return m_code; }

private:
    int m_code;
};

//! Where a reading archive takes its bytes from.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    //! Reads up to size bytes; returns how many were read, 0 at the end.
    virtual std::size_t read(char* data, std::size_t size) = 0;
    //! Bytes not yet read.
    virtual std::uint64_t remaining() const = 0;
};

//! Where a writing archive puts its bytes. Throws FileError on failure.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
};

class MemorySource final : public ByteSource
{
public:
    //! Reads borrowed bytes, which must outlive the source.
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}
    explicit MemorySource(std::string&&) = delete;
    std::size_t read(char* data, std::size_t size) override;
    std::uint64_t remaining() const override { return m_bytes.size() - m_pos; }

private:
    std::string_view m_bytes;
    std::size_t m_pos = 0;
};

class MemorySink final : public ByteSink
{
public:
    void write(const char* data, std::size_t size) override { m_bytes.append(data, size); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

//! A file opened for reading by the one rule for reading (openRegularFile); throws FileError
//! when it cannot be opened.
class FileSource final : public ByteSource
{
public:
    explicit FileSource(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::size_t read(char* data, std::size_t size) override;
    std::uint64_t remaining() const override { return m_size - m_pos; }

private:
    std::unique_ptr<char[]> m_buffer; // m_file's, until it is closed
    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    std::uint64_t m_size = 0;
    std::uint64_t m_pos = 0;
};

//! A file written to take path's place (see ReplacingFile): until close() succeeds, path
//! keeps what it held. Throws FileError on any failure.
class FileSink final : public ByteSink
{
public:
    explicit FileSink(const std::filesystem::path& path);
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    void write(const char* data, std::size_t size) override;
    //! Flushes to the disk and puts the file in path's place; a failure here is a failure of
    //! the whole write.
    void close();

private:
    std::unique_ptr<ReplacingFile> m_file;
};

//! The object archive: a forward-only byte stream in one direction, with a 4 096-byte
//! buffer and the object table shared by classes and objects.
class Archive
{
public:
    static constexpr std::size_t kBufferSize = 4096;
    static constexpr std::uint32_t kMaxTableEntries = 0x3FFFFFFE;

    explicit Archive(ByteSink& sink);
    explicit Archive(ByteSource& source);
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isStoring() const { return m_sink != nullptr; }

    // Writing. Bytes stay in the buffer until it fills or flush() is called.
    void writeByte(std::uint8_t v) { put(&v, 1); }
    void writeWord(std::uint16_t v)
    {
        const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        put(b, 2);
    }
    void writeInt(std::int32_t v) { writeUInt(static_cast<std::uint32_t>(v)); }
    void writeUInt(std::uint32_t v)
    {
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        put(b, 4);
    }
    void writeString(std::string_view s);
    void writeCount(std::uint32_t n);
    //! Writes an object pointer: null, or a tag and then the object's body.
    void writeObject(const CObject* object);
    void flush();

    // Reading. Every read throws ArchiveError when the bytes run out or do not fit.
    std::uint8_t readByte()
    {
        unsigned char b[1];
        take(b, 1);
        return b[0];
    }
    std::uint16_t readWord()
    {
        unsigned char b[2];
        take(b, 2);
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::int32_t readInt() { return static_cast<std::int32_t>(readUInt()); }
    std::uint32_t readUInt()
    {
        unsigned char b[4];
        take(b, 4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    std::string readString();
    std::uint32_t readCount();
    //! Reads an owned object pointer; expected may be null. Null tags give nullptr.
    std::unique_ptr<CObject> readObject(const ClassInfo* expected);
    //! Bytes left to read, buffered or not.
    std::uint64_t remaining() const;

    //! One field in either direction.
    void io(std::int32_t& v)
    {
        if (isStoring())
            writeInt(v);
        else
            v = readInt();
    }
    void io(std::string& s);

    template <class T> std::unique_ptr<T> readOwned()
    {
        return std::unique_ptr<T>(static_cast<T*>(readObject(&T::kClass).release()));
    }

    //! An object array of owned elements of class T.
    template <class T> void ioArray(std::vector<std::unique_ptr<T>>& items)
    {
        if (isStoring()) {
            writeCount(static_cast<std::uint32_t>(items.size()));
            for (const auto& item : items)
                writeObject(item.get());
        } else {
            const std::uint32_t n = readArrayCount();
            items.clear();
            items.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                auto item = readOwned<T>();
                if (!item)
                    throw ArchiveError(ArchiveCause::UnexpectedObject);
                items.push_back(std::move(item));
            }
        }
    }

    //! An object array whose elements of class T are held by value (cells and nodes):
    //! the same bytes as ioArray, without an allocation per element.
    template <class T> void ioValueArray(std::vector<T>& items)
    {
        if (isStoring()) {
            writeCount(static_cast<std::uint32_t>(items.size()));
            for (auto& item : items) {
                writeNewObjectTag(item.runtimeClass());
                item.serialize(*this);
            }
        } else {
            const std::uint32_t n = readArrayCount();
            items.clear();
            items.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                if (readNewObjectTag(&T::kClass) == nullptr)
                    throw ArchiveError(ArchiveCause::UnexpectedObject);
                items.emplace_back().serialize(*this);
            }
        }
    }

private:
    // A run of consecutive table indices from first on: one class, or objects of one class.
    // Objects of a class mostly follow one another, so the table stays a handful of runs.
    struct Run
    {
        std::uint32_t first;
        const ClassInfo* cls;
        bool isClass;
    };

    void put(const void* data, std::size_t size)
    {
        if (kBufferSize - m_pos > size) {
            std::memcpy(m_buffer.data() + m_pos, data, size);
            m_pos += size;
        } else {
            putSlow(data, size);
        }
    }
    void take(void* data, std::size_t size)
    {
        if (m_end - m_pos >= size) {
            std::memcpy(data, m_buffer.data() + m_pos, size);
            m_pos += size;
        } else {
            takeSlow(data, size);
        }
    }
    void putSlow(const void* data, std::size_t size);
    void takeSlow(void* data, std::size_t size);
    const Run& runOf(std::uint32_t index) const;
    std::size_t fill();
    std::uint32_t readArrayCount();
    std::string readChars(std::uint64_t length);
    void writeNewObjectTag(const ClassInfo& cls);
    //! Reads an object tag that must start a new object (or be null); registers the
    //! object's index and returns its class, or nullptr for a null tag.
    const ClassInfo* readNewObjectTag(const ClassInfo* expected);
    void addEntry(const ClassInfo* cls, bool isClass);

    ByteSink* m_sink = nullptr;
    ByteSource* m_source = nullptr;
    std::array<char, kBufferSize> m_buffer{};
    std::size_t m_pos = 0; // next byte to read, or bytes buffered for writing
    std::size_t m_end = 0; // end of the valid bytes when reading

    // Reading: the object table as runs, and its highest index (0 stands for null). Writing:
    // the class indices and the next free index.
    std::vector<Run> m_runs;
    std::uint32_t m_highest = 0;
    std::vector<std::pair<const ClassInfo*, std::uint32_t>> m_writtenClasses;
    std::uint32_t m_nextIndex = 1;
};

} // namespace glimra::model
