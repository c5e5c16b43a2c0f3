/*
 * Builds pattern programs whose envelopes start with the program's duration, and moves their
 * fields to or from an archive in one order.
 */
#include "CProgram.h"

#include "Archive.h"

namespace glimra::model {

const ClassInfo CProgram::kClass{"CProgram", 1, [] { return std::unique_ptr<CObject>(new CProgram); }};

CProgram::CProgram() : CProgram(kUnnamed, kDefaultDuration) {}

CProgram::CProgram(std::string programName, std::int32_t programDuration)
    : name(std::move(programName)), duration(programDuration)
{
    for (auto& e : envelopes)
        e.setDuration(programDuration);
}

void CProgram::serialize(Archive& ar)
{
    ar.io(name);
    ar.io(duration);
    if (ar.isStoring())
        ar.writeObject(pattern.get());
    else
        pattern = ar.readOwned<CPattern>();
    ar.io(reverse);
    ar.io(mute);
    // No count is stored, so kEnvelopeCount and the index order are part of the file layout.
    for (auto& e : envelopes)
        e.serialize(ar);
}

} // namespace glimra::model
