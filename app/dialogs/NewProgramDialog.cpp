/*
 * Builds the dialog for a new program's values and holds what was last accepted apart from what is
 * being typed. The name lives only in its field until values() reads it, the duration is kept in
 * m_duration together with the text that stands for it, and the geometry goes into m_values. Typed
 * durations are checked when the field loses the focus or on accept(); the arrows go through
 * stepDuration() and stepGeometry(), which also reread the geometry fields. m_refusing is raised
 * while a refusal's message is up, so that the focus changes it causes start no second check.
 */
#include "dialogs/NewProgramDialog.h"

#include "editor/TimeText.h"
#include "widgets/AcceleratingUpDown.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogUnits.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace glimra::app {

namespace {

// Where each geometry field's arrows stop: cells of 8 to 64 pixels, grids of 4 to 64 cells.
// Typed values need only lie within 4 to 64.
constexpr int kArrowMinimum[NewProgramDialog::FieldCount] = {4, 4, 8, 8};
constexpr int kArrowMaximum = 64;

// Held down, the duration's arrows step by 1, then 5, 10 and 25 seconds.
const std::vector<AcceleratingUpDown::Acceleration> kDurationAcceleration = {
    {0, 1}, {3000, 5}, {5000, 10}, {9000, 25}};

// Takes 64 bits so that callers can pass a sum before narrowing it. The -1 that stands for
// unreadable text is outside the range as well.
bool inDurationRange(std::int64_t ms)
{
    return ms >= kShortestProgram && ms <= kLongestProgram;
}

QString durationString(std::int64_t ms)
{
    return QString::fromStdString(editor::formatMinutesSeconds(ms));
}

} // namespace

const char* const NewProgramDialog::kDurationMessage =
    "Please enter a duration in the format mm:ss\nin the range 00:30 to 60:00";

// The fields are filled with setText(), which emits no textEdited, so the initial duration does
// not count as typed and is not checked unless the user edits it.
NewProgramDialog::NewProgramDialog(const NewProgramValues& initial, MessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_boxes(boxes), m_values(initial), m_duration(initial.duration),
      m_acceptedDurationText(durationString(initial.duration))
{
    setWindowTitle(QStringLiteral("New program"));
    buildControls();

    m_name->setText(QString::fromStdString(initial.name));
    m_durationEdit->setText(m_acceptedDurationText);
    const int values[FieldCount] = {initial.columns, initial.rows, initial.cellWidth, initial.cellHeight};
    for (int f = 0; f < FieldCount; ++f) {
        m_geometry[f]->setText(QString::number(values[f]));
        // The arrows' position may differ from the text: an initial cell width of 5 is shown as 5
        // while its arrows stand at 8.
        m_arrowPositions[f] = std::clamp(values[f], kArrowMinimum[f], kArrowMaximum);
    }
    updateArea();
    m_name->setFocus();
    m_name->selectAll();
}

void NewProgramDialog::buildControls()
{
    const DialogUnits du(*this);
    QGridLayout* nameAndDuration = buildNameAndDuration(du);
    QGroupBox* sizeGroup = buildSizeGroup(du);
    const DialogButtons buttons = makeOkCancelButtons(*this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* whole = new QVBoxLayout(this);
    whole->setSpacing(du.y(8));
    whole->addLayout(nameAndDuration);
    whole->addWidget(sizeGroup);
    whole->addLayout(buttons.row);
    whole->setSizeConstraint(QLayout::SetFixedSize);

    // Both calls use the controls made above, the two buttons included, so they come last.
    setTabOrders();
    connectSignals();
}

QGridLayout* NewProgramDialog::buildNameAndDuration(const DialogUnits& du)
{
    // Name and duration, each under its label.
    m_name = new QLineEdit(this);
    m_name->setMinimumWidth(du.x(71));
    m_durationEdit = new QLineEdit(this);
    m_durationEdit->setAlignment(Qt::AlignCenter);
    m_durationEdit->setFixedWidth(du.x(30));
    m_durationUpDown = new AcceleratingUpDown(Qt::Vertical, this);
    m_durationUpDown->setAcceleration(kDurationAcceleration);
    auto* nameLabel = new QLabel(QStringLiteral("Name"), this);
    nameLabel->setBuddy(m_name);
    auto* durationLabel = new QLabel(QStringLiteral("Duration (mins:secs)"), this);
    durationLabel->setBuddy(m_durationEdit);
    auto* durationRow = new QHBoxLayout;
    durationRow->setSpacing(0);
    durationRow->addWidget(m_durationEdit);
    durationRow->addWidget(m_durationUpDown);
    durationRow->addStretch(1);
    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 1, 0);
    grid->addWidget(durationLabel, 0, 1);
    grid->addLayout(durationRow, 1, 1);
    grid->setColumnStretch(0, 1);
    return grid;
}

QGroupBox* NewProgramDialog::buildSizeGroup(const DialogUnits& du)
{
    // The geometry: grid size in the outer group, cell size in the inner one.
    auto* sizeGroup = new QGroupBox(QStringLiteral("Display size"), this);
    auto* gridRow = new QHBoxLayout;
    addGeometryFields(*gridRow, sizeGroup, du, GridWidth, "Width (cells)", GridHeight, "Height (cells)");

    auto* cellGroup = new QGroupBox(QStringLiteral("Cell size"), sizeGroup);
    auto* cellRow = new QHBoxLayout(cellGroup);
    addGeometryFields(*cellRow, cellGroup, du, CellWidth, "Width (pxls)", CellHeight, "Height (pxls)");

    m_area = new QLabel(sizeGroup);
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setMinimumWidth(du.x(126));
    auto* sizeLayout = new QVBoxLayout(sizeGroup);
    sizeLayout->setSpacing(du.y(6));
    sizeLayout->addLayout(gridRow);
    sizeLayout->addWidget(cellGroup);
    sizeLayout->addWidget(m_area);
    return sizeGroup;
}

void NewProgramDialog::addGeometryFields(QHBoxLayout& row, QWidget* parent, const DialogUnits& du,
                                         Field width, const char* widthLabel, Field height,
                                         const char* heightLabel)
{
    const auto makeField = [&](Field field) {
        auto* edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFixedWidth(du.x(22));
        auto* arrows = new AcceleratingUpDown(Qt::Vertical, parent);
        m_geometry[field] = edit;
        m_geometryUpDowns[field] = arrows;
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(edit);
        row->addWidget(arrows);
        return row;
    };
    const auto makeLabel = [&](const char* text, Field field) {
        auto* label = new QLabel(QString::fromLatin1(text), parent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(m_geometry[field]);
        return label;
    };
    // Both fields are made before the labels, because makeLabel() takes the label's buddy from
    // m_geometry, which makeField() fills.
    auto* widthField = makeField(width);
    auto* heightField = makeField(height);
    row.addWidget(makeLabel(widthLabel, width));
    row.addLayout(widthField);
    row.addStretch(1);
    row.addWidget(makeLabel(heightLabel, height));
    row.addLayout(heightField);
}

void NewProgramDialog::setTabOrders()
{
    // The controls' order, OK before Cancel.
    QWidget* order[] = {m_name, m_durationEdit, m_durationUpDown};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    QWidget* previous = m_durationUpDown;
    for (int f = 0; f < FieldCount; ++f) {
        setTabOrder(previous, m_geometry[f]);
        setTabOrder(m_geometry[f], m_geometryUpDowns[f]);
        previous = m_geometryUpDowns[f];
    }
    setTabOrder(previous, m_ok);
    setTabOrder(m_ok, m_cancel);
}

void NewProgramDialog::connectSignals()
{
    // textEdited reports the user's edits only. The setText() calls in checkDuration() and
    // stepDuration() therefore do not raise the flag again.
    connect(m_durationEdit, &QLineEdit::textEdited, this, [this] { m_durationTyped = true; });
    connect(m_durationUpDown, &AcceleratingUpDown::stepRequested, this, &NewProgramDialog::stepDuration);
    for (int f = 0; f < FieldCount; ++f) {
        const auto field = static_cast<Field>(f);
        connect(m_geometryUpDowns[f], &AcceleratingUpDown::stepRequested, this,
                [this, field](int step) { stepGeometry(field, step); });
        // Typing shows the area at once when all four values are good; bad ones wait for
        // the next read of the fields to be reported.
        connect(m_geometry[f], &QLineEdit::textEdited, this, [this] {
            // The fields are read into a copy, so m_values changes only when all four are good.
            // With 40, 30, 8 and an empty cell height the loop returns early, and both m_values
            // and the shown area stay as they were.
            NewProgramValues v = m_values;
            int* targets[FieldCount] = {&v.columns, &v.rows, &v.cellWidth, &v.cellHeight};
            for (int g = 0; g < FieldCount; ++g) {
                bool ok = false;
                *targets[g] = m_geometry[g]->text().trimmed().toInt(&ok);
                if (!ok || *targets[g] < kMinGeometry || *targets[g] > kMaxGeometry)
                    return;
            }
            m_values = v;
            updateArea();
        });
    }
    // These two fields are watched for losing the focus; the geometry fields are not, and are read
    // on accept() or an arrow step.
    m_name->installEventFilter(this);
    m_durationEdit->installEventFilter(this);
}

// Only observes: the event always goes on to the base class, so the fields still handle their own
// loss of focus. The test against m_cancel relies on focusWidget() already naming the control that
// receives the focus when FocusOut arrives.
bool NewProgramDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_refusing) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window taking the focus (a message box, another program) or a menu is no
        // leaving of the field; neither is going to Cancel, which drops what was typed.
        const bool leaves = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                            QApplication::focusWidget() != m_cancel;
        if (leaves && watched == m_name && m_name->text().isEmpty())
            m_name->setText(QString::fromLatin1(kNewProgramName));
        if (leaves && watched == m_durationEdit)
            checkDuration();
    }
    return QDialog::eventFilter(watched, event);
}

// Runs both when the field is left and from accept(). Text that was not edited since it was last
// taken passes without being parsed, so an initial duration outside the range is not refused here.
bool NewProgramDialog::checkDuration()
{
    if (!m_durationTyped)
        return true;
    // Unreadable text becomes -1 and fails the range test, so it gets the same message as a
    // duration that is too short or too long.
    const std::int64_t ms = editor::parseMinutesSeconds(m_durationEdit->text().toStdString()).value_or(-1);
    if (!inDurationRange(ms)) {
        // The message box takes the focus while it is open. Without the flag, the events this
        // causes could run the check again from eventFilter() and open another box.
        m_refusing = true;
        m_boxes.information(this, QString::fromLatin1(kDurationMessage));
        m_refusing = false;
        m_durationEdit->setText(m_acceptedDurationText);
        // The field holds accepted text again, so the flag is cleared and a second press of OK
        // passes with the previous duration.
        m_durationTyped = false;
        m_durationEdit->setFocus(Qt::OtherFocusReason);
        m_durationEdit->selectAll();
        return false;
    }
    m_duration = static_cast<std::int32_t>(ms);
    // The text is kept as the user wrote it, not reformatted; a later refusal puts back exactly
    // this.
    m_acceptedDurationText = m_durationEdit->text();
    m_durationTyped = false;
    return true;
}

bool NewProgramDialog::readGeometry()
{
    // The targets stand in the order of Field, so f picks both the text to read and the value it
    // fills. Reordering one means reordering the other.
    std::int32_t* targets[FieldCount] = {&m_values.columns, &m_values.rows, &m_values.cellWidth,
                                         &m_values.cellHeight};
    for (int f = 0; f < FieldCount; ++f) {
        // toInt() reports failure through ok, also for an empty field. Empty text is thus asked
        // for an integer, while 70 reads well and is refused for its range.
        bool ok = false;
        const int value = m_geometry[f]->text().trimmed().toInt(&ok);
        QString refusal;
        if (!ok)
            refusal = QStringLiteral("Please enter an integer.");
        else if (value < kMinGeometry || value > kMaxGeometry)
            refusal = QStringLiteral("Please enter an integer between %1 and %2.")
                          .arg(kMinGeometry)
                          .arg(kMaxGeometry);
        if (!refusal.isEmpty()) {
            m_refusing = true;
            m_boxes.information(this, refusal);
            m_refusing = false;
            m_geometry[f]->setFocus(Qt::OtherFocusReason);
            m_geometry[f]->selectAll();
            return false;
        }
        *targets[f] = value;
    }
    return true;
}

// Works from m_values, not from the fields, so the values have to be stored first. The products
// are taken in 64 bits: 40 columns of 8 pixels give a width of 320.
void NewProgramDialog::updateArea()
{
    m_area->setText(QStringLiteral("Display area: %1(w) x %2(h) pixels")
                        .arg(std::int64_t{m_values.columns} * m_values.cellWidth)
                        .arg(std::int64_t{m_values.rows} * m_values.cellHeight));
}

void NewProgramDialog::stepDuration(int seconds)
{
    // Arrows pressed right after typing step from what was typed, when it is a duration.
    if (m_durationTyped) {
        const std::int64_t typed =
            editor::parseMinutesSeconds(m_durationEdit->text().toStdString()).value_or(-1);
        // Typed text that is no valid duration is dropped here without a message, and the step
        // starts from the last accepted duration.
        if (inDurationRange(typed)) {
            m_duration = static_cast<std::int32_t>(typed);
            m_acceptedDurationText = durationString(typed);
        }
        m_durationTyped = false;
    }
    // A step that would leave the range is ignored, not cut to the limit. From 3595000 ms a step
    // of 10 seconds gives 3605000, above 3600000, so the duration stays; a step of 5 reaches the
    // limit exactly.
    const std::int64_t stepped = std::int64_t{m_duration} + std::int64_t{seconds} * 1000;
    if (inDurationRange(stepped)) {
        m_duration = static_cast<std::int32_t>(stepped);
        m_acceptedDurationText = durationString(stepped);
    }
    m_durationEdit->setText(m_acceptedDurationText);
    // The geometry is reread on a duration step too, so a bad geometry field can bring up its
    // message here.
    if (readGeometry())
        updateArea();
}

void NewProgramDialog::stepGeometry(Field field, int step)
{
    // Steps start from the text when it is an integer, otherwise from where the arrows last stood,
    // so an arrow press also repairs unreadable text.
    bool ok = false;
    const int typed = m_geometry[field]->text().trimmed().toInt(&ok);
    const int from = ok ? typed : m_arrowPositions[field];
    // The sum is made in 64 bits because any int may have been typed. Take a cell width typed as
    // 5: a step of 1 gives 6, raised to the arrows' minimum of 8. A step of -1 gives 4, also
    // raised to 8, but that would move up on a downward step, so the test below keeps 5.
    int to = static_cast<int>(
        std::clamp<std::int64_t>(std::int64_t{from} + step, kArrowMinimum[field], kArrowMaximum));
    // A value typed beyond the arrows' range comes back into it, never moving against them.
    if ((step < 0 && to > from) || (step > 0 && to < from))
        to = from;
    // Clamped once more, since to can be a typed value outside the arrows' range: in the case of 5
    // kept above, the text stays 5 and the position becomes 8.
    m_arrowPositions[field] = std::clamp(to, kArrowMinimum[field], kArrowMaximum);
    m_geometry[field]->setText(QString::number(to));
    if (readGeometry())
        updateArea();
}

void NewProgramDialog::accept()
{
    // The || stops at the first refusal, so one call shows at most one message.
    if (!checkDuration() || !readGeometry())
        return;
    QDialog::accept();
}

// While the dialog runs only the geometry in m_values is updated, so the name and duration in it
// are still the initial ones and are replaced here. The name can be empty, as Enter may accept the
// dialog without the name field losing the focus; applyNewProgramValues() handles that.
NewProgramValues NewProgramDialog::values() const
{
    NewProgramValues values = m_values;
    values.name = m_name->text().toStdString();
    values.duration = m_duration;
    return values;
}

} // namespace glimra::app
