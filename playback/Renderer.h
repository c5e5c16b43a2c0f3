#pragma once

#include "PlaybackState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace glimra::model {
class CDisplay;
class CPattern;
} // namespace glimra::model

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
    //! The part of the surface that shows, in its pixels: a DisplayLayout keeps only the boxes
    //! that reach into it, so that a grid far larger than the window costs what its visible
    //! cells cost. Empty (the default) keeps every box.
    Rect visible{};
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
    //! The boxes, each as rectangle() draws it, in the colours last set. No box partly
    //! overlaps another of the same call (they are equal or apart), so their order does not
    //! matter and they may be drawn in one go; by default one rectangle() each.
    virtual void rectangles(std::span<const Rect> boxes)
    {
        for (const Rect& box : boxes)
            rectangle(box);
    }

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

//! Which part of a frame renderDisplay draws with a DisplayLayout.
enum class FrameDraw
{
    Whole,   // every pattern, as on a blank or unknown surface
    Changes, // only patterns whose colours differ from those the layout last drew them in:
             // the surface must still hold the frame the layout drew last
};

//! The boxes of every pattern's cells of one display at one placement, worked out once and
//! drawn frame after frame (a playing program changes colours and phases, hardly ever its
//! cells), and the colours each pattern was last drawn in. update() compares the display's
//! geometry and cells with those the boxes were made from and makes them again only when
//! something differs.
//!
//! Where no box partly overlaps another (a padding of 0 or more), each cell is kept only
//! with the last pattern that has it: that pattern's box covers the earlier ones whole, so
//! the pixels are those of drawing every pattern in order, and a pattern can be drawn again
//! alone. With a negative padding boxes overlap and every box is kept, in order.
//!
//! User interface thread (the thread that draws). Owns its lists; remembers the display by
//! address only to tell it from another one, never reads it outside update().
class DisplayLayout
{
public:
    //! Brings the boxes up to date with display and placement; allocates only when the cells
    //! or the geometry changed, and then forgets the colours drawn.
    void update(const model::CDisplay& display, const RenderPlacement& placement);
    //! The boxes of the pattern program at index in the display last updated for.
    std::span<const Rect> boxesOf(std::size_t index) const;
    //! Each pattern's boxes are apart from one another and from every other pattern's: a
    //! pattern may be drawn alone and in one Painter::rectangles call.
    bool boxesApart() const { return m_apart; }

    //! The colours pattern index was last drawn in; false when it has not been drawn since the
    //! boxes were made.
    bool drawnIn(std::size_t index, Rgb outline, Rgb fill) const;
    void setDrawn(std::size_t index, Rgb outline, Rgb fill);

private:
    struct Drawn
    {
        bool valid = false;
        Rgb outline;
        Rgb fill;
    };

    bool matches(const model::CDisplay& display, const Point& origin, const Rect& visible) const;

    const model::CDisplay* m_display = nullptr;
    Point m_origin;
    Rect m_visible;
    std::int32_t m_cellWidth = 0;
    std::int32_t m_cellHeight = 0;
    std::int32_t m_padding = 0;
    bool m_apart = true;
    std::vector<const model::CPattern*> m_patterns; // per program; null for none
    std::vector<Point> m_cells;                     // every pattern's cells, one after another
    std::vector<std::size_t> m_cellStart;           // per program, then the end
    std::vector<Rect> m_boxes;                      // every pattern's boxes, one after another
    std::vector<std::size_t> m_boxStart;            // per program, then the end
    std::vector<Drawn> m_drawn;                     // per program
};

//! As renderDisplay above, drawing each pattern's boxes from layout (brought up to date
//! first), in one Painter::rectangles call where layout allows it, and recording in layout
//! the colours drawn. With FrameDraw::Changes only patterns whose colours changed since the
//! layout's last frame are drawn, when the layout's boxes are apart and were not just made
//! again; otherwise every pattern is. The surface ends up with the same pixels as drawing
//! the whole frame with the plain renderDisplay.
//! User interface thread; allocates only when layout is made again.
void renderDisplay(const model::CDisplay* display, const PlaybackState& state,
                   const RenderPlacement& placement, DisplayLayout& layout, Painter& painter,
                   FrameDraw draw = FrameDraw::Whole);

} // namespace glimra::playback
