#pragma once

#include "editor/PreviewLayout.h"

#include <QColor>
#include <QWidget>

class QPainter;
class QScrollBar;

namespace glimra::editor {
class EditProgramState;
}

namespace glimra::app {

//! The colours of the display preview: fixed ones for the background and the current
//! pattern, the system's for free cells and other patterns' cells.
struct PreviewColours
{
    QColor grey{128, 128, 128};
    QColor navy{0, 0, 128};
    QColor white{255, 255, 255};
    QColor windowBackground{255, 255, 255}; // free cells
    QColor buttonFace{240, 240, 240};       // other patterns' cells
    //! The system colours from palette: its base for the window background, its button colour.
    static PreviewColours from(const QPalette& palette);
};

//! Paints layout with one-pixel outlines in colours. The rectangles are whole pixels of
//! painter's logical coordinates, so that they stay sharp at any device pixel ratio.
void paintPreview(QPainter& painter, const editor::PreviewLayout& layout, const PreviewColours& colours);

//! The Edit Program dialog's preview of the display grid: which cells are the current
//! pattern's, another pattern's or free. A left-button release over a cell assigns or frees
//! it. The scroll bars are the dialog's widgets beside the preview; the preview sets their
//! ranges and moves by whole cells through them. state is borrowed. User interface thread.
class DisplayPreview final : public QWidget
{
    Q_OBJECT

public:
    DisplayPreview(editor::EditProgramState& state, QScrollBar& rows, QScrollBar& columns,
                   QWidget* parent = nullptr);

    //! Lays the preview out again from the state and repaints it; the scroll bars follow.
    void redraw();
    //! The last redraw.
    const editor::PreviewLayout& layout() const { return m_layout; }

signals:
    //! A release over the preview assigned or freed a cell.
    void cellsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void connectBar(QScrollBar& bar, bool horizontal);
    void showBar(QScrollBar& bar, const editor::PreviewScrollBar& state);

    editor::EditProgramState& m_state;
    QScrollBar& m_rows;
    QScrollBar& m_columns;
    editor::PreviewLayout m_layout;
    int m_horizontalPosition = 0; // first visible column
    int m_verticalPosition = 0;   // first visible row
    bool m_thumbReleased = false;
};

} // namespace glimra::app
