#pragma once

#include "CEnvelope.h"
#include "CPattern.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace glimra::model {

//! The fixed order of a pattern program's envelopes.
enum EnvelopeIndex : int
{
    kFlicker = 0,
    kRed = 1,
    kGreen = 2,
    kBlue = 3,
    kContrast = 4,
    kEnvelopeCount = 5,
};

//! What the user calls a pattern: a cell pattern with its own timing, colour and contrast.
//! Plain data: its flicker timer and current values belong to the playback engine.
class CProgram : public CObject
{
public:
    static const ClassInfo kClass;

    CProgram();
    CProgram(std::string name, std::int32_t duration);
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    //! Only the value 1 mutes.
    bool isMuted() const { return mute == 1; }
    CEnvelope& envelope(int index) { return envelopes[static_cast<std::size_t>(index)]; }
    const CEnvelope& envelope(int index) const { return envelopes[static_cast<std::size_t>(index)]; }

    std::string name = kUnnamed;
    std::int32_t duration = kDefaultDuration;
    std::unique_ptr<CPattern> pattern; // null only in a damaged file
    std::int32_t reverse = 0;          // nonzero: starts in the on phase
    std::int32_t mute = 0;             // exactly 1: the pattern does not run
    std::array<CEnvelope, kEnvelopeCount> envelopes;
};

} // namespace glimra::model
