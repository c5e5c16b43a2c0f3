/*
 * Lets the user pick a redraw interval in milliseconds through a slider whose positions run the
 * other way: further right means a shorter interval. positionFor() turns the setting into a
 * position when the dialog is built, and macroMin() turns the slider's current position back
 * through macroMinFor().
 */
#include "dialogs/OptionsDialog.h"

#include "widgets/HelpWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace glimra::app {

// 30 gives position 0 and 5 gives position 5. Values between the steps do not survive the round
// trip: 12 gives 18 / 5 = 3, which macroMinFor() turns into 15. The long long constant keeps the
// subtraction from overflowing for extreme settings.
int OptionsDialog::positionFor(int macroMin)
{
    // Integer division in C++ rounds toward zero, as the setting's mapping needs.
    return static_cast<int>((30LL - macroMin) / 5);
}

int OptionsDialog::macroMinFor(int position)
{
    return 30 - 5 * position;
}

OptionsDialog::OptionsDialog(int macroMin, QWidget* parent)
    : QDialog(parent), m_slider(new QSlider(Qt::Horizontal))
{
    setWindowTitle(QStringLiteral("Options"));
    setProperty(HelpWindow::kTopicProperty, QStringLiteral("options"));

    auto* group = new QGroupBox(QStringLiteral("Performance"));
    auto* ends = new QHBoxLayout;
    ends->addWidget(new QLabel(QStringLiteral("Low")));
    ends->addStretch(1);
    ends->addWidget(new QLabel(QStringLiteral("High")));

    m_slider->setObjectName(QStringLiteral("slider1101"));
    m_slider->setTickPosition(QSlider::TicksAbove);
    m_slider->setTickInterval(1);
    m_slider->setPageStep(1);
    // The range has to be set before the value, since setValue() limits the value to the range in
    // force at that moment.
    m_slider->setRange(0, kPositions - 1);
    // A position outside the range (a value edited by hand) shows at the nearest end.
    m_slider->setValue(positionFor(macroMin));
    m_slider->setWhatsThis(QStringLiteral(
        "How often the display is redrawn while a program plays: every 30 ms at Low, every 5 ms at High."));

    auto* hint = new QLabel(QStringLiteral("Reduce this setting if you experience problems such as "
                                           "incompletely drawn displays or sound glitches."));
    hint->setWordWrap(true);

    // Widgets made above without a parent get one, and with it an owner, once their layout is
    // installed on the group or the dialog.
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(ends);
    groupLayout->addWidget(m_slider);
    groupLayout->addWidget(hint);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

// Reads the slider however the dialog ended, so after Cancel it still gives the moved position;
// the caller has to look at the result first.
int OptionsDialog::macroMin() const
{
    return macroMinFor(m_slider->value());
}

} // namespace glimra::app
