#include "CliSupport.h"
#include "Commands.h"
#include "messages/MessageTable.h"
#include "midiimport/MidiConversion.h"

#include <optional>
#include <string>
#include <vector>

namespace glimra::cli {

namespace {

std::optional<int> targetNamed(const QString& name)
{
    if (name == QLatin1String("flicker"))
        return midiimport::kTargetFlicker;
    if (name == QLatin1String("colour"))
        return midiimport::kTargetColour;
    if (name == QLatin1String("contrast"))
        return midiimport::kTargetContrast;
    return std::nullopt;
}

//! --pitch T or --velocity T: the envelope that the notes' pitch or velocity drives.
CliOption targetOption(const QString& name, const QString& needsValue)
{
    const QString refusal = QStringLiteral("from-midi: --%1 takes flicker, colour or contrast, not '%2'");
    return {.name = name, .missingValue = needsValue, .refusal = [name, refusal](const QString& value) {
                return targetNamed(value) ? QString() : refusal.arg(name, value);
            }};
}

//! No window: the conversion's messages are kept for standard error, the mapping is the one
//! given on the command line.
class CommandLineUi : public midiimport::MidiConversionUi
{
public:
    explicit CommandLineUi(midiimport::MidiMapping mapping) : m_mapping(mapping) {}

    void showMessage(const report::Report& report) override
    {
        m_messages.push_back(messages::messageText(report));
    }
    midiimport::MidiMapping chooseMapping(midiimport::MidiMapping) override { return m_mapping; }
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    midiimport::MidiMapping m_mapping;
    std::vector<std::string> m_messages;
};

} // namespace

// from-midi IN.mid -o OUT.glm [--pitch T] [--velocity T]: a program generated from a MIDI file
// as the New flow generates it, with the mapping given instead of asked for.
int runFromMidi(const QStringList& args)
{
    const QString needsValue = QStringLiteral("from-midi: %1 needs a value");
    const CliArguments line =
        parseArguments({.options = {{.name = QStringLiteral("o"),
                                     .missingValue = needsValue,
                                     .givenTwice = QStringLiteral("from-midi takes one output file"),
                                     .required = true},
                                    targetOption(QStringLiteral("pitch"), needsValue),
                                    targetOption(QStringLiteral("velocity"), needsValue)},
                        .unknownOption = QStringLiteral("from-midi: unknown option '%1'"),
                        .extraFile = QStringLiteral("from-midi takes one MIDI file"),
                        .missing = QStringLiteral("from-midi needs a MIDI file and -o with the output file")},
                       args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    midiimport::MidiMapping mapping; // pitch to flicker, velocity to colour
    if (const auto given = line.values.find(QStringLiteral("pitch")); given != line.values.end())
        mapping.pitchTarget = *targetNamed(*given);
    if (const auto given = line.values.find(QStringLiteral("velocity")); given != line.values.end())
        mapping.velocityTarget = *targetNamed(*given);
    if (mapping.pitchTarget == mapping.velocityTarget)
        return usageError("from-midi: pitch and velocity cannot drive the same envelope");

    const std::filesystem::path inputPath = argumentPath(line.files.front());
    const std::filesystem::path outputPath = argumentPath(line.values.value(QStringLiteral("o")));
    midiimport::MidiReadRecord record;
    CommandLineUi ui(mapping);
    const auto display = midiimport::convertMidiFile(inputPath, record, ui);
    // A file that could not be read gets its cause alone: the conversion's general messages
    // about it would only repeat that it failed.
    if (!record.readOk()) {
        printError(inputPath.string() + ": " + record.error());
        return 1;
    }
    for (const std::string& message : ui.messages())
        printError(message);
    if (!display)
        return 1;
    return reportFileFailures(outputPath, [&] { model::writeProgramFile(*display, outputPath); });
}

} // namespace glimra::cli
