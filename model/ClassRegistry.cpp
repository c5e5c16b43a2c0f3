/*
 * Maps class names to the ClassInfo whose factory makes a default object for the archive reader.
 * Document classes bring their own ClassInfo; each editor name gets one here, paired with an
 * EditorTwin that inherits the fields and serialize of its document class and changes only the
 * class it reports.
 */
#include "CDisplay.h"
#include "CEnvelope.h"
#include "CPattern.h"
#include "CPresets.h"
#include "CProgram.h"

#include <array>

namespace glimra::model {

namespace {

// The editor's classes are registered under their own names. No file holds them; an
// object of one of them carries the body of its document counterpart.
template <class Doc> class EditorTwin final : public Doc
{
public:
    explicit EditorTwin(const ClassInfo& info) : m_info(info) {}
    const ClassInfo& runtimeClass() const override { return m_info; }

private:
    // Held by reference, so the ClassInfo must outlive the object, as the constants below do by
    // living in static storage.
    const ClassInfo& m_info;
};

extern const ClassInfo kEdEnvNode, kEdEnvelope, kEdCell, kEdPattern, kEdProgram, kEdDisplay;

const ClassInfo kEdEnvNode{"CEdEnvNode", 1,
                           [] { return std::unique_ptr<CObject>(new EditorTwin<CEnvNode>(kEdEnvNode)); }};
const ClassInfo kEdEnvelope{"CEdEnvelope", 1,
                            [] { return std::unique_ptr<CObject>(new EditorTwin<CEnvelope>(kEdEnvelope)); }};
const ClassInfo kEdCell{"CEdCell", 1,
                        [] { return std::unique_ptr<CObject>(new EditorTwin<CCell>(kEdCell)); }};
const ClassInfo kEdPattern{"CEdPattern", 1,
                           [] { return std::unique_ptr<CObject>(new EditorTwin<CPattern>(kEdPattern)); }};
const ClassInfo kEdProgram{"CEdProgram", 1,
                           [] { return std::unique_ptr<CObject>(new EditorTwin<CProgram>(kEdProgram)); }};
const ClassInfo kEdDisplay{"CEdDisplay", 1,
                           [] { return std::unique_ptr<CObject>(new EditorTwin<CDisplay>(kEdDisplay)); }};

} // namespace

const ClassInfo* findClass(std::string_view name)
{
    // The size must equal the number of entries: std::array would fill a missing one with nullptr,
    // which the loop dereferences.
    static const std::array<const ClassInfo*, 13> classes = {
        &CEnvNode::kClass, &CEnvelope::kClass, &CCell::kClass, &CPattern::kClass, &CProgram::kClass,
        &CDisplay::kClass, &CPresets::kClass,  &kEdEnvNode,    &kEdEnvelope,      &kEdCell,
        &kEdPattern,       &kEdProgram,        &kEdDisplay};
    for (const ClassInfo* c : classes)
        if (c->name == name)
            return c;
    return nullptr;
}

} // namespace glimra::model
