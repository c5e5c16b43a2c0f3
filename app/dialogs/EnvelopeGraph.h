#pragma once

#include <QWidget>

namespace glimra::editor {
class EnvelopeEditor;
}

namespace glimra::app {

//! The envelope graph of the Edit Program dialog: the shown envelope's curve over the view's
//! time range (the other two colours in grey behind an RGB curve), light grey past the
//! program's end, the selection and the white time cursor. The left button clicks the cursor
//! into place or drags a selection. editor is borrowed. User interface thread.
class EnvelopeGraph final : public QWidget
{
    Q_OBJECT

public:
    explicit EnvelopeGraph(editor::EnvelopeEditor& editor, QWidget* parent = nullptr);

signals:
    //! The mouse read-out's new text: the time under the mouse, or "Time" outside the graph.
    void readout(const QString& text);
    //! A click or a drag was finished: the cursor, the selection or the buttons it enables
    //! may have changed.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    editor::EnvelopeEditor& m_editor;
};

} // namespace glimra::app
