#pragma once

#include "CDisplay.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace glimra::model {

//! The ready-made displays read from presets.dat.
class CPresets final : public CObject
{
public:
    static const ClassInfo kClass;

    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    std::vector<std::unique_ptr<CDisplay>> displays;
};

//! The message shown before the program ends because presets.dat could not be read.
extern const char* const kPresetsMessage;

//! The name of the presets file in the installation folder.
inline constexpr const char* kPresetsFileName = "presets.dat";

//! Fills presets from the presets.dat of folder. Returns the index of the last preset, or
//! -1 on failure (an empty file included); on failure error holds the file layer's or the
//! archive's message when there is one, to be shown before kPresetsMessage.
int LoadPresets(CPresets& presets, const std::filesystem::path& folder, std::string& error);

//! A deep copy of preset index (nodes re-added one by one); nullptr when there is no such
//! preset. Constrain is not copied.
std::unique_ptr<CDisplay> DisplayFromPreset(const CPresets& presets, int index);

} // namespace glimra::model
