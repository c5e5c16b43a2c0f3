#include "dialogs/EnvelopeArea.h"

#include "editor/EditProgramState.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>

namespace glimra::app {

EnvelopeArea::EnvelopeArea(editor::EditProgramState& state, const DialogUnits& du, QPoint groupOrigin,
                           QWidget& group)
    : QWidget(&group), m_state(state), m_groupOrigin(groupOrigin)
{
    setGeometry(group.rect());
    m_reverse = new QCheckBox(QStringLiteral("Reverse"), this);
    place(*m_reverse, du, 29, 276, 43, 10);
    connect(m_reverse, &QCheckBox::clicked, this, [this] {
        m_state.toggleReverse();
        refresh();
        emit changed();
    });
}

void EnvelopeArea::place(QWidget& widget, const DialogUnits& du, int x, int y, int width, int height) const
{
    widget.setGeometry(du.rect(x, y, width, height).translated(-m_groupOrigin));
}

void EnvelopeArea::refresh()
{
    const bool has = m_state.hasCurrentPattern();
    m_reverse->setChecked(has && m_state.current().reverse != 0);
}

QWidget* EnvelopeArea::firstInTabOrder() const
{
    return m_reverse;
}

QWidget* EnvelopeArea::lastInTabOrder() const
{
    return m_reverse;
}

} // namespace glimra::app
