#include "dialogs/FlickerTestDialog.h"

#include "editor/EditorPrompts.h"
#include "widgets/DialogUnits.h"

#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <algorithm>

namespace glimra::app {

namespace {

QColor colourOf(const playback::FlickerTest::Colour& c)
{
    // Envelope values beyond a colour's range (programs made from MIDI files) show at its ends.
    return QColor(std::clamp(c.red, 0, 255), std::clamp(c.green, 0, 255), std::clamp(c.blue, 0, 255));
}

} // namespace

//! The swatch: every paint flips the phase, whatever asked for it.
class FlickerTestDialog::Swatch final : public QWidget
{
public:
    Swatch(playback::FlickerTest& test, QWidget* parent) : QWidget(parent), m_test(test) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const playback::FlickerTest::Look look = m_test.paint();
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(colourOf(look.outline));
        painter.setBrush(colourOf(look.fill));
        // One pixel in from every side of the swatch, the outline inside that box.
        painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }

private:
    playback::FlickerTest& m_test;
};

FlickerTestDialog::FlickerTestDialog(playback::TimerService& timers, playback::FlickerTest::Values values,
                                     editor::EditorPrompts& prompts, QWidget* parent)
    : QDialog(parent), m_swatch(nullptr), m_prompts(prompts), m_test(timers, values, [this] {
          // On the timer thread: only ask for a repaint. The dialog stops the timer, waiting
          // for a flash in flight, before its swatch goes.
          QMetaObject::invokeMethod(
              m_swatch,
              [swatch = QPointer<QWidget>(m_swatch)] {
                  if (swatch)
                      swatch->update();
              },
              Qt::QueuedConnection);
      })
{
    setWindowTitle(QStringLiteral("Test"));
    m_swatch = new Swatch(m_test, this);
    const DialogUnits du(*this);
    setFixedSize(du.size(40, 34));
    m_swatch->setGeometry(du.x(10), du.y(8), du.x(18), du.y(18));
}

FlickerTestDialog::~FlickerTestDialog()
{
    m_test.close();
}

QWidget* FlickerTestDialog::swatch() const
{
    return m_swatch;
}

int FlickerTestDialog::exec()
{
    if (!m_test.start())
        m_prompts.inform({report::Cause::TestTimerProblem, {}});
    return QDialog::exec();
}

void FlickerTestDialog::done(int result)
{
    m_test.close();
    QDialog::done(result);
}

} // namespace glimra::app
