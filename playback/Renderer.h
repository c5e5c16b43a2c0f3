#pragma once

#include "PlaybackState.h"

#include <cstdint>

namespace glimra::model {
class CDisplay;
}

namespace glimra::playback {

//! A colour of 8 bits per component.
struct Rgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

//! The grey of every cell, fill and outline, while the program is stopped.
inline constexpr Rgb kStoppedGrey{128, 128, 128};

//! A box in view pixels; right and bottom are exclusive. Drawn as a filled rectangle whose
//! one-pixel outline runs along the inside of the box: the outline covers columns left and
//! right - 1 and rows top and bottom - 1, the fill everything between.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

//! The four colours a playing pattern draws with: fill and outline of its on and its off phase.
struct PatternColours
{
    Rgb onFill;
    Rgb offFill;
    Rgb onOutline;
    Rgb offOutline;

    friend bool operator==(const PatternColours&, const PatternColours&) = default;
};

//! The colours of a pattern from its current red, green, blue and contrast values (envelope
//! units, normally 0 to 255) and its border flag. Values outside 0 to 255 are reduced the way
//! 32-bit arithmetic and a byte-wide colour reduce them: every result keeps its low 8 bits.
//! On: (R, G, B). Off: (255 - K) x C / 255 for each component C. With a border, the outlines
//! are grey levels (R + G + B) / 3 (on) and half of that (off); without one they equal the fills.
//! Any thread; depends on nothing but its arguments.
PatternColours patternColours(std::int32_t red, std::int32_t green, std::int32_t blue, std::int32_t contrast,
                              std::int32_t border);

//! Where the view's drawing surface puts the top-left corner of cell (0, 0).
struct RenderPlacement
{
    bool maximized = false;       // the frame window holding the view is maximized
    std::int32_t screenWidth = 0; // full screen size in pixels; used only when maximized
    std::int32_t screenHeight = 0;
};

//! The origin of the grid: (1, 1), or the grid centred on the screen when the frame is
//! maximized (each half-difference truncated toward zero). Pixels of the view; any thread.
Point displayOrigin(const model::CDisplay& display, const RenderPlacement& placement);

//! What the renderer draws with. The renderer sets the colours once per pattern and then
//! draws the pattern's cells; implementations draw into a window, an image or a record.
class Painter
{
public:
    //! The outline and fill colour of the rectangles that follow.
    virtual void setColours(Rgb outline, Rgb fill) = 0;
    //! One filled rectangle with a one-pixel outline inside box (see Rect). A box with no
    //! width or no height is never passed.
    virtual void rectangle(const Rect& box) = 0;

protected:
    ~Painter() = default;
};

//! Draws every cell of every pattern of display, patterns in list order (a later pattern over
//! an earlier one where cells coincide): in the pattern's on or off colours while the display
//! plays or is paused, in kStoppedGrey otherwise. Cells of no pattern are not drawn; neither
//! is a pattern program without a cell pattern (only a damaged file has one). display may be
//! null: nothing is drawn. Whether the display plays and each pattern's current values and
//! phase flag come from state (the flicker engine that runs the display), borrowed.
//!
//! User interface thread. Reads each pattern's current values and phase flag once, while the
//! timer thread may be writing them; never waits for a flicker step and allocates nothing.
void renderDisplay(const model::CDisplay* display, const PlaybackState& state,
                   const RenderPlacement& placement, Painter& painter);

} // namespace glimra::playback
