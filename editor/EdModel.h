#pragma once

#include "model/CDisplay.h"
#include "model/CProgram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glimra::editor {

//! One envelope breakpoint as the editor holds it.
struct CEdEnvNode
{
    std::int32_t time = 0;  // ms from the start of the program
    std::int32_t value = 0; // flicker: period in ms; colours and contrast: 0 to 255
    friend bool operator==(const CEdEnvNode&, const CEdEnvNode&) = default;
};

//! The editor's envelope. Its nodes only ever come in through setNode, so their times
//! always increase strictly: no two nodes share a time.
class CEdEnvelope
{
public:
    CEdEnvelope() = default;
    CEdEnvelope(std::string name, std::int32_t duration) : m_name(std::move(name)), m_duration(duration) {}

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    //! The last time (ms) at which the envelope is defined.
    std::int32_t duration() const { return m_duration; }
    void setDuration(std::int32_t duration) { m_duration = duration; }

    const std::vector<CEdEnvNode>& nodes() const { return m_nodes; }
    std::size_t nodeCount() const { return m_nodes.size(); }
    const CEdEnvNode& node(std::size_t i) const { return m_nodes[i]; }

    //! Sets a breakpoint: refused (false) for a time below 0 or above the duration;
    //! appended after the last node; otherwise it replaces the node at its time or goes
    //! before the first later node. A node at the last node's time replaces it.
    bool setNode(std::int32_t time, std::int32_t value);
    //! The value at time t (ms), by the same rule as the program's envelopes.
    std::int32_t valueAt(std::int32_t t) const;

    //! Removes every node whose time lies strictly between after and before.
    void removeNodesBetween(std::int32_t after, std::int32_t before);
    //! Removes every node later than time and returns the last one removed, if any.
    bool removeNodesAfter(std::int32_t time, CEdEnvNode* lastRemoved);
    //! Moves the last node to time, keeping its value; nothing without nodes. The caller
    //! keeps the order: time must not be before the node before it.
    void moveLastNodeTo(std::int32_t time);
    //! Gives the node at index i a new value.
    void setNodeValue(std::size_t i, std::int32_t value) { m_nodes[i].value = value; }

private:
    std::string m_name = model::kUnnamed;
    std::int32_t m_duration = model::kDefaultDuration;
    std::vector<CEdEnvNode> m_nodes;
};

//! One grid position of an editor pattern.
struct CEdCell
{
    std::int32_t column = 0; // 0 is the leftmost column
    std::int32_t row = 0;    // 0 is the top row
    friend bool operator==(const CEdCell&, const CEdCell&) = default;
};

//! The editor's cell pattern.
class CEdPattern
{
public:
    CEdPattern() = default;
    explicit CEdPattern(std::string name) : name(std::move(name)) {}

    //! Appends a cell and widens the bounds to take it in. Removing cells never narrows them.
    void addCell(std::int32_t column, std::int32_t row);
    void removeCell(std::size_t i) { cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(i)); }
    void removeAllCells() { cells.clear(); }

    std::string name = model::kUnnamed;
    std::vector<CEdCell> cells;           // in the order they were added
    std::array<std::int32_t, 4> bounds{}; // left column, top row, right column, bottom row
    std::int32_t border = 0;              // the "Border?" flag, 0 or 1
};

//! The envelopes of an editor pattern, in the program's fixed order.
inline constexpr int kEdFlicker = model::kFlicker;
inline constexpr int kEdRed = model::kRed;
inline constexpr int kEdGreen = model::kGreen;
inline constexpr int kEdBlue = model::kBlue;
inline constexpr int kEdContrast = model::kContrast;
inline constexpr int kEdEnvelopeCount = model::kEnvelopeCount;

//! The run-time values a pattern program had when the editor copied it (the flicker engine
//! keeps them), given unchanged to the pattern program built back from it: a muted pattern
//! shows them while the rebuilt program plays. The editor never reads or changes them.
struct CEdCarriedState
{
    std::uint32_t phaseLength = 0; // ms, the last delay given to the pattern's timer
    std::int32_t red = 0;          // colour and contrast values last sampled
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t contrast = 0;
    std::uint32_t startTime = 0; // clock ms
    std::uint32_t pauseTime = 0; // clock ms
    bool on = false;             // the phase last shown: true for the on colour
    friend bool operator==(const CEdCarriedState&, const CEdCarriedState&) = default;
};

//! One pattern as the editor sees it: its name, flags, cells and five envelopes, and the
//! run-time values it carries through the edit. A rebuilt pattern's timer, flicker period
//! and running state start afresh.
class CEdProgram
{
public:
    CEdProgram() = default;
    CEdProgram(std::string name, std::int32_t duration) : name(std::move(name)), duration(duration)
    {
        for (auto& e : envelopes)
            e.setDuration(duration);
    }

    CEdEnvelope& envelope(int index) { return envelopes[static_cast<std::size_t>(index)]; }
    const CEdEnvelope& envelope(int index) const { return envelopes[static_cast<std::size_t>(index)]; }

    std::string name = model::kUnnamed;
    std::int32_t duration =
        model::kDefaultDuration; // as created; the build-back takes the program's duration
    std::array<CEdEnvelope, kEdEnvelopeCount> envelopes;
    CEdPattern pattern;
    std::int32_t reverse = 0; // "Reverse", 0 or 1
    std::int32_t mute = 0;    // "Mute", 0 or 1
    CEdCarriedState carried;  // all 0 for a pattern the editor made
};

//! The program as the editor sees it: the program's header fields, with the defaults of a new
//! program, and its patterns. The duration stays within 30 000 to 3 600 000 ms; reserved1 is
//! copied in and never written back. It owns its patterns; each stays at one address while it
//! is in the list, so that a dialog may hold a reference to the current one.
class CEdDisplay : public model::DisplayHeader
{
public:
    std::size_t patternCount() const { return m_patterns.size(); }
    CEdProgram& pattern(std::size_t i) { return *m_patterns[i]; }
    const CEdProgram& pattern(std::size_t i) const { return *m_patterns[i]; }
    void appendPattern(std::unique_ptr<CEdProgram> p) { m_patterns.push_back(std::move(p)); }
    void removePattern(std::size_t i)
    {
        m_patterns.erase(m_patterns.begin() + static_cast<std::ptrdiff_t>(i));
    }
    //! The number of cells of all patterns together.
    std::size_t totalCells() const;

private:
    std::vector<std::unique_ptr<CEdProgram>> m_patterns;
};

} // namespace glimra::editor
