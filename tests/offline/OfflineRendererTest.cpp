/*
 * Checks offline rendering by comparing its samples with sound obtained another way, from the
 * binaural generator alone, the Ogg decoder alone or a second rendering without MIDI. A test
 * builds a display with one pattern, gives it to a renderer, calls prepare and, if that succeeds,
 * lets render pass blocks of samples to a sink in memory. Where prepare returns false the reasons
 * are in failures, while music left out of an otherwise good rendering is told in notices. Exact
 * comparisons are used where the timing matters to the frame, and loudness or frequency limits
 * elsewhere.
 */
#include "offline/OfflineRenderer.h"

#include "messages/MessageTable.h"
#include "model/CDisplay.h"
#include "sound/BinauralGenerator.h"
#include "sound/MidiTestSupport.h"
#include "sound/OggTestFile.h"
#include "sound/OggVorbisSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace glimra;
using glimra::offline::OfflineRenderer;
using glimra::sound::BinauralGenerator;
using glimra::sound::OggVorbisSource;
using glimra::test::rms;
using glimra::test::SmfBuilder;
using glimra::test::TempFolder;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Samples are interleaved, so channel c of frame f is at f * kChannels + c. The index arithmetic
// below relies on this, and some checks write the channel count as a plain 2.
constexpr int kChannels = OfflineRenderer::kChannels;

//! The reports' messages as the user reads them.
std::vector<std::string> texts(const std::vector<report::Report>& reports)
{
    std::vector<std::string> out;
    for (const report::Report& r : reports)
        out.push_back(messages::messageText(r));
    return out;
}

//! Keeps everything rendered, and how it came.
class MemorySink : public offline::RenderSink
{
public:
    // Blocks are appended in the order they come, so the whole rendering can be indexed by frame
    // afterwards. A block may be shorter than kBlockFrames but not longer.
    bool write(const std::int16_t* samples, std::size_t frames) override
    {
        EXPECT_LE(frames, OfflineRenderer::kBlockFrames);
        // The parameter hides the member of the same name, hence this->. The size is given in
        // frames and has to be multiplied by the channels to get samples.
        this->samples.insert(this->samples.end(), samples, samples + frames * kChannels);
        return true;
    }
    std::size_t frames() const { return samples.size() / kChannels; }
    std::vector<std::int16_t> samples;
};

//! A program of one pattern of `durationMs` whose flicker envelope holds the given nodes.
std::unique_ptr<model::CDisplay> program(std::int32_t options, std::vector<std::pair<int, int>> flicker,
                                         std::int32_t durationMs = 60000)
{
    auto display = std::make_unique<model::CDisplay>();
    display->duration = durationMs;
    auto pattern = std::make_unique<model::CProgram>("Pattern", durationMs);
    for (auto& envelope : pattern->envelopes)
        envelope.setDuration(durationMs);
    for (const auto& [time, value] : flicker)
        pattern->envelope(model::kFlicker).addNode(time, value);
    // The pattern is moved into the display here, so everything set through the local pointer has
    // to come before.
    display->appendProgram(std::move(pattern));
    display->soundOptions = options;
    // Index 0 is the single pattern appended above. The preparation test puts other values here to
    // get a program without a sound pattern.
    display->soundPattern = 0;
    return display;
}

std::vector<std::int16_t> render(
    model::CDisplay& display, std::uint64_t frames,
    OfflineRenderer::SoundFontFinder soundFont = [] { return test::systemSoundFont(); })
{
    // Each call makes a renderer of its own, so a test can change the display and render it again
    // from the start.
    OfflineRenderer renderer(display, std::move(soundFont));
    EXPECT_TRUE(renderer.prepare()) << testing::PrintToString(texts(renderer.failures()));
    MemorySink sink;
    EXPECT_TRUE(renderer.render(frames, sink));
    EXPECT_EQ(sink.frames(), frames);
    return sink.samples;
}

//! Frequency of one channel from its upward zero crossings, placed between samples by
//! straight-line interpolation.
double frequency(const std::vector<std::int16_t>& samples, int channel, double rate)
{
    // A negative position means that no crossing has been found yet. Real positions are 0 or more.
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t f = 1; f < samples.size() / kChannels; ++f) {
        const double a = samples[(f - 1) * kChannels + channel];
        const double b = samples[f * kChannels + channel];
        if (a < 0 && b >= 0) {
            // With a = -100 and b = 300 the line crosses zero 100 / 400 = 0.25 of the way from
            // frame f - 1 to frame f. The divisor is above zero because a is negative and b is
            // not.
            const double at = static_cast<double>(f - 1) + (-a) / (b - a);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // The crossings enclose one period fewer than their number. With 11 of them over 441 frames at
    // 44100 Hz the result is 10 * 44100 / 441 = 1000 Hz. Fewer than two enclose no period and give
    // 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

//! What the generator alone plays for a root and first pair, switching to the pair for
//! `period` at `switchFrame`.
std::vector<std::int16_t> binauralReference(int octave, int note, int firstPair, std::size_t switchFrame,
                                            std::int32_t period, std::size_t frames)
{
    // The bank has to be built for the root before a pair is chosen from it. Rendering in two
    // calls puts the change of pair exactly between frames switchFrame - 1 and switchFrame, with
    // the generator's state carried over.
    BinauralGenerator generator;
    generator.buildBank(octave, note);
    generator.selectPair(firstPair);
    std::vector<std::int16_t> out(frames * kChannels);
    generator.renderOnAudioThread(out.data(), switchFrame);
    generator.followPeriod(period);
    generator.renderOnAudioThread(out.data() + switchFrame * kChannels, frames - switchFrame);
    return out;
}

} // namespace

// The expected values are 523.26 - 5 = 518.26 Hz on the left and 523.26 + 5 = 528.26 Hz on the
// right, so the beat between them is 10 Hz. Measuring each channel by itself also catches the two
// being swapped.
TEST(OfflineRenderer, theBinauralBeatPlaysTheCarrierBelowOnTheLeftAndAboveOnTheRight)
{
    // Flicker of 66 ms: the widest pair, 5 Hz either side of C5 at 523.26 Hz.
    auto display = program(model::kSoundBinaural, {{0, 66}});
    display->rootOctave = 1;
    const auto samples = render(*display, 2 * 44100);
    const double left = frequency(samples, 0, 44100);
    const double right = frequency(samples, 1, 44100);
    EXPECT_NEAR(left, 518.26, 0.5);
    EXPECT_NEAR(right, 528.26, 0.5);
    EXPECT_NEAR(right - left, 10.0, 0.2);
    // A sine at full 16-bit scale has an RMS near 23,170. At half volume it would be about 11,585
    // and fail this limit.
    EXPECT_GT(rms(samples, kChannels, 0, 0, 44100), 15000.0); // full scale, no volume applied
}

TEST(OfflineRenderer, theBeatFollowsThePatternAfterTheStepsDueAtTheFollowTime)
{
    // 1 350 ms at the start (pair 0) and 66 ms (pair 15) from 900 ms on. The first step
    // comes after the first off phase, 2 x 1 350 / 3 = 900 ms: it samples 66 just as the
    // follow timer fires, so the beat must change at 900 ms, frame 39 690, not at 1 800 ms.
    auto display = program(model::kSoundBinaural, {{0, 1350}, {899, 1350}, {900, 66}, {60000, 66}});
    const std::size_t frames = 3 * 44100;
    const auto samples = render(*display, frames);

    // Frame 39690 is 900 ms at 44.1 frames per millisecond. The display keeps its default root,
    // which the reference gives as octave 0 and note 0.
    const auto expected = binauralReference(0, 0, 0, 39690, 66, frames);
    // These two references switch one frame to either side. They must differ from the expected
    // sound, or the comparison at the end could not tell the exact frame from its neighbours.
    const auto oneFrameEarly = binauralReference(0, 0, 0, 39689, 66, frames);
    const auto oneFrameLate = binauralReference(0, 0, 0, 39691, 66, frames);
    ASSERT_NE(expected, oneFrameEarly);
    ASSERT_NE(expected, oneFrameLate);
    EXPECT_TRUE(samples == expected);
}

TEST(OfflineRenderer, everySoundEndsWhenTheProgramRunsOut)
{
    auto display = program(model::kSoundBinaural, {{0, 90}}, 2000);
    OfflineRenderer renderer(*display);
    ASSERT_TRUE(renderer.prepare());
    MemorySink sink;
    // Three seconds are asked of a program of two, which leaves a stretch after the stop to be
    // checked for silence.
    ASSERT_TRUE(renderer.render(3 * 44100, sink));
    // The stop time is optional, so the test ends here if there is none instead of reading an
    // empty value below.
    ASSERT_TRUE(renderer.stoppedAtMs().has_value());
    // The pattern's first step after its 2 000 ms ends it, one phase (30 or 60 ms) later.
    const std::uint64_t stop = *renderer.stoppedAtMs();
    EXPECT_GT(stop, 2000u);
    EXPECT_LE(stop, 2060u);
    // Milliseconds become frames in whole numbers, since 44100 / 1000 is 441 / 10. A stop at 2030
    // ms gives frame 89,523.
    const std::size_t stopFrame = stop * 441 / 10;
    // The last 441 frames, 10 ms, before the stop are still loud and the first frame after it is
    // silent, so the tone is cut there and not faded out.
    EXPECT_GT(rms(sink.samples, kChannels, 0, stopFrame - 441, stopFrame), 15000.0);
    EXPECT_EQ(rms(sink.samples, kChannels, 0, stopFrame, sink.frames()), 0.0);
    EXPECT_EQ(rms(sink.samples, kChannels, 1, stopFrame, sink.frames()), 0.0);
}

TEST(OfflineRenderer, oggMusicIsRenderedAtItsOwnRateAndAMonoFileOnBothChannels)
{
    struct Case
    {
        int channels;
        long rate;
    };
    for (const Case c : {Case{1, 22050}, Case{2, 48000}}) {
        TempFolder folder;
        const std::size_t fileFrames = static_cast<std::size_t>(c.rate); // one second
        // The two channels carry different tones, 440 and 660 Hz, so swapped or merged channels in
        // the stereo case would not match.
        test::writeOggFile(folder / "music.ogg", c.channels, c.rate, fileFrames, [&](std::size_t f, int ch) {
            return test::sine(ch == 0 ? 440.0 : 660.0, 0.5, f, c.rate);
        });
        auto display = program(model::kSoundOgg, {{0, 500}});
        display->oggFile = (folder / "music.ogg").string();

        OfflineRenderer renderer(*display);
        ASSERT_TRUE(renderer.prepare());
        EXPECT_EQ(renderer.sampleRate(), static_cast<std::uint32_t>(c.rate));
        MemorySink sink;
        // Half a second more than the file lasts, 33,075 frames in the mono case and 72,000 in the
        // stereo one, so the end of the music is covered as well.
        const std::size_t frames = fileFrames * 3 / 2;
        ASSERT_TRUE(renderer.render(frames, sink));

        OggVorbisSource decoder(nullptr, OggVorbisSource::Decoding::OnCallerThread);
        ASSERT_EQ(decoder.open(folder / "music.ogg"), OggVorbisSource::OpenResult::Opened);
        // The decoder gives samples in the file's own channel count, unlike the renderer, whose
        // output has two channels in both cases.
        std::vector<std::int16_t> decoded(frames * static_cast<std::size_t>(c.channels));
        decoder.renderOnAudioThread(decoded.data(), frames);
        for (std::size_t f = 0; f < frames; ++f) {
            const std::int16_t left = decoded[f * static_cast<std::size_t>(c.channels)];
            // For a mono file the offset is 1 - 1 = 0, so right is the same sample as left. For
            // stereo it is 1, the second sample of the frame.
            const std::int16_t right = decoded[f * static_cast<std::size_t>(c.channels) + (c.channels - 1)];
            ASSERT_EQ(sink.samples[2 * f], left) << c.channels << " channels, frame " << f;
            ASSERT_EQ(sink.samples[2 * f + 1], right) << c.channels << " channels, frame " << f;
        }
        EXPECT_GT(rms(sink.samples, kChannels, 0, 0, fileFrames), 5000.0);
        EXPECT_EQ(rms(sink.samples, kChannels, 0, fileFrames, frames), 0.0); // the music played once
    }
}

TEST(OfflineRenderer, theMidiFileIsMixedInUntilThePieceHasEnded)
{
    if (test::systemSoundFont().empty())
        GTEST_SKIP() << "no General MIDI SoundFont installed (timgm6mb-soundfont)";
    TempFolder folder;
    // There are 96 ticks to a quarter note. At the MIDI default of 120 quarter notes a minute, the
    // 96 ticks of the note below last 500 ms.
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 60, 110).noteOff(96, 0, 60).end(96); // 500 ms
    test::writeFile(folder / "tune.mid", smf.bytes());

    auto display = program(model::kSoundBinaural, {{0, 66}});
    const std::size_t frames = 4 * 44100;
    const auto tone = render(*display, frames);
    display->soundOptions |= model::kSoundMidi;
    display->midiFile = (folder / "tune.mid").string();
    const auto mixed = render(*display, frames);

    // Both renderings hold the same tone, so subtracting one from the other leaves what the MIDI
    // file added. It is looked for in the first 22,050 frames, the half second in which the note
    // sounds.
    std::vector<std::int16_t> difference(mixed.size());
    for (std::size_t i = 0; i < mixed.size(); ++i)
        difference[i] = static_cast<std::int16_t>(mixed[i] - tone[i]);
    EXPECT_GT(rms(difference, kChannels, 0, 0, 22050), 300.0);
    // Within two seconds of its last note the piece has ended and the tone plays alone.
    EXPECT_TRUE(
        std::equal(mixed.begin() + 3 * 44100 * kChannels, mixed.end(), tone.begin() + 3 * 44100 * kChannels));

    // MIDI alone plays at 44 100 Hz.
    display->soundOptions = model::kSoundMidi;
    const auto alone = render(*display, frames);
    EXPECT_GT(rms(alone, kChannels, 0, 0, 22050), 300.0);
    EXPECT_EQ(rms(alone, kChannels, 0, 3 * 44100, frames), 0.0);
}

TEST(OfflineRenderer, withoutASoundFontTheWaveSoundIsRenderedAloneWithANotice)
{
    TempFolder folder;
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 60, 110).noteOff(96, 0, 60).end(96);
    test::writeFile(folder / "tune.mid", smf.bytes());
    auto display = program(model::kSoundBinaural | model::kSoundMidi, {{0, 66}});
    display->midiFile = (folder / "tune.mid").string();

    // The finder gives an empty path, which stands for no SoundFont found. prepare still succeeds
    // because the binaural beat can play without it.
    OfflineRenderer renderer(*display, [] { return std::filesystem::path(); });
    ASSERT_TRUE(renderer.prepare());
    EXPECT_FALSE(renderer.playsMidi());
    EXPECT_THAT(texts(renderer.notices()),
                ElementsAre("MIDI music cannot be played because no General MIDI SoundFont was found.\n"
                            "Install one with: sudo apt-get install timgm6mb-soundfont"));
    MemorySink sink;
    ASSERT_TRUE(renderer.render(44100, sink));
    // The switch is placed at the last frame, so the reference's second part has no frames and
    // pair 15 plays throughout.
    EXPECT_TRUE(sink.samples == binauralReference(0, 0, 15, 44100, 66, 44100));
}

TEST(OfflineRenderer, preparationFailuresSayWhatPlaybackWouldSay)
{
    TempFolder folder;
    test::writeFile(folder / "notogg.ogg", "this is not Ogg Vorbis");
    const std::string fastOgg = (folder / "fast.ogg").string();
    // The file is a proper one, only at a very high rate, and the tune it is paired with exists.
    // The failure expected in that case can then come only from the rate.
    test::writeOggFile(fastOgg, 1, 192000, 1000, [](std::size_t, int) { return 0.0f; });
    SmfBuilder smf(0, 96);
    smf.track().noteOn(0, 0, 60, 110).noteOff(96, 0, 60).end(96);
    const std::string tune = (folder / "tune.mid").string();
    test::writeFile(tune, smf.bytes());
    const std::string missingMidi = (folder / "missing.mid").string();
    const std::string noSoundPattern =
        "The binaural beat follows the program's sound pattern, and the program has none.";
    // One program and the single message it must give. A sound pattern of -1 or 1 names none, as
    // the only pattern has index 0.
    struct Case
    {
        std::int32_t options;
        std::int32_t soundPattern;
        std::string ogg;
        std::string midi;
        std::string failure;
    };
    const Case cases[] = {
        {model::kSoundWave, 0, "", "", "The program's sound is a wave file, and wave files have no player."},
        {model::kSoundBinaural, -1, "", "", noSoundPattern},
        {model::kSoundBinaural, 1, "", "", noSoundPattern},
        {model::kSoundOgg, 0, "", "", "The program plays Ogg Vorbis music but names no Ogg file."},
        {model::kSoundOgg, 0, "/no/such/music.ogg", "", "Failed to open file /no/such/music.ogg"},
        {model::kSoundOgg, 0, (folder / "notogg.ogg").string(), "",
         "Ogg format error in " + (folder / "notogg.ogg").string()},
        {model::kSoundMidi, 0, "", "", "The program plays a MIDI file but names none."},
        {model::kSoundMidi, 0, "", missingMidi, "Failed to open MIDI file " + missingMidi},
        {model::kSoundOgg | model::kSoundMidi, 0, fastOgg, tune,
         "The MIDI file cannot be rendered at the Ogg file's rate of 192000 Hz."},
        // A failed wave source keeps MIDI from being looked at.
        {model::kSoundBinaural | model::kSoundMidi, -1, "", missingMidi, noSoundPattern},
    };
    for (const Case& c : cases) {
        auto display = program(c.options, {{0, 500}});
        display->soundPattern = c.soundPattern;
        display->oggFile = c.ogg;
        display->midiFile = c.midi;
        OfflineRenderer renderer(*display);
        EXPECT_FALSE(renderer.prepare()) << c.failure;
        // The list must hold this one message and nothing more, so a second failure reported along
        // with the first would be noticed.
        EXPECT_THAT(texts(renderer.failures()), ElementsAre(c.failure));
    }
}
