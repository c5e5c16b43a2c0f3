#pragma once

#include "CObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glimra::model {

//! One grid position.
class CCell : public CObject
{
public:
    static const ClassInfo kClass;

    CCell() = default;
    CCell(std::int32_t c, std::int32_t r) : column(c), row(r) {}
    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    std::int32_t column = 0; // 0 is the leftmost column
    std::int32_t row = 0;    // 0 is the top row
};

//! The cells one pattern program switches together.
class CPattern : public CObject
{
public:
    static const ClassInfo kClass;

    CPattern() = default;
    explicit CPattern(std::string patternName) : name(std::move(patternName)) {}
    const ClassInfo& runtimeClass() const override { return kClass; }
    void serialize(Archive& ar) override;

    void addCell(std::int32_t column, std::int32_t row) { cells.emplace_back(column, row); }

    std::string name = kUnnamed;
    std::vector<CCell> cells;
    std::array<std::int32_t, 4> bounds{}; // left column, top row, right column, bottom row
    std::int32_t border = 0;              // nonzero: outlines drawn in grey
};

} // namespace glimra::model
