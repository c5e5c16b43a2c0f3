/*
 * Lets the user edit a program's binaural, Ogg and MIDI settings without keeping a second copy of
 * them in the window. A click on a check box goes to the borrowed SoundSettingsState, and
 * refresh() then copies ticks, enabled controls and list entries back from it. The two file fields
 * stay outside that loop: the constructor fills them, and typing or browse() passes the new name
 * to the state. OK asks the state for the finished settings, which runSoundDialog() returns to its
 * caller.
 */
#include "dialogs/SoundDialog.h"

#include "dialogs/Dialogs.h"
#include "editor/SoundSettingsState.h"
#include "model/Cp1252.h"
#include "model/FileNames.h"
#include "widgets/DialogButtons.h"
#include "widgets/DialogUnits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <functional>

namespace glimra::app {

namespace {

// The position is the entry that chooseNote() receives and noteEntry() gives back, so entry 3 is
// "Eb"; reordering the names would make the same entry show another note.
const char* const kNotes[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

QString chooseMediaFile(QWidget* parent, const QString& filter, const QString& suffix)
{
    QFileDialog dialog(parent);
    Dialogs::startInLastFolder(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return Dialogs::chosenFile(dialog);
}

QLabel* labelFor(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

// An entry outside the list shows as no selection: with the five octaves, 5 and -1 both leave the
// list blank. Signals are blocked so that showing the state does not look like a change to a
// listener.
void select(QComboBox& list, int entry)
{
    const QSignalBlocker quiet(&list);
    list.setCurrentIndex(entry >= 0 && entry < list.count() ? entry : -1);
}

} // namespace

QString mediaFileText(const std::string& stored)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. A name ending in the single byte E9 is then no valid UTF-8 and is read as
    // Windows-1252, where that byte is "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder's call operator yields a lazy result, and the conversion to QString does the
    // work; with auto here, hasError() would be asked before anything was decoded.
    QString decoded = utf8(QByteArrayView(stored.data(), static_cast<qsizetype>(stored.size())));
    if (!utf8.hasError())
        return decoded;
    return QString::fromStdString(model::cp1252ToUtf8(stored));
}

std::string mediaFileBytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// The order matters: the control pointers are null until buildControls() has run, and both
// connectSignals() and refresh() use them.
SoundDialog::SoundDialog(editor::SoundSettingsState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_chooseFile(chooseMediaFile)
{
    setWindowTitle(QStringLiteral("Sound"));
    buildControls();
    connectSignals();
    refresh();
    m_oggFile->setText(mediaFileText(m_state.oggFile()));
    m_midiFile->setText(mediaFileText(m_state.midiFile()));
}

void SoundDialog::buildControls()
{
    const DialogUnits du(*this);

    auto* wave = new QGroupBox(QStringLiteral("Wave output"), this);
    m_binaural = new QCheckBox(QStringLiteral("Binaural beat"), wave);
    m_pattern = new QComboBox(wave);
    for (const std::string& name : m_state.patternNames())
        m_pattern->addItem(QString::fromStdString(model::cp1252ToUtf8(name)));
    m_pattern->setMinimumWidth(du.x(90));
    m_octave = new QComboBox(wave);
    // chooseOctave() gets the list position, not the octave: "-2" is entry 0 and "0" is entry 2.
    for (const char* octave : {"-2", "-1", "0", "1", "2"})
        m_octave->addItem(QString::fromLatin1(octave));
    m_note = new QComboBox(wave);
    for (const char* note : kNotes)
        m_note->addItem(QString::fromLatin1(note));
    m_ogg = new QCheckBox(QStringLiteral("Ogg Vorbis"), wave);
    m_oggFile = new QLineEdit(wave);
    m_oggBrowse = new QPushButton(QStringLiteral("Browse..."), wave);
    // A push button in a QDialog is auto-default unless told otherwise, and could then become the
    // one that Enter presses instead of OK.
    m_oggBrowse->setAutoDefault(false);

    auto* waveGrid = new QGridLayout(wave);
    waveGrid->setContentsMargins(du.x(7), du.y(4), du.x(7), du.y(6));
    waveGrid->setVerticalSpacing(du.y(3));
    waveGrid->addWidget(m_binaural, 0, 0, 1, 2);
    QLabel* followLabel = labelFor("Follow pattern:", m_pattern, wave);
    waveGrid->addWidget(followLabel, 1, 0);
    auto* beatRow = new QHBoxLayout;
    beatRow->addWidget(m_pattern);
    beatRow->addSpacing(du.x(8));
    beatRow->addWidget(labelFor("Root Octave", m_octave, wave));
    beatRow->addWidget(m_octave);
    beatRow->addSpacing(du.x(8));
    beatRow->addWidget(labelFor("Root Note", m_note, wave));
    beatRow->addWidget(m_note);
    beatRow->addStretch(1);
    waveGrid->addLayout(beatRow, 1, 1, 1, 2);
    waveGrid->addWidget(m_ogg, 2, 0, 1, 2);
    waveGrid->addWidget(labelFor("Ogg file:", m_oggFile, wave), 3, 0);
    waveGrid->addWidget(m_oggFile, 3, 1);
    waveGrid->addWidget(m_oggBrowse, 3, 2);
    waveGrid->setColumnStretch(1, 1);

    auto* midi = new QGroupBox(QStringLiteral("MIDI output"), this);
    m_midi = new QCheckBox(QStringLiteral("Enable"), midi);
    m_midiFile = new QLineEdit(midi);
    m_midiBrowse = new QPushButton(QStringLiteral("Browse..."), midi);
    m_midiBrowse->setAutoDefault(false);
    auto* midiGrid = new QGridLayout(midi);
    midiGrid->setContentsMargins(du.x(7), du.y(4), du.x(7), du.y(6));
    midiGrid->setVerticalSpacing(du.y(3));
    midiGrid->addWidget(m_midi, 0, 0, 1, 2);
    midiGrid->addWidget(labelFor("Midi file:", m_midiFile, midi), 1, 0);
    midiGrid->addWidget(m_midiFile, 1, 1);
    midiGrid->addWidget(m_midiBrowse, 1, 2);
    midiGrid->setColumnStretch(1, 1);
    // The fields of both groups line up after the longest label.
    const int labelWidth = followLabel->sizeHint().width();
    waveGrid->setColumnMinimumWidth(0, labelWidth);
    midiGrid->setColumnMinimumWidth(0, labelWidth);

    const DialogButtons buttons = makeOkCancelButtons(*this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;

    auto* whole = new QVBoxLayout(this);
    whole->setSpacing(du.y(4));
    whole->addWidget(wave);
    whole->addWidget(midi);
    whole->addStretch(1);
    whole->addLayout(buttons.row);
    // The size the dialog was designed at, or what its controls need in a wider font.
    resize(du.size(316, 154).expandedTo(whole->totalSizeHint()));

    QWidget* order[] = {m_binaural,  m_pattern, m_octave,   m_note,       m_ogg, m_oggFile,
                        m_oggBrowse, m_midi,    m_midiFile, m_midiBrowse, m_ok,  m_cancel};
    // setTabOrder() links one pair at a time, and the pairs must run from first to last for the
    // chain to hold; the 12 controls give 11 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The signals chosen here come from user actions: clicked, activated and textEdited stay silent
// when code calls setChecked(), setCurrentIndex() or setText(). With toggled or textChanged,
// refresh() and browse() would feed their own updates back into the state.
void SoundDialog::connectSignals()
{
    // std::invoke and not (m_state.*operation)(): GCC 12 with -fsanitize=vptr evaluates the
    // object of a member-function-pointer call made in a lambda only on the branch for virtual
    // functions, so the non-virtual operations here would be called on a garbage object in the
    // sanitizer build.
    const auto click = [this](QCheckBox* box, void (editor::SoundSettingsState::*operation)()) {
        // Qt has already flipped the box when clicked arrives. refresh() sets it to what the state
        // decided, so a refused tick springs back and the dependent controls follow.
        connect(box, &QCheckBox::clicked, this, [this, operation] {
            std::invoke(operation, m_state);
            refresh();
        });
    };
    click(m_binaural, &editor::SoundSettingsState::clickBinaural);
    click(m_ogg, &editor::SoundSettingsState::clickOgg);
    click(m_midi, &editor::SoundSettingsState::clickMidi);
    connect(m_pattern, &QComboBox::activated, this, [this](int entry) { m_state.choosePattern(entry); });
    connect(m_octave, &QComboBox::activated, this, [this](int entry) { m_state.chooseOctave(entry); });
    connect(m_note, &QComboBox::activated, this, [this](int entry) { m_state.chooseNote(entry); });
    connect(m_oggFile, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.setOggFile(mediaFileBytes(text)); });
    connect(m_midiFile, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_state.setMidiFile(mediaFileBytes(text)); });
    connect(m_oggBrowse, &QPushButton::clicked, this,
            [this] { browse(*m_oggFile, QStringLiteral("Ogg files (*.ogg)"), QStringLiteral("ogg")); });
    connect(m_midiBrowse, &QPushButton::clicked, this,
            [this] { browse(*m_midiFile, QStringLiteral("MIDI files (*.mid)"), QStringLiteral("mid")); });
}

void SoundDialog::refresh()
{
    using S = editor::SoundSettingsState;
    const bool binaural = m_state.isTicked(S::kBinaural);
    const bool ogg = m_state.isTicked(S::kOgg);
    const bool midi = m_state.isTicked(S::kMidi);
    m_binaural->setChecked(binaural);
    // The casts give the braced list one element type, which the range-for needs to deduce it.
    for (QWidget* w :
         {static_cast<QWidget*>(m_pattern), static_cast<QWidget*>(m_octave), static_cast<QWidget*>(m_note)})
        w->setEnabled(binaural);
    m_ogg->setChecked(ogg);
    m_oggFile->setEnabled(ogg);
    m_oggBrowse->setEnabled(ogg);
    m_midi->setChecked(midi);
    m_midiFile->setEnabled(midi);
    m_midiBrowse->setEnabled(midi);
    select(*m_pattern, m_state.patternEntry());
    select(*m_octave, m_state.octaveEntry());
    select(*m_note, m_state.noteEntry());
}

void SoundDialog::browse(QLineEdit& field, const QString& filter, const QString& suffix)
{
    const QString chosen = m_chooseFile(this, filter, suffix);
    if (chosen.isEmpty())
        return;
    // The chosen file's own bytes are stored, shown as any stored name is.
    const std::string bytes = model::fileNameFromText(chosen.toStdU16String());
    // setText() emits no textEdited, so the state must be given the bytes separately below;
    // without that, OK would use the earlier name.
    field.setText(mediaFileText(bytes));
    if (&field == m_oggFile)
        m_state.setOggFile(bytes);
    else
        m_state.setMidiFile(bytes);
}

void SoundDialog::accept()
{
    editor::SoundSettingsState::MissingFile missing = editor::SoundSettingsState::MissingFile::None;
    std::optional<editor::SoundSettings> settings = m_state.accept(&missing);
    if (!settings) {
        // A missing wave file has no field in this dialog, so the focus stays where it is in that
        // case.
        QLineEdit* empty = missing == editor::SoundSettingsState::MissingFile::Ogg ? m_oggFile : m_midiFile;
        if (missing != editor::SoundSettingsState::MissingFile::Wave)
            empty->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stored before QDialog::accept() closes the dialog, so a slot on accepted can already read
    // result().
    m_result = std::move(settings);
    QDialog::accept();
}

std::optional<editor::SoundSettings> runSoundDialog(QWidget* parent, const editor::SoundSettings& sound,
                                                    std::vector<std::string> patternNames, int patternCount,
                                                    editor::EditorPrompts& prompts)
{
    // Declared before the dialog and so destroyed after it, as the dialog holds a reference to
    // this state.
    editor::SoundSettingsState state(sound, std::move(patternNames), patternCount, prompts);
    SoundDialog dialog(state, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // This is SoundDialog::result(), which hides QDialog's integer result code; the optional is
    // copied out before the dialog goes.
    return dialog.result();
}

} // namespace glimra::app
