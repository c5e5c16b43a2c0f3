#pragma once

#include "EdModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimra::editor {

//! Nodes with absolute times (ms) taken out of an envelope: a clipboard or a snapshot.
using NodeList = std::vector<CEdEnvNode>;

//! The value range of an envelope kind. low and high are the smaller and the larger stored
//! value; lowest is the value that means "least": the longest period for flicker, 0 otherwise.
struct KindRange
{
    std::int32_t low = 0;
    std::int32_t high = 255;
    std::int32_t lowest = 0;
    bool flicker = false;
};

//! Flicker periods (50 to 1000 ms, least at 1000) or levels (0 to 255, least at 0).
KindRange kindRange(bool flicker);

//! The editor's one random generator, shared by every transform: a linear congruential
//! generator whose state starts at 1 when the program starts and is never seeded again, so
//! that the same transforms after a start give the same values.
class EditorRandom
{
public:
    //! The next number, 0 to 32 767.
    int next();
    //! The generator of this run of the program.
    static EditorRandom& shared();

private:
    std::uint32_t m_state = 1;
};

//! Fills clipboard from the range start..end of envelope: (start, value at start), the
//! nodes strictly inside, (end, value at end). Cutting removes the inner nodes, and a range
//! that starts at 0 or ends at the program's duration gives that end node the kind's lowest
//! value.
void takeSelection(CEdEnvelope& envelope, std::int32_t start, std::int32_t end, std::int32_t duration,
                   const KindRange& kind, bool cut, NodeList& clipboard);

//! Writes clipboard into envelope with its first node at cursor: the nodes strictly inside
//! the range it covers go, and each clipboard node that falls within 0..duration is set.
//! False, changing nothing, when the clipboard is empty ("Nothing to paste").
bool pasteNodes(CEdEnvelope& envelope, const NodeList& clipboard, std::int32_t cursor, std::int32_t duration);

//! The selection's range and where the transforms find it.
struct SelectionRange
{
    std::int32_t start = 0;    // S, ms
    std::int32_t end = 0;      // E, ms
    std::int32_t cursor = 0;   // the time cursor, which stands at S
    std::int32_t duration = 0; // the program's duration, ms
};

//! What a transform did.
enum class TransformOutcome
{
    Done,
    Unchanged,         //!< nothing to do (nudge times with too big a step or no inner node)
    GrainTooLarge,     //!< "Granularity too large for selection range"
    WalkGrainTooLarge, //!< "Grain size is larger than selected range"
};

// The transforms of the Edit selection dialog. Each works on envelope over the range, with
// clipboard (the kind's clipboard) as its working list.

TransformOutcome rampRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                           std::int32_t from, std::int32_t to, NodeList& clipboard);
TransformOutcome nudgeValues(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                             int step, NodeList& clipboard);
TransformOutcome nudgeTimes(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                            int step, NodeList& clipboard);
TransformOutcome invertRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                             NodeList& clipboard);
TransformOutcome reverseRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                              NodeList& clipboard);
TransformOutcome randomizeRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                int grainSeconds, EditorRandom& random, NodeList& clipboard);
TransformOutcome fractalizeRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                 int grainSeconds, EditorRandom& random, NodeList& clipboard);
TransformOutcome randomWalkRange(CEdEnvelope& envelope, const SelectionRange& range, const KindRange& kind,
                                 int grainSeconds, EditorRandom& random, NodeList& clipboard);

//! The next fractal level from level, drawing two random numbers for each of its seven bits.
std::int64_t nextFractalLevel(std::int64_t level, EditorRandom& random);

//! The graph's mappings between time, value and pixels, for a graph client area of width x
//! height pixels showing viewStart..viewEnd (ms).
struct GraphMapping
{
    int width = 0;
    int height = 0;
    std::int32_t viewStart = 0;
    std::int32_t viewEnd = 0;

    int timeToX(std::int32_t t) const;
    std::int32_t xToTime(int x) const;
    //! The pixel row of value v for the kind shown between top and bottom values, kept on
    //! the graph (a period of 50 ms or less, whose logarithm has no value, lies at the top).
    int valueToY(std::int32_t v, bool flicker, std::int32_t topValue, std::int32_t bottomValue) const;
};

//! The off colour of on colour (r, g, b) with contrast c: each component times (255 - c) / 255,
//! truncated, and no lower than 0.
struct Rgb
{
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
Rgb offColour(Rgb on, std::int32_t contrast);

//! The value field's text read as a stored value: a rate in Hz for flicker (0 is no value;
//! the period is 1000 / rate truncated, kept within 50 to 1000), a level otherwise (text that
//! is no number reads as 0; kept within 0 to 255). Empty text is no value.
std::optional<std::int32_t> readValueText(std::string_view text, bool flicker);
//! The value as the field shows it: "%.3f" of the rate for flicker, "%d" otherwise.
std::string valueText(std::int32_t value, bool flicker);

} // namespace glimra::editor
