/*
 * Checks how OggVorbisSource opens, plays, seeks in and finishes Ogg Vorbis files, with test files
 * written into a TempFolder. A playing test encodes a known signal, opens it, waits until enough
 * is decoded ahead and then renders as an audio callback would. The result is judged by its
 * loudness through rms, or sample for sample against decodeDirectly, which goes round the source
 * and its queue. Waiting before each render keeps the decoder's speed out of the results; the
 * underrun test asks for more than is queued on purpose.
 */
#include "sound/OggVorbisSource.h"

#include "OggTestFile.h"
#include "sound/VolumeService.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <vorbis/vorbisfile.h>

using glimra::sound::OggVorbisSource;
using glimra::sound::RenderResult;
using glimra::test::sine;
using glimra::test::TempFolder;
using glimra::test::writeOggFile;

namespace {

// Root mean square of one channel of interleaved samples, over frames [from, to).
double rms(const std::vector<std::int16_t>& samples, int channels, int channel, std::size_t from,
           std::size_t to)
{
    double sum = 0.0;
    for (std::size_t f = from; f < to; ++f) {
        const double s = samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
        sum += s * s;
    }
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

// What playToTheEnd collected. The samples are whole buffers, with the silence that fills the last
// one included, so they usually run past the end of the file's music.
struct Played
{
    std::vector<std::int16_t> samples;
    int buffers = 0;
    bool completed = false;
};

// Pulls buffers as the stream would until the source completes (or a limit is reached),
// each once the decoder has got that far ahead.
Played playToTheEnd(OggVorbisSource& source, int maxBuffers = 1000)
{
    Played played;
    const std::size_t samplesPerBuffer =
        OggVorbisSource::kFramesPerBuffer * static_cast<std::size_t>(source.outputChannels());
    // The limit keeps a source that never completes from hanging the test; completed then stays
    // false. It also lets a test play just the first few buffers.
    while (played.buffers < maxBuffers && !played.completed) {
        source.waitUntilDecodedAhead(OggVorbisSource::kFramesPerBuffer);
        // The position is kept as an index because resize may move the samples; the pointer is
        // formed only afterwards.
        const std::size_t at = played.samples.size();
        played.samples.resize(at + samplesPerBuffer);
        played.completed =
            source.renderOnAudioThread(played.samples.data() + at, OggVorbisSource::kFramesPerBuffer) ==
            RenderResult::Complete;
        ++played.buffers;
    }
    return played;
}

// Every sample from `seconds` to the end of a sound file, straight from libvorbisfile.
std::vector<std::int16_t> decodeDirectly(const std::filesystem::path& path, double seconds = 0.0)
{
    std::vector<std::int16_t> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) < 0)
        return samples;
    // Time 0 needs no seek, since a freshly opened file already stands at its start.
    if (seconds > 0.0)
        ov_time_seek(&file, seconds);
    std::vector<std::int16_t> read(2048);
    int section = 0;
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    // ov_read counts bytes, not samples: the 2048 samples of two bytes give it room for 4096, and
    // got / 2 turns its answer back into samples. It returns 0 at the end and a negative value on
    // an error, and either ends the loop.
    for (long got;
         (got = ov_read(&file, reinterpret_cast<char*>(read.data()), 4096, bigEndian, 2, 1, &section)) > 0;)
        samples.insert(samples.end(), read.begin(), read.begin() + got / 2);
    ov_clear(&file);
    return samples;
}

// The first `n` of `samples`, padded with zeros where they run out.
std::vector<std::int16_t> firstOf(const std::vector<std::int16_t>& samples, std::size_t n)
{
    // The zeros stand for the silence a source plays after its end, so a direct decode can be
    // compared with whole rendered buffers.
    std::vector<std::int16_t> first(n, 0);
    std::copy_n(samples.begin(), std::min(n, samples.size()), first.begin());
    return first;
}

constexpr double kFullScale = 32767.0;
constexpr double kSineRms = 0.70710678; // of a sine of amplitude 1

} // namespace

TEST(OggVorbisSource, stereoFilePlaysEachChannelWhereItWasRecordedThenCompletes)
{
    TempFolder dir;
    const long rate = 44100;
    // Three full buffers and 500 frames more, so the end falls inside the fourth buffer and the
    // rest of that one must be silence.
    const std::size_t frames = 3 * OggVorbisSource::kFramesPerBuffer + 500;
    writeOggFile(dir / "stereo.ogg", 2, rate, frames,
                 [&](std::size_t f, int c) { return c == 0 ? sine(440.0, 0.5, f, rate) : 0.0f; });

    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "stereo.ogg"), OggVorbisSource::OpenResult::Opened);
    EXPECT_EQ(source.channels(), 2);
    EXPECT_EQ(source.outputChannels(), 2);
    EXPECT_EQ(source.rate(), rate);

    const Played played = playToTheEnd(source);
    EXPECT_TRUE(played.completed);
    EXPECT_EQ(played.buffers, 4);
    // A sine of amplitude 0.5 has a root mean square of about 11585 here, and the tolerance is
    // about 819, as a lossy codec does not give the exact samples back.
    EXPECT_NEAR(rms(played.samples, 2, 0, 0, frames), 0.5 * kSineRms * kFullScale, 0.05 * kFullScale * 0.5);
    // The codec may leave a faint trace in the silent channel, so the limit is low but not zero.
    EXPECT_LT(rms(played.samples, 2, 1, 0, frames), 100.0);
    // After the last decoded frame the buffer is silent.
    EXPECT_EQ(rms(played.samples, 2, 0, frames + 8, 4 * OggVorbisSource::kFramesPerBuffer), 0.0);
}

TEST(OggVorbisSource, monoFilePlaysOnOneChannel)
{
    TempFolder dir;
    const long rate = 22050;
    const std::size_t frames = 10000;
    writeOggFile(dir / "mono.ogg", 1, rate, frames,
                 [&](std::size_t f, int) { return sine(300.0, 0.25, f, rate); });

    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "mono.ogg"), OggVorbisSource::OpenResult::Opened);
    EXPECT_EQ(source.outputChannels(), 1);
    EXPECT_EQ(source.rate(), rate);
    const Played played = playToTheEnd(source);
    EXPECT_TRUE(played.completed);
    // With one channel, samples and frames count the same. Five buffers for 10000 frames hold only
    // while kFramesPerBuffer is above 2000 and at most 2500.
    EXPECT_EQ(played.samples.size(), 5 * OggVorbisSource::kFramesPerBuffer);
    EXPECT_NEAR(rms(played.samples, 1, 0, 0, frames), 0.25 * kSineRms * kFullScale, 0.05 * kFullScale * 0.25);
    EXPECT_EQ(rms(played.samples, 1, 0, frames + 8, played.samples.size()), 0.0);
}

TEST(OggVorbisSource, threeChannelFileIsMixedDownToStereoByTheVorbisChannelOrder)
{
    // Vorbis orders three channels left, centre, right: a tone on the left stays left, a
    // tone in the centre reaches both sides equally.
    TempFolder dir;
    const long rate = 44100;
    const std::size_t frames = 20000;
    const std::size_t half = frames / 2;
    writeOggFile(dir / "three.ogg", 3, rate, frames, [&](std::size_t f, int c) {
        if (f < half)
            return c == 0 ? sine(440.0, 0.6, f, rate) : 0.0f;
        return c == 1 ? sine(660.0, 0.6, f, rate) : 0.0f;
    });

    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "three.ogg"), OggVorbisSource::OpenResult::Opened);
    EXPECT_EQ(source.channels(), 3);
    EXPECT_EQ(source.outputChannels(), 2);
    const Played played = playToTheEnd(source);
    EXPECT_TRUE(played.completed);

    // With half at 10000, the left tone is measured over frames 0 to 7952 and the centre tone from
    // 12048 to 20000.
    const std::size_t margin = 2048; // away from the switch, where the codec smears
    const double leftOnly = rms(played.samples, 2, 0, 0, half - margin);
    // The bounds leave the mixing weights open: the left tone must keep more than 30 percent of
    // its recorded level, and the centre tone more than 20 percent on the left side, with the
    // right side within 2 percent of that.
    EXPECT_GT(leftOnly, 0.3 * 0.6 * kSineRms * kFullScale);
    EXPECT_LT(rms(played.samples, 2, 1, 0, half - margin), leftOnly / 20);
    const double centreLeft = rms(played.samples, 2, 0, half + margin, frames);
    const double centreRight = rms(played.samples, 2, 1, half + margin, frames);
    EXPECT_GT(centreLeft, 0.2 * 0.6 * kSineRms * kFullScale);
    EXPECT_NEAR(centreLeft, centreRight, centreLeft * 0.02);
}

TEST(OggVorbisSource, fileShorterThanOneBufferPlaysOnceThenSilenceAndCompletes)
{
    TempFolder dir;
    const long rate = 44100;
    const std::size_t frames = 700;
    writeOggFile(dir / "short.ogg", 2, rate, frames,
                 [&](std::size_t f, int) { return sine(1000.0, 0.5, f, rate); });

    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "short.ogg"), OggVorbisSource::OpenResult::Opened);
    // Filled with a value that is not silence, so the zeros expected later must have been written
    // by the source.
    std::vector<std::int16_t> out(2 * OggVorbisSource::kFramesPerBuffer, 1234);
    // The file has only 700 frames, fewer than are asked for here, so the wait has to end although
    // that many can never be queued.
    source.waitUntilDecodedAhead(OggVorbisSource::kFramesPerBuffer);
    EXPECT_EQ(source.renderOnAudioThread(out.data(), OggVorbisSource::kFramesPerBuffer),
              RenderResult::Complete);
    // A sine of amplitude 0.5 measures about 0.35 of full scale, well above the bound; 100 frames
    // at either end are left out of the measurement.
    EXPECT_GT(rms(out, 2, 0, 100, frames - 100), 0.25 * kFullScale);
    EXPECT_EQ(rms(out, 2, 0, frames, OggVorbisSource::kFramesPerBuffer), 0.0);
    EXPECT_EQ(rms(out, 2, 1, frames, OggVorbisSource::kFramesPerBuffer), 0.0);

    // Asked again without a rewind, it stays at its end: silence, not the tail once more.
    std::fill(out.begin(), out.end(), std::int16_t{1234});
    EXPECT_EQ(source.renderOnAudioThread(out.data(), OggVorbisSource::kFramesPerBuffer),
              RenderResult::Complete);
    EXPECT_EQ(rms(out, 2, 0, 0, OggVorbisSource::kFramesPerBuffer), 0.0);

    source.seek(0.0);
    source.waitUntilDecodedAhead(OggVorbisSource::kFramesPerBuffer);
    EXPECT_EQ(source.renderOnAudioThread(out.data(), OggVorbisSource::kFramesPerBuffer),
              RenderResult::Complete);
    EXPECT_GT(rms(out, 2, 0, 100, frames - 100), 0.25 * kFullScale) << "a rewind plays it again";
}

TEST(OggVorbisSource, seekingToOrPastTheEndLeavesNothingToPlay)
{
    TempFolder dir;
    const long rate = 8000;
    writeOggFile(dir / "two.ogg", 1, rate, 2 * rate,
                 [&](std::size_t f, int) { return sine(400.0, 0.5, f, rate); });
    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "two.ogg"), OggVorbisSource::OpenResult::Opened);
    // The file lasts exactly two seconds, so 2.0 is its very end and the others lie beyond it.
    for (double seconds : {2.0, 3.0, 3600.0}) {
        source.seek(0.0);
        std::vector<std::int16_t> out(OggVorbisSource::kFramesPerBuffer, 1);
        source.waitUntilDecodedAhead(out.size());
        // One buffer is played first, so that the source stands in the middle of the music. A seek
        // that was ignored would then go on from there and fail the checks for completion and
        // silence.
        ASSERT_EQ(source.renderOnAudioThread(out.data(), out.size()), RenderResult::Continue);
        source.seek(seconds);
        source.waitUntilDecodedAhead(out.size());
        EXPECT_EQ(source.renderOnAudioThread(out.data(), out.size()), RenderResult::Complete) << seconds;
        EXPECT_EQ(rms(out, 1, 0, 0, out.size()), 0.0) << seconds << " s: not the music from where it was";
    }
    source.seek(1.5);
    const Played rest = playToTheEnd(source);
    // Half a second at 8000 Hz is 4000 frames: one full buffer and a second that is partly silent.
    EXPECT_EQ(rest.buffers, 2) << "a time inside the file plays its last half second";
}

TEST(OggVorbisSource, damagedDataIsSkippedAndPlayingStillEnds)
{
    TempFolder dir;
    const long rate = 44100;
    const std::size_t frames = 40 * OggVorbisSource::kFramesPerBuffer;
    // The fixed seed gives the same noise, and so the same damage, on each run.
    std::mt19937 noise(1);
    std::uniform_real_distribution<float> hiss(-0.2f, 0.2f);
    // Noise makes the file long enough for damage to hit many pages.
    writeOggFile(dir / "good.ogg", 2, rate, frames,
                 [&](std::size_t f, int) { return sine(500.0, 0.5, f, rate) + hiss(noise); });
    std::vector<char> bytes;
    {
        std::ifstream in(dir / "good.ogg", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that the stretch overwritten below lies inside the file: at 20001 bytes it would
    // run from 6667 to 9667.
    ASSERT_GT(bytes.size(), 20000u);

    struct Damage
    {
        const char* name;
        std::size_t keep; // bytes kept from the start
        bool scribble;    // overwrite a stretch in the middle instead of cutting
    };
    const Damage cases[] = {{"scribbled.ogg", bytes.size(), true}, {"cut.ogg", bytes.size() / 2, false}};
    for (const Damage& d : cases) {
        std::vector<char> damaged(bytes.begin(), bytes.begin() + static_cast<long>(d.keep));
        // The damage starts a third of the way in, clear of the headers at the front, because open
        // must still succeed.
        if (d.scribble) {
            for (std::size_t i = damaged.size() / 3; i < damaged.size() / 3 + 3000; ++i)
                damaged[i] = static_cast<char>(i * 7919);
        }
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the source opens the file.
        std::ofstream(dir / d.name, std::ios::binary)
            .write(damaged.data(), static_cast<long>(damaged.size()));

        OggVorbisSource source;
        ASSERT_EQ(source.open(dir / d.name), OggVorbisSource::OpenResult::Opened) << d.name;
        const Played played = playToTheEnd(source, 200);
        EXPECT_TRUE(played.completed) << d.name;
        // The undamaged file fills 40 buffers exactly and completes with one silent buffer more,
        // which makes 41 the most that can be right.
        EXPECT_LE(played.buffers, 41) << d.name << ": damaged data must not count as music";
        EXPECT_GT(played.buffers, 10) << d.name << ": the music after the damage still plays";
    }
}

TEST(OggVorbisSource, openTellsAMissingFileFromOneThatIsNotOggVorbis)
{
    TempFolder dir;
    std::ofstream(dir / "text.ogg") << "This is not an Ogg Vorbis file, only a few words of text.";
    // One source serves both attempts, so a failed open must leave it able to try another file and
    // report that one's own result.
    OggVorbisSource source;
    EXPECT_EQ(source.open(dir / "missing.ogg"), OggVorbisSource::OpenResult::CannotOpenFile);
    EXPECT_EQ(source.open(dir / "text.ogg"), OggVorbisSource::OpenResult::FormatError);
    EXPECT_FALSE(source.isOpen());
    std::vector<std::int16_t> out(2 * 16, 5);
    // With nothing open there is nothing to wait for, and rendering must say Complete rather than
    // let a stream run on.
    EXPECT_EQ(source.renderOnAudioThread(out.data(), 16), RenderResult::Complete);
}

TEST(OggVorbisSource, theWaveVolumeScalesTheMusic)
{
    TempFolder dir;
    const long rate = 44100;
    writeOggFile(dir / "m.ogg", 2, rate, 4096, [&](std::size_t f, int) { return sine(440.0, 0.5, f, rate); });
    glimra::sound::VolumeService volume;
    OggVorbisSource source(&volume);
    ASSERT_EQ(source.open(dir / "m.ogg"), OggVorbisSource::OpenResult::Opened);
    std::vector<std::int16_t> full(2 * 2048);
    source.waitUntilDecodedAhead(2048);
    source.renderOnAudioThread(full.data(), 2048);

    volume.setValue(glimra::sound::VolumeService::Line::Wave, 16384); // a quarter
    // The rewind makes both renderings cover the same frames, so they can be compared sample by
    // sample.
    source.seek(0.0);
    std::vector<std::int16_t> quiet(2 * 2048);
    source.waitUntilDecodedAhead(2048);
    source.renderOnAudioThread(quiet.data(), 2048);
    // The odd step makes the checked samples alternate between left (0, 194) and right (97, 291).
    // The tolerance of 1 allows for rounding: 1003 / 4 gives 250 here, while rounding 250.75 gives
    // 251.
    for (std::size_t i = 0; i < full.size(); i += 97)
        EXPECT_NEAR(quiet[i], full[i] / 4, 1) << i;
}

TEST(OggVorbisSource, anUnderrunPlaysWhatIsDecodedThenSilenceIsCountedAndTheMusicGoesOnFromTheNextSample)
{
    TempFolder dir;
    const long rate = 44100;
    // Never at zero, so that silence shows where the decoded samples ran out.
    writeOggFile(dir / "long.ogg", 2, rate, 3 * static_cast<std::size_t>(rate),
                 [&](std::size_t f, int) { return 0.3f + sine(440.0, 0.2, f, rate); });
    const std::vector<std::int16_t> direct = decodeDirectly(dir / "long.ogg");
    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "long.ogg"), OggVorbisSource::OpenResult::Opened);
    // With the queue as full as the decoder fills it, the decoder waits for room: a callback
    // asking for more than is queued must find exactly what is there.
    source.waitUntilDecodedAhead(source.aheadCapacityFrames());
    const std::size_t ahead = source.framesDecodedAhead();
    // Guards against passing with a queue that hardly filled, where the comparison below would
    // prove little.
    ASSERT_GT(ahead, source.aheadCapacityFrames() / 2);

    // The request goes 1000 frames past the queue, so the output must be the queued music followed
    // by 1000 frames of silence.
    const std::size_t asked = ahead + 1000;
    std::vector<std::int16_t> out(2 * asked, 1234);
    EXPECT_EQ(source.renderOnAudioThread(out.data(), asked), RenderResult::Continue);
    EXPECT_EQ(source.underruns(), 1u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + static_cast<long>(2 * ahead)),
              firstOf(direct, 2 * ahead));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(2 * ahead), out.end(),
                            [](std::int16_t s) { return s == 0; }));

    source.waitUntilDecodedAhead(OggVorbisSource::kFramesPerBuffer);
    std::vector<std::int16_t> next(2 * OggVorbisSource::kFramesPerBuffer);
    EXPECT_EQ(source.renderOnAudioThread(next.data(), OggVorbisSource::kFramesPerBuffer),
              RenderResult::Continue);
    // The music must resume at frame ahead, not at ahead + 1000: the silent frames delay it but
    // use none of it up.
    EXPECT_EQ(next, std::vector<std::int16_t>(direct.begin() + static_cast<long>(2 * ahead),
                                              direct.begin() + static_cast<long>(2 * ahead + next.size())))
        << "nothing is skipped over the gap";
    // A render with enough decoded ahead must not add to the count.
    EXPECT_EQ(source.underruns(), 1u);
}

TEST(OggVorbisSource, seekingWhileMusicWaitsDecodedAheadPlaysWhatADirectDecodeGivesAtThatTime)
{
    TempFolder dir;
    const long rate = 44100;
    writeOggFile(dir / "four.ogg", 2, rate, 4 * static_cast<std::size_t>(rate),
                 [&](std::size_t f, int c) { return sine(c == 0 ? 440.0 : 550.0, 0.5, f, rate); });
    // The cases below share this source, so each seek starts from wherever the case before it
    // stopped, not from a fresh file.
    OggVorbisSource source;
    ASSERT_EQ(source.open(dir / "four.ogg"), OggVorbisSource::OpenResult::Opened);
    const std::size_t samples = 4 * 2 * OggVorbisSource::kFramesPerBuffer;
    Played played = playToTheEnd(source, 3);
    // Establishes that plain playing matches the direct decode before any seek, so a later
    // mismatch points to the seeking.
    ASSERT_EQ(played.samples, firstOf(decodeDirectly(dir / "four.ogg"), played.samples.size()));

    struct Case
    {
        double seconds;
        bool queueFull; // seek once the decoder has filled the queue, or while it still decodes
    };
    // Forward beyond the queue, back to a time still queued, a rewind, and the last second.
    for (const Case c :
         {Case{2.0, true}, Case{0.5, false}, Case{0.0, true}, Case{1.0, false}, Case{3.0, true}}) {
        // A full queue means the decoder is waiting for room when the seek comes; without this
        // wait the seek may reach it in the middle of decoding. The result must be the same either
        // way.
        if (c.queueFull)
            source.waitUntilDecodedAhead(source.aheadCapacityFrames());
        source.seek(c.seconds);
        played = playToTheEnd(source, 4);
        EXPECT_EQ(played.samples, firstOf(decodeDirectly(dir / "four.ogg", c.seconds), samples)) << c.seconds;
    }
    // playToTheEnd waits before each buffer, so samples dropped by a seek must not show up as an
    // underrun.
    EXPECT_EQ(source.underruns(), 0u);
}

TEST(OggVorbisSource, theEndReachedThroughTheQueueCompletesAtTheSameBufferAsDecodingOnTheCallersThread)
{
    struct Case
    {
        int channels;
        long rate;
        std::size_t frames;
    };
    constexpr std::size_t kBuffer = OggVorbisSource::kFramesPerBuffer;
    const Case cases[] = {
        {2, 44100, 20 * kBuffer},    // the last buffer is full: one silent buffer completes
        {2, 44100, 44100 + 1500},    // longer than the queue: the end comes after a wrap
        {1, 8000, 3 * kBuffer + 1},  // one frame into the last buffer
        {2, 44100, 300},             // less than a buffer
        {3, 44100, 2 * kBuffer + 9}, // mixed down to stereo
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
        TempFolder dir;
        // Each channel gets its own tone (300, 600, 900 Hz), so swapped channels would show, and
        // the offset of 0.2 keeps the sound from resting at zero, which makes the exact end
        // visible.
        writeOggFile(dir / "m.ogg", c.channels, c.rate, c.frames,
                     [&](std::size_t f, int ch) { return 0.2f + sine(300.0 * (ch + 1), 0.3, f, c.rate); });

        OggVorbisSource ahead;
        ASSERT_EQ(ahead.open(dir / "m.ogg"), OggVorbisSource::OpenResult::Opened);
        const Played played = playToTheEnd(ahead);
        // Decodes the same file without the thread that works ahead, as a reference for both the
        // samples and the buffer in which the end is noticed.
        OggVorbisSource onCaller(nullptr, OggVorbisSource::Decoding::OnCallerThread);
        ASSERT_EQ(onCaller.open(dir / "m.ogg"), OggVorbisSource::OpenResult::Opened);
        const Played offline = playToTheEnd(onCaller);

        EXPECT_TRUE(played.completed);
        // Whole buffers plus one: 20 full buffers give 21, as the end shows only in a silent one,
        // 3 buffers and a frame give 4, and 300 frames give 1.
        EXPECT_EQ(played.buffers, static_cast<int>(c.frames / kBuffer) + 1);
        EXPECT_EQ(ahead.underruns(), 0u);
        EXPECT_EQ(offline.buffers, played.buffers);
        EXPECT_EQ(offline.samples, played.samples);
        // A direct decode of three channels is still interleaved by three, so it cannot be
        // compared with the stereo mix.
        if (c.channels <= 2) {
            const std::vector<std::int16_t> direct = decodeDirectly(dir / "m.ogg");
            // The file must decode to exactly the number of frames encoded, or the buffer counts
            // above would rest on a wrong length.
            ASSERT_EQ(direct.size(), c.frames * static_cast<std::size_t>(c.channels));
            EXPECT_EQ(played.samples, firstOf(direct, played.samples.size())) << "then silence";
        }
    }
}
