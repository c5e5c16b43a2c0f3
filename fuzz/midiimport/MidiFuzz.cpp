// Reads arbitrary bytes as a MIDI file and, when the read and the checks pass, converts it into
// a program and writes that program's bytes. Besides memory faults it traps on a program that
// breaks the envelope rules every builder keeps.
#include "midiimport/MidiConversion.h"
#include "model/ProgramFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkEnvelope(const glimra::model::CEnvelope& envelope, std::int32_t duration)
{
    check(envelope.duration() == duration);
    check(envelope.nodeCount() >= 2);
    check(envelope.node(0).time == 0);
    check(envelope.nodes().back().time == duration);
    for (std::size_t i = 1; i < envelope.nodeCount(); ++i)
        check(envelope.node(i - 1).time <= envelope.node(i).time);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace glimra::midiimport;
    MidiReadRecord record;
    record.readBytes(std::string_view(reinterpret_cast<const char*>(data), size));

    // The file's length picks one of the nine mappings, equal targets included.
    struct FixedMapping : MidiConversionUi
    {
        MidiMapping mapping;
        MidiMapping chooseMapping(MidiMapping) override { return mapping; }
    } ui;
    ui.mapping = {static_cast<int>(size % 3), static_cast<int>(size / 3 % 3)};

    const auto display = convertMidiRecord(record, "fuzz.mid", ui);
    check(record.notes.empty() && record.tempos.empty());
    if (!display)
        return 0;
    check(display->duration >= 10000);
    check(display->programCount() >= 1 && display->programCount() <= 13);
    check(static_cast<std::size_t>(display->rows) == display->programCount());
    for (std::size_t i = 0; i < display->programCount(); ++i) {
        const auto& program = display->program(i);
        check(program.pattern != nullptr && program.pattern->cells.size() == 8);
        for (int e = 0; e < glimra::model::kEnvelopeCount; ++e)
            checkEnvelope(program.envelope(e), display->duration);
    }
    const auto bytes = glimra::model::programBytes(*display);
    check(!bytes.empty());
    return 0;
}
