#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace glimra::model {

//! The name and the running time (ms) of every object the program makes before it is told
//! otherwise: the class registry's default objects and the editor's new ones.
inline constexpr char kUnnamed[] = "Unnamed";
inline constexpr std::int32_t kDefaultDuration = 60000;

class Archive;
class CObject;

//! One archivable class: the name written in class records, its schema number and the
//! factory that makes a default object for the reader.
struct ClassInfo
{
    std::string_view name;
    std::uint16_t schema;
    std::unique_ptr<CObject> (*create)();
};

//! Base of every archivable class. The body operation writes or reads the fields in one
//! fixed order; the archive's direction decides which.
class CObject
{
public:
    virtual ~CObject() = default;
    virtual const ClassInfo& runtimeClass() const = 0;
    virtual void serialize(Archive& ar) = 0;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

//! The class registry: looks a class up by its exact name, letter case included.
//! Returns nullptr for an unknown name.
const ClassInfo* findClass(std::string_view name);

} // namespace glimra::model
