/*
 * Tests the import of a MIDI file, first through its mapping dialog and progress window alone and
 * then through whole runs that install a converted program or give up. Modal dialogs block the
 * code that opens them, so a test sets up an OnNextModal answer before the call that will show
 * one. The input files are built or written into a temporary folder that has to outlive the
 * import. The whole runs use the fixture's view, frame and message boxes, and check both what was
 * installed and that no progress window or wait cursor is left behind.
 */
#include "shell/MidiImport.h"

#include "SoundViewFixtures.h"
#include "dialogs/CMidiMappingDlg.h"
#include "dialogs/CMidiProgressDlg.h"
#include "midifile/SmfBuilder.h"
#include "midiimport/MidiConversion.h"
#include "shell/FileCommands.h"
#include "support/OnNextModal.h"

#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

using namespace glimra;
using app::CMidiMappingDlg;
using app::CMidiProgressDlg;
using midiimport::MidiMapping;
using test::OnNextModal;
using test::SoundView;

namespace {

//! The progress windows that exist.
std::vector<CMidiProgressDlg*> progressWindows()
{
    // Qt lists hidden top-level widgets too, so an empty result means that the progress window was
    // destroyed and not merely hidden.
    std::vector<CMidiProgressDlg*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CMidiProgressDlg*>(w))
            found.push_back(p);
    return found;
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const std::string& bytes)
{
    const QString path = folder.filePath(name);
    // The file is closed when out leaves scope, so the bytes are written out before the caller
    // uses the path. A failed open marks the test as failed, but the path is still returned.
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

//! Notes on MIDI channels 1 and 10 (indexes 0 and 9) at 120 beats a minute.
std::string twoChannelSong()
{
    test::SmfBuilder smf(1, 96);
    // The tempo is in microseconds a beat: 60,000,000 / 500,000 gives 120 beats a minute. It has a
    // track to itself, and the notes of both channels share the second track.
    smf.track().tempo(0, 500000).end(0);
    smf.track().noteOn(0, 0, 60, 100).noteOff(96, 0, 60).noteOn(192, 9, 36, 80).noteOff(288, 9, 36).end(288);
    return smf.bytes();
}

} // namespace

TEST(MidiMappingDialog, eachClickTakesBothChoicesAndThePitchAndVelocityNeverShareAnEnvelope)
{
    using Click = std::pair<char, int>; // 'p' pitch or 'v' velocity column, target
    struct Case
    {
        const char* name;
        MidiMapping opening;
        std::vector<Click> clicks;
        MidiMapping result;
        // Both arrays are indexed by target. A target held by one column is disabled in the other:
        // with {0, 1}, velocity holds 1, so pitch reads true, false, true. With no choice at all,
        // target 2 is disabled in both columns.
        std::array<bool, 3> pitchEnabled;
        std::array<bool, 3> velocityEnabled;
    };
    // The third and fourth cases make the same click on velocity 0. It works in the third because
    // pitch has first moved from 0 to 2, and does nothing in the fourth because pitch still holds
    // 0.
    const Case cases[] = {
        {"preset", {0, 1}, {}, {0, 1}, {true, false, true}, {false, true, true}},
        {"pitch to contrast", {0, 1}, {{'p', 2}}, {2, 1}, {true, false, true}, {true, true, false}},
        {"then velocity to flicker",
         {0, 1},
         {{'p', 2}, {'v', 0}},
         {2, 0},
         {false, true, true},
         {true, true, false}},
        {"a disabled button takes no click",
         {0, 1},
         {{'v', 0}},
         {0, 1},
         {true, false, true},
         {false, true, true}},
        {"no choice", {-1, -1}, {}, {-1, -1}, {true, true, false}, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps earlier clicks from affecting later ones.
        CMidiMappingDlg dialog;
        dialog.setMapping(c.opening);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const auto& [column, target] : c.clicks) {
            QRadioButton* button = column == 'p' ? dialog.pitchButton(target) : dialog.velocityButton(target);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Escape closes the dialog; the choices made so far stand.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.mapping().pitchTarget, c.result.pitchTarget);
        EXPECT_EQ(dialog.mapping().velocityTarget, c.result.velocityTarget);
        for (int target = 0; target < 3; ++target) {
            SCOPED_TRACE(target);
            EXPECT_EQ(dialog.pitchButton(target)->isEnabled(),
                      c.pitchEnabled[static_cast<std::size_t>(target)]);
            EXPECT_EQ(dialog.velocityButton(target)->isEnabled(),
                      c.velocityEnabled[static_cast<std::size_t>(target)]);
            // A result of -1 equals no target, so the "no choice" case requires every button in
            // both columns to be unchecked.
            EXPECT_EQ(dialog.pitchButton(target)->isChecked(), target == c.result.pitchTarget);
            EXPECT_EQ(dialog.velocityButton(target)->isChecked(), target == c.result.velocityTarget);
        }
    }
}

TEST(MidiProgressWindow, staysUpWithoutACloseBoxAndLetsOtherWindowsPaintAsItMoves)
{
    // Counts its paint events and draws nothing, so a test can tell whether painting took place.
    class Counting : public QWidget
    {
    public:
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Counting other;
    other.resize(50, 50);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    // Declared after its parent so that it is destroyed first; otherwise the parent would try to
    // delete a child that lives on the stack.
    CMidiProgressDlg window(&other);
    window.setRange(0, 100);
    window.showOnTop();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isModal());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Please wait..."));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowSystemMenuHint);
    ASSERT_NE(window.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>()->text(), QStringLiteral("Processing MIDI File . . ."));

    // No return to the event loop between the request and the check: the move itself paints.
    const int before = other.paints;
    // update() only queues a paint, so the count can rise only if setPosition lets the waiting
    // events through.
    other.update();
    window.setPosition(25);
    EXPECT_EQ(window.progressBar()->value(), 25);
    EXPECT_GT(other.paints, before);
}

TEST_F(SoundView, creatingAProgramFromAMidiFileInstallsItWithTheChosenMappingItsVolumesAndItsMusic)
{
    setUpView();
    QTemporaryDir folder;
    const QString path = writeFile(folder, "song.mid", twoChannelSong());
    // Kept only to be compared with the later pointer, never to be read through.
    const model::CDisplay* before = view().display();

    // Stays -1 unless exactly one visible progress window is found while the mapping dialog is
    // open, so the later comparison with 70 also proves that the window was there.
    int progressAtMapping = -1;
    OnNextModal answer([&](QWidget* modal) {
        auto* mapping = qobject_cast<CMidiMappingDlg*>(modal);
        // A failed ASSERT here leaves only the lambda; the test body goes on after run() returns.
        ASSERT_NE(mapping, nullptr);
        const auto shown = progressWindows();
        if (shown.size() == 1 && shown.front()->isVisible())
            progressAtMapping = shown.front()->position();
        // Velocity to contrast: colour is no longer driven, so patterns rest at their own red.
        QTest::mouseClick(mapping->velocityButton(midiimport::kTargetContrast), Qt::LeftButton);
        mapping->accept();
    });
    // The chooser is passed in as a function, so no file dialog opens; it records the parent it
    // was given and returns the prepared path.
    QWidget* chooserParent = nullptr;
    const bool made =
        app::MidiImport(view(), frame->files(), frame->controller(), boxes, [&](QWidget* parent) {
            chooserParent = parent;
            return path;
        }).run();

    ASSERT_TRUE(made);
    EXPECT_EQ(chooserParent, &view());
    EXPECT_EQ(progressAtMapping, 70);
    EXPECT_TRUE(progressWindows().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.notices.isEmpty()) << boxes.notices.join('|').toStdString();

    const model::CDisplay* d = view().display();
    // Stops the test here if nothing was installed, since the checks below would otherwise read
    // the old program.
    ASSERT_NE(d, before);
    EXPECT_EQ(d->name, "song");
    // Each channel with notes becomes a program, named by its zero-based index, so MIDI channel 10
    // appears as "Channel 9".
    ASSERT_EQ(d->programCount(), 2u);
    EXPECT_EQ(d->program(0).name, "Channel 0");
    EXPECT_EQ(d->program(1).name, "Channel 9");
    EXPECT_EQ(d->program(0).envelope(model::kRed).valueAt(0), 255);
    // The resting red falls by 8 for each channel index: index 0 gives 255 and index 9 gives 255 -
    // 72 = 183.
    EXPECT_EQ(d->program(1).envelope(model::kRed).valueAt(0), 255 - 8 * 9);
    EXPECT_EQ(d->soundOptions, model::kSoundMidi);
    // The display stores the path as encoded bytes, so it is decoded before the comparison, and it
    // must be absolute.
    EXPECT_EQ(QFile::decodeName(d->midiFile.c_str()), QFileInfo(path).absoluteFilePath());

    // An imported program counts as unsaved work: it is modified and has no file behind it,
    // although a name taken from the MIDI file is already proposed for it.
    EXPECT_TRUE(frame->files().isModified());
    EXPECT_FALSE(frame->files().isFileBacked());
    EXPECT_EQ(frame->files().currentPath(), QStringLiteral("song.glm"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Glimra - song"));
    // Eight cells across and two down at 32 pixels each, plus 2, make 258 by 66.
    EXPECT_EQ(view().size(), QSize(8 * 32 + 2, 2 * 32 + 2));
    EXPECT_EQ(view().currentVolumes().wave, 0);
    EXPECT_EQ(view().currentVolumes().midi, midiimport::kMidiVolumeRange);
    // The import readies the sound but does not start it; playing begins only with onControlPlay
    // below.
    EXPECT_TRUE(view().sound().isPrepared());
    EXPECT_FALSE(view().transport().isPlaying());
    EXPECT_EQ(view().presetIndex(), -1);

    view().onControlPlay();
    EXPECT_TRUE(view().transport().isPlaying());
    view().onControlStop();
}

TEST_F(SoundView, aCancelledOrUnreadableMidiFileLeavesTheCurrentProgramAndClosesEveryWindow)
{
    setUpView();
    QTemporaryDir folder;
    // A well-formed file without a single note. It parses, so it earns only the second notice,
    // while the junk file earns both, in the order listed.
    test::SmfBuilder tempoOnly(1, 96);
    tempoOnly.track().tempo(0, 500000).end(96);
    struct Case
    {
        const char* name;
        QString path; // empty: the dialog was cancelled
        QStringList notices;
    };
    const Case cases[] = {
        {"cancelled", QString(), {}},
        {"not a MIDI file",
         writeFile(folder, "junk.mid", "this is not a MIDI file"),
         {"Failed to parse MIDI File; MIDIFile.dll found data it could not process",
          "Failed to parse MIDI File; no NoteOn events found"}},
        {"no notes",
         writeFile(folder, "quiet.mid", tempoOnly.bytes()),
         {"Failed to parse MIDI File; no NoteOn events found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boxes belong to the fixture and would otherwise carry one case's notices into the
        // next.
        boxes.notices.clear();
        const model::CDisplay* before = view().display();
        const QSize size = view().size();
        // A mapping dialog would mean the conversion went on; close it so that the test ends.
        OnNextModal mapping([](QWidget* modal) { modal->close(); });
        EXPECT_FALSE(app::MidiImport(view(), frame->files(), frame->controller(), boxes, [&](QWidget*) {
                         return c.path;
                     }).run());
        EXPECT_FALSE(mapping.ran());
        EXPECT_EQ(boxes.notices, c.notices);
        // The same pointer shows that the display was not replaced, even by an equal one.
        EXPECT_EQ(view().display(), before);
        EXPECT_EQ(view().size(), size);
        EXPECT_TRUE(progressWindows().empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(MidiOpenDialog, offersMidiFilesAndCompletesATypedNameWithTheirExtension)
{
    QTemporaryDir folder;
    writeFile(folder, "tune.mid", twoChannelSong());
    QStringList filters;
    QString suffix;
    OnNextModal answer([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        dialog->setDirectory(folder.path());
        dialog->selectFile(QStringLiteral("tune"));
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Blocks until the answer above has accepted the dialog, so filters and suffix are filled in
    // by the time it returns.
    const QString chosen = app::MidiImport::chooseMidiFile(nullptr);
    EXPECT_EQ(filters, QStringList{QStringLiteral("MIDI files (*.mid)")});
    EXPECT_EQ(suffix, QStringLiteral("mid"));
    EXPECT_EQ(QFileInfo(chosen).absoluteFilePath(),
              QFileInfo(folder.filePath("tune.mid")).absoluteFilePath());
}
