#include "MidiConversion.h"

#include "EnvelopeNodeQueue.h"
#include "model/Cp1252.h"
#include "model/ProgramFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace glimra::midiimport {

namespace {

using model::CDisplay;
using model::CProgram;
using model::DisplayHeader;

// The values an envelope rests at between notes.
constexpr std::int32_t kRestingFlicker = 128; // ms
constexpr std::int32_t kReturnLead = 10;      // ms before a note where the envelope leaves its resting value
constexpr std::int32_t kTailTime = 10000;     // ms of program after the last note

// Where the progress bar stands as a conversion goes, in percent.
constexpr int kProgressReading = 10;     // the file is being read
constexpr int kProgressChecking = 25;    // the read record is being checked
constexpr int kProgressChecked = 50;     // the checks are done
constexpr int kProgressTempoClosed = 60; // a closing tempo change follows the last note
constexpr int kProgressNotesTimed = 70;  // every note has its time in ms
constexpr int kProgressProgramMade = 70; // the program stands, still without patterns
constexpr int kProgressPatterns = 70;    // plus the channel: the patterns are made channel by channel
constexpr int kProgressNodes = 85;       // the notes' nodes are added, in kNodeSteps whole steps
constexpr int kNodeSteps = 15;

std::int32_t flickerValue(int s, int velocity)
{
    if (velocity == 0)
        return kRestingFlicker;
    // 19/127: s = 0 gives 1000 ms, s = 127 gives 50 ms.
    return static_cast<std::int32_t>(std::trunc(1000.0 / (s * 0.149606299212598437 + 1.0)));
}

struct Rgb
{
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
};

//! Rising values run from red through magenta, blue and cyan to green.
Rgb colourValues(int s, int velocity)
{
    if (velocity == 0)
        return {};
    constexpr double k = 0.03125;
    const double red = s <= 31 ? 255.0 : s <= 64 ? 255.0 - (s - 32) * k * 255.0 : 0.0;
    const double green = s <= 63 ? 0.0 : s <= 96 ? (s - 64) * k * 255.0 : 255.0;
    const double blue = s <= 31 ? s * 255.0 * k : s <= 96 ? 255.0 : 255.0 - (s - 96) * k * 255.0;
    return {static_cast<std::int32_t>(std::trunc(red)), static_cast<std::int32_t>(std::trunc(green)),
            static_cast<std::int32_t>(std::trunc(blue))};
}

//! The MIDI value that drives target: the pitch when it is mapped there, else the velocity
//! when that is, else none (-1).
int drivingValue(const MidiMapping& mapping, int target, const MidiNoteEvent& note)
{
    if (mapping.pitchTarget == target)
        return note.note;
    if (mapping.velocityTarget == target)
        return note.velocity;
    return -1;
}

//! Keeps track of the progress window, which a failed check closes early.
class Progress
{
public:
    Progress(MidiConversionUi& ui, bool open) : m_ui(ui), m_open(open) {}

    void set(int position)
    {
        if (m_open)
            m_ui.setProgress(position);
    }
    void close()
    {
        if (m_open) {
            m_ui.closeProgress();
            m_open = false;
        }
    }

private:
    MidiConversionUi& m_ui;
    bool m_open;
};

class BusyScope
{
public:
    explicit BusyScope(MidiConversionUi& ui) : m_ui(ui) { m_ui.setBusy(true); }
    ~BusyScope() { m_ui.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    MidiConversionUi& m_ui;
};

//! Two checks, each on its own, so that one file can give both messages. A file without a
//! tempo change passes: it plays at the default tempo throughout (see giveDefaultTempo).
bool checkRecord(const MidiReadRecord& record, MidiConversionUi& ui, Progress& progress)
{
    bool ok = true;
    const auto failWith = [&](report::Cause cause) {
        progress.close();
        ui.showMessage({cause, {}});
        ok = false;
    };
    if (!record.readOk())
        failWith(report::Cause::MidiReadFailed);
    if (record.notes.empty())
        failWith(report::Cause::NoNotes);
    return ok;
}

//! A MIDI file that sets no tempo plays at 120 beats a minute from its start, as the
//! standard has it; it gets that tempo as one change at tick 0, so that the closing change
//! and the note times below have a change to count from. The reader only passes files
//! timed in ticks per quarter note (never a division of 0), so every file it reads can be
//! timed this way.
void giveDefaultTempo(MidiReadRecord& record)
{
    if (!record.tempos.empty())
        return;
    MidiTempoChange start;
    start.quarterLength = MidiReadRecord::kDefaultQuarterLength;
    record.tempos.push_back(start);
}

//! Makes sure the last note lies at or before the last tempo change, so that every note
//! finds the change in force at its tick.
void appendClosingTempo(MidiReadRecord& record)
{
    std::int32_t lastNoteTick = std::numeric_limits<std::int32_t>::min();
    for (const auto& note : record.notes)
        lastNoteTick = std::max(lastNoteTick, note.tick);
    const MidiTempoChange last = record.tempos.back();
    if (last.tick >= lastNoteTick)
        return;
    const std::int64_t tick = std::int64_t{lastNoteTick} + 4 * std::int64_t{record.division};
    MidiTempoChange closing;
    closing.tick =
        static_cast<std::int32_t>(std::min<std::int64_t>(tick, std::numeric_limits<std::int32_t>::max()));
    closing.quarterLength = last.quarterLength;
    closing.time = addMs(
        ticksToMs(static_cast<double>(tick - last.tick), record.division, last.quarterLength), last.time);
    record.tempos.push_back(closing);
}

//! Times every note in ms from the tempo change in force at its tick; returns the channel
//! set and the latest note time.
std::pair<std::uint16_t, std::int32_t> timeNotes(MidiReadRecord& record)
{
    const auto& tempos = record.tempos;
    const bool ordered = std::is_sorted(tempos.begin(), tempos.end(),
                                        [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::uint16_t channels = 0;
    std::int32_t latest = -1;
    for (auto& note : record.notes) {
        channels = static_cast<std::uint16_t>(channels | (1u << (note.channel & 0x0F)));
        // The first change at or after the note's tick; the one before it is in force.
        const auto atOrAfter = [&note](const MidiTempoChange& t) { return t.tick >= note.tick; };
        auto next =
            ordered ? std::partition_point(tempos.begin(), tempos.end(),
                                           [&note](const MidiTempoChange& t) { return t.tick < note.tick; })
                    : std::find_if(tempos.begin(), tempos.end(), atOrAfter);
        if (next == tempos.begin()) {
            // Before the first change the file plays at the default tempo from tick 0, as
            // the chained tempo times assume.
            note.time = ticksToMs(note.tick, record.division, MidiReadRecord::kDefaultQuarterLength);
        } else {
            const MidiTempoChange& in = *(next - 1);
            note.time =
                addMs(ticksToMs(static_cast<double>(note.tick) - in.tick, record.division, in.quarterLength),
                      in.time);
        }
        latest = std::max(latest, note.time);
    }
    return {channels, latest};
}

void giveTwoNodes(model::CEnvelope& envelope, std::int32_t duration, std::int32_t value)
{
    envelope.addNode(0, value);
    envelope.addNode(duration, value);
}

//! Whether the notes can reach envelope under mapping.
bool reachable(const MidiMapping& mapping, int envelope)
{
    return mapping.targets(envelope == model::kFlicker    ? kTargetFlicker
                           : envelope == model::kContrast ? kTargetContrast
                                                          : kTargetColour);
}

//! How many patterns the channels in channelSet make: one each, at most kMaxMidiPatterns.
int patternCount(std::uint16_t channelSet, MidiConversionUi& ui)
{
    int channelCount = std::popcount(channelSet);
    if (channelCount > kMaxMidiPatterns) {
        ui.showMessage({report::Cause::TooManyChannels, {}});
        channelCount = kMaxMidiPatterns;
    }
    return channelCount;
}

//! The generated program without its patterns: one row of eight cells per pattern, the MIDI
//! file as its music.
std::unique_ptr<CDisplay> newDisplay(const std::string& name, const std::filesystem::path& midiPath, int rows,
                                     std::int32_t duration)
{
    auto display = std::make_unique<CDisplay>(DisplayHeader{.name = name,
                                                            .duration = duration,
                                                            .reserved1 = 1,
                                                            .columns = 8,
                                                            .rows = rows,
                                                            .cellWidth = 32,
                                                            .cellHeight = 32,
                                                            .padding = 0});
    display->constrain = false;
    display->soundPattern = -1;
    display->reserved2 = 1;
    display->midiFile = model::displayPath(midiPath);
    display->oggFile.clear();
    display->waveVolume = 0;
    display->midiVolume = kMidiVolumeRange;
    display->rootOctave = 0;
    display->rootNote = 0;
    display->soundOptions = model::kSoundMidi;
    return display;
}

//! The pattern of each channel; channels past the thirteenth pattern have none and share the
//! last one. Each pattern's envelopes take their note nodes through a queue.
class ChannelPatterns
{
public:
    struct Pattern
    {
        CProgram* program = nullptr;
        std::array<EnvelopeNodeQueue, model::kEnvelopeCount> nodes;
    };

    explicit ChannelPatterns(int count) : m_patterns(static_cast<std::size_t>(count))
    {
        m_indexOfChannel.fill(-1);
    }

    //! Gives channel the next pattern, which shows program (borrowed); returns how many
    //! patterns are made.
    int add(int channel, CProgram* program)
    {
        m_patterns[static_cast<std::size_t>(m_made)].program = program;
        m_indexOfChannel[static_cast<std::size_t>(channel)] = m_made;
        return ++m_made;
    }
    int made() const { return m_made; }

    //! Where the pattern that the notes of channel go to stands.
    std::size_t indexOf(int channel) const
    {
        const int index = m_indexOfChannel[static_cast<std::size_t>(channel & 0x0F)];
        return index >= 0 ? static_cast<std::size_t>(index) : m_patterns.size() - 1;
    }
    Pattern& of(int channel) { return m_patterns[indexOf(channel)]; }

    std::size_t size() const { return m_patterns.size(); }
    Pattern& operator[](std::size_t index) { return m_patterns[index]; }

private:
    std::vector<Pattern> m_patterns;
    std::array<int, 16> m_indexOfChannel;
    int m_made = 0;
};

//! One pattern per channel in channelSet, in channel order, at most kMaxMidiPatterns: a row
//! of eight cells with resting envelopes. Moves the progress bar one step per channel looked at.
void addChannelPatterns(CDisplay& display, ChannelPatterns& patterns, std::uint16_t channelSet,
                        const MidiMapping& mapping, Progress& progress)
{
    const bool colourTarget = mapping.targets(kTargetColour);
    const std::int32_t duration = display.duration;
    for (int c = 0; c < 16; ++c) {
        if ((channelSet & (1u << c)) != 0) {
            const int row = patterns.made();
            const std::string patternName = "Channel " + std::to_string(c);
            auto program = std::make_unique<CProgram>(patternName, duration);
            program->pattern = std::make_unique<model::CPattern>(patternName);
            program->pattern->border = 1;
            for (int column = 0; column < 8; ++column)
                program->pattern->addCell(column, row);
            const std::int32_t w = 128 - 4 * c;
            const std::int32_t m = 255 - 8 * c;
            giveTwoNodes(program->envelope(model::kFlicker), duration, colourTarget ? kRestingFlicker : w);
            giveTwoNodes(program->envelope(model::kRed), duration, colourTarget ? 0 : m);
            giveTwoNodes(program->envelope(model::kGreen), duration, 0);
            giveTwoNodes(program->envelope(model::kBlue), duration, 0);
            giveTwoNodes(program->envelope(model::kContrast), duration, 0);
            const int made = patterns.add(c, program.get());
            display.appendProgram(std::move(program));
            if (made == kMaxMidiPatterns)
                break;
        }
        progress.set(kProgressPatterns + c);
    }
}

//! Room for a return node and a note node per note in each envelope a note can reach.
void reserveNodes(ChannelPatterns& patterns, const std::vector<MidiNoteEvent>& notes,
                  const MidiMapping& mapping)
{
    std::vector<std::size_t> notesOf(patterns.size());
    for (const MidiNoteEvent& note : notes)
        ++notesOf[patterns.indexOf(note.channel)];
    for (std::size_t p = 0; p < patterns.size(); ++p)
        for (int e = 0; e < model::kEnvelopeCount; ++e)
            if (reachable(mapping, e))
                patterns[p].nodes[static_cast<std::size_t>(e)].reserve(2 * notesOf[p]);
}

//! A note's nodes: the reachable envelopes return to rest just before it, and the envelopes
//! its pitch and velocity drive take their values at it.
void addNoteNodes(std::array<EnvelopeNodeQueue, model::kEnvelopeCount>& nodes, const MidiNoteEvent& note,
                  const MidiMapping& mapping)
{
    const std::int32_t t = note.time;
    const int v = note.velocity;
    if (t > kReturnLead) {
        const std::int32_t back = t - kReturnLead;
        if (mapping.targets(kTargetFlicker))
            nodes[model::kFlicker].add(back, kRestingFlicker);
        if (mapping.targets(kTargetColour)) {
            nodes[model::kRed].add(back, 0);
            nodes[model::kGreen].add(back, 0);
            nodes[model::kBlue].add(back, 0);
        }
        if (mapping.targets(kTargetContrast))
            nodes[model::kContrast].add(back, 0);
    }
    if (const int s = drivingValue(mapping, kTargetFlicker, note); s >= 0)
        nodes[model::kFlicker].add(t, flickerValue(s, v));
    if (const int s = drivingValue(mapping, kTargetColour, note); s >= 0) {
        const Rgb rgb = colourValues(s, v);
        nodes[model::kRed].add(t, rgb.red);
        nodes[model::kBlue].add(t, rgb.blue);
        nodes[model::kGreen].add(t, rgb.green);
    }
    if (const int s = drivingValue(mapping, kTargetContrast, note); s >= 0)
        nodes[model::kContrast].add(t, v != 0 ? s : 0);
}

//! Every note's nodes into its pattern's queues; the progress bar moves in kNodeSteps whole
//! steps over the notes, each sent once.
void addAllNoteNodes(ChannelPatterns& patterns, const std::vector<MidiNoteEvent>& notes,
                     const MidiMapping& mapping, Progress& progress)
{
    const std::size_t count = notes.size();
    int shown = -1;
    for (std::size_t i = 0; i < count; ++i) {
        if (const int position = kProgressNodes + static_cast<int>((kNodeSteps * i) / count);
            position != shown) {
            progress.set(position);
            shown = position;
        }
        addNoteNodes(patterns.of(notes[i].channel).nodes, notes[i], mapping);
    }
}

void applyNodes(ChannelPatterns& patterns)
{
    for (std::size_t p = 0; p < patterns.size(); ++p)
        for (int e = 0; e < model::kEnvelopeCount; ++e)
            patterns[p].nodes[static_cast<std::size_t>(e)].applyTo(patterns[p].program->envelope(e));
}

std::unique_ptr<CDisplay> convert(MidiReadRecord& record, const std::filesystem::path& midiPath,
                                  MidiConversionUi& ui, Progress& progress)
{
    progress.set(kProgressChecking);
    const std::string name = programNameFromMidiPath(midiPath);

    const bool ok = checkRecord(record, ui, progress);
    progress.set(kProgressChecked);
    if (!ok)
        return nullptr;

    BusyScope busy(ui);
    giveDefaultTempo(record);
    appendClosingTempo(record);
    progress.set(kProgressTempoClosed);

    const auto [channelSet, latestTime] = timeNotes(record);
    progress.set(kProgressNotesTimed);
    const int count = patternCount(channelSet, ui);
    auto display = newDisplay(name, midiPath, count, addMs(latestTime, kTailTime));
    progress.set(kProgressProgramMade);

    const MidiMapping mapping = ui.chooseMapping(MidiMapping{});
    ChannelPatterns patterns(count);
    addChannelPatterns(*display, patterns, channelSet, mapping, progress);
    reserveNodes(patterns, record.notes, mapping);
    addAllNoteNodes(patterns, record.notes, mapping, progress);
    applyNodes(patterns);
    return display;
}

//! Whatever happens, the record's lists are emptied and the progress window goes.
std::unique_ptr<CDisplay> convertAndClean(MidiReadRecord& record, const std::filesystem::path& midiPath,
                                          MidiConversionUi& ui, Progress& progress)
{
    struct Cleanup
    {
        MidiReadRecord& record;
        Progress& progress;
        ~Cleanup()
        {
            record.clear();
            progress.close();
        }
    } cleanup{record, progress};
    return convert(record, midiPath, ui, progress);
}

} // namespace

std::string programNameFromMidiPath(const std::filesystem::path& path)
{
    std::string name = path.filename().string();
    // Four characters, not bytes: a UTF-8 character is a lead byte and its continuation bytes.
    std::size_t end = name.size();
    for (int i = 0; i < 4 && end > 0; ++i) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0u) == 0x80u)
            --end;
    }
    name.resize(end);
    return model::utf8ToCp1252(name);
}

std::unique_ptr<CDisplay> convertMidiRecord(MidiReadRecord& record, const std::filesystem::path& midiPath,
                                            MidiConversionUi& ui)
{
    Progress progress(ui, true);
    return convertAndClean(record, midiPath, ui, progress);
}

std::unique_ptr<CDisplay> convertMidiFile(const std::filesystem::path& path, MidiReadRecord& record,
                                          MidiConversionUi& ui)
{
    ui.openProgress();
    Progress progress(ui, true);
    progress.set(kProgressReading);
    {
        BusyScope busy(ui);
        record.readFile(path);
    }
    return convertAndClean(record, path, ui, progress);
}

} // namespace glimra::midiimport
