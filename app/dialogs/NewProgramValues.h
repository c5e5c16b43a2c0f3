#pragma once

#include <cstdint>
#include <string>

namespace glimra::model {
class CDisplay;
class CEnvelope;
} // namespace glimra::model

namespace glimra::app {

//! What the "New program" dialog asks of a new program made from the template.
struct NewProgramValues
{
    std::string name;            // UTF-8, as typed
    std::int32_t duration = 0;   // ms
    std::int32_t cellWidth = 0;  // pixels
    std::int32_t cellHeight = 0; // pixels
    std::int32_t columns = 0;    // grid width, cells
    std::int32_t rows = 0;       // grid height, cells

    //! The template's own values: its name, duration and geometry.
    static NewProgramValues of(const model::CDisplay& display);
};

//! The durations a program may have, in ms: 0:30 to 60:00.
inline constexpr std::int32_t kShortestProgram = 30000;
inline constexpr std::int32_t kLongestProgram = 3600000;
//! The name of a new program when the user gives it none.
inline constexpr const char* kNewProgramName = "New program";

//! Fits envelope to a program of duration ms. A longer envelope loses every node after the
//! duration and ends in a node at the duration holding the value of the last node it lost
//! (100 when it lost none); any other envelope has its last node moved to the duration.
void fitEnvelope(model::CEnvelope& envelope, std::int32_t duration);

//! Puts the template's corner cells at the corners of its grid: the first pattern's first two
//! cells top left and bottom right, the second pattern's first two top right and bottom left.
//! Cells that the template lacks are left out.
void moveCornerCells(model::CDisplay& display);

//! Applies values to a program made from the template, which has no changes yet. The name: an
//! empty one gives "New program", one that is "new program" in any case keeps the template's,
//! any other is taken. The duration, when it lies within 0:30 to 60:00 and differs: every
//! pattern runs for it and every envelope is fitted to it. The geometry, when any of it
//! differs: all four values are taken and the corner cells move to the new corners. Returns
//! whether the program now has changes of the user's (a name of their own, another duration
//! or another geometry).
bool applyNewProgramValues(model::CDisplay& display, const NewProgramValues& values);

} // namespace glimra::app
