// The program's start-up preset played through the real PortAudio output, ALSA and a PulseAudio
// null sink, recorded from the sink's monitor and checked by ear: the left channel must carry
// the carrier minus the pair's offset, the right channel the carrier plus it.
// Run through scripts/audio-e2e.sh, which provides the sound server.

#include "dialogs/Dialogs.h"
#include "model/InstallFolder.h"
#include "shell/CMainFrame.h"
#include "sound/BinauralGenerator.h"
#include "support/QtEnvironment.h"
#include "view/CGlimraView.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

using namespace glimra;

namespace {

constexpr int kRate = 44100;

// The sound server is found in the user's runtime folder, which the run keeps.
testing::Environment* const g_qt = testing::AddGlobalTestEnvironment(
    new test::QtEnvironment("sound_e2e_tests", test::QtEnvironment::UserFolders::PrivateSettings));

class RecordingBoxes final : public app::MessageBoxes
{
public:
    void warning(QWidget* /*parent*/, const QString& text) override { shown << text; }
    void information(QWidget* /*parent*/, const QString& text) override { shown << text; }

    QStringList shown;
};

// What is analysed: two seconds from a quarter of a second after the tone began.
constexpr std::size_t kSkip = kRate / 4;
constexpr std::size_t kLength = 2 * kRate;
// Stretches of kLength analysed one after the other: a gap in the recording, which a loaded
// machine can cause in the server or the recorder, moves the tone heard in one stretch only,
// and the median of the stretches stays with the tone played.
constexpr std::size_t kStretches = 3;

//! The first frame of the tone in a stereo recording; frameCount when there is none.
std::size_t toneOnset(const std::int16_t* frames, std::size_t frameCount)
{
    std::size_t onset = 0;
    while (onset < frameCount && std::abs(frames[2 * onset]) < 1000 && std::abs(frames[2 * onset + 1]) < 1000)
        ++onset;
    return onset;
}

//! Whether the recording so far holds the stretch to analyse after the tone's onset.
bool heardEnough(const QString& recording)
{
    QFile file(recording);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const auto* frames = reinterpret_cast<const std::int16_t*>(bytes.constData());
    const std::size_t frameCount = static_cast<std::size_t>(bytes.size()) / 4;
    const std::size_t onset = toneOnset(frames, frameCount);
    return onset < frameCount && frameCount - onset >= kSkip + kStretches * kLength + kRate / 4;
}

//! Magnitude of one frequency (Hz) in a Hann-windowed stretch of one channel.
double magnitudeAt(const std::vector<double>& samples, double hz)
{
    const double step = 2.0 * std::numbers::pi * hz / kRate;
    const std::size_t n = samples.size();
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / (n - 1));
        re += window * samples[i] * std::cos(step * static_cast<double>(i));
        im -= window * samples[i] * std::sin(step * static_cast<double>(i));
    }
    return std::hypot(re, im);
}

//! The strongest frequency between low and high Hz, to a hundredth of a hertz.
double strongestFrequency(const std::vector<double>& samples, double low, double high)
{
    double best = low;
    double bestMagnitude = -1.0;
    const auto scan = [&](double from, double to, double step) {
        for (double hz = from; hz <= to; hz += step) {
            const double m = magnitudeAt(samples, hz);
            if (m > bestMagnitude) {
                bestMagnitude = m;
                best = hz;
            }
        }
    };
    scan(low, high, 0.25);
    const double coarse = best;
    scan(coarse - 0.25, coarse + 0.25, 0.01);
    return best;
}

} // namespace

TEST(BinauralEndToEnd, theStartUpPresetIsHeardWithItsLeftAndRightToneThroughPortAudio)
{
    if (std::getenv("PULSE_SERVER") == nullptr)
        GTEST_SKIP() << "needs the sound server of scripts/audio-e2e.sh";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recording = folder.filePath("heard.raw");
    QProcess recorder;
    recorder.start(QStringLiteral("parec"),
                   {QStringLiteral("--device=glimra_null.monitor"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=44100"), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                    QStringLiteral("--latency-msec=10"), recording});
    ASSERT_TRUE(recorder.waitForStarted(5000));

    model::setExecutableFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
    RecordingBoxes boxes;
    double carrier = 0.0;
    double offset = 0.0;
    {
        app::Dialogs dialogs;
        app::CMainFrame frame(boxes, dialogs);
        app::CGlimraView& view = frame.view();
        ASSERT_TRUE(frame.setUp());
        ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('|').toStdString();
        ASSERT_TRUE(view.sound().isPrepared());
        const model::CDisplay& program = *view.display();
        ASSERT_EQ(program.soundOptions & model::kSoundBinaural, model::kSoundBinaural);

        QTest::qWait(300);
        frame.action(app::CMainFrame::kIdControlPlay)->trigger();
        const int pair = view.sound().control().binaural().currentPair();
        ASSERT_GE(pair, 0);
        carrier = sound::BinauralGenerator::carrierFrequency(program.rootOctave, program.rootNote);
        offset = sound::BinauralGenerator::kBeatOffsets[static_cast<std::size_t>(pair)];
        // Plays until the recording holds the stretch to analyse after the tone's onset,
        // however late the sound server delivers it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return heardEnough(recording); }, 30000))
            << "the tone was not recorded for " << (kSkip + kStretches * kLength) / kRate << " s";
        // The beat stayed the same while it was heard: the preset's sound pattern flickers
        // within one pair's range at its start.
        EXPECT_EQ(view.sound().control().binaural().currentPair(), pair);
        frame.action(app::CMainFrame::kIdControlStop)->trigger();
        QTest::qWait(300);
        EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.shown.join('|').toStdString();
    }
    recorder.terminate();
    ASSERT_TRUE(recorder.waitForFinished(5000));

    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* frames = reinterpret_cast<const std::int16_t*>(bytes.constData());
    const std::size_t frameCount = static_cast<std::size_t>(bytes.size()) / 4;

    // Stretches of two seconds from a quarter of a second after the tone began.
    const std::size_t onset = toneOnset(frames, frameCount);
    const std::size_t from = onset + kSkip;
    ASSERT_LE(from + kStretches * kLength, frameCount)
        << "the recording holds " << frameCount << " frames, the tone began at " << onset;
    std::vector<double> lefts;
    std::vector<double> rights;
    for (std::size_t s = 0; s < kStretches; ++s) {
        std::vector<double> left(kLength);
        std::vector<double> right(kLength);
        for (std::size_t i = 0; i < kLength; ++i) {
            left[i] = frames[2 * (from + s * kLength + i)];
            right[i] = frames[2 * (from + s * kLength + i) + 1];
        }
        lefts.push_back(strongestFrequency(left, carrier - 20.0, carrier + 20.0));
        rights.push_back(strongestFrequency(right, carrier - 20.0, carrier + 20.0));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double heardLeft = median(lefts);
    const double heardRight = median(rights);
    std::printf("carrier %.3f Hz, offset %.2f Hz: heard left %.2f Hz, right %.2f Hz (stretches", carrier,
                offset, heardLeft, heardRight);
    for (std::size_t s = 0; s < kStretches; ++s)
        std::printf(" %.2f/%.2f", lefts[s], rights[s]);
    std::printf(")\n");
    // The tables loop on whole cycles, which moves each tone by a few hundredths of a hertz.
    EXPECT_NEAR(heardLeft, carrier - offset, 0.1);
    EXPECT_NEAR(heardRight, carrier + offset, 0.1);
    EXPECT_NEAR(heardRight - heardLeft, 2 * offset, 0.1);
}
