#include "CliSupport.h"
#include "Commands.h"
#include "messages/MessageTable.h"
#include "midiimport/MidiConversion.h"

#include <optional>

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

//! No window: the conversion's messages go to standard error, the mapping is the one given
//! on the command line.
class CommandLineUi : public midiimport::MidiConversionUi
{
public:
    explicit CommandLineUi(midiimport::MidiMapping mapping) : m_mapping(mapping) {}

    void showMessage(const report::Report& report) override { printError(messages::messageText(report)); }
    midiimport::MidiMapping chooseMapping(midiimport::MidiMapping) override { return m_mapping; }

private:
    midiimport::MidiMapping m_mapping;
};

} // namespace

// from-midi IN.mid -o OUT.glm [--pitch T] [--velocity T]: a program generated from a MIDI file
// as the New flow generates it, with the mapping given instead of asked for.
int runFromMidi(const QStringList& args)
{
    QString input;
    QString output;
    midiimport::MidiMapping mapping; // pitch to flicker, velocity to colour
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-o") || arg == QLatin1String("--pitch") ||
            arg == QLatin1String("--velocity")) {
            if (i + 1 == args.size())
                return usageError(qPrintable(QStringLiteral("from-midi: %1 needs a value").arg(arg)));
            const QString value = args[++i];
            if (arg == QLatin1String("-o")) {
                if (!output.isEmpty())
                    return usageError("from-midi takes one output file");
                output = value;
                continue;
            }
            const std::optional<int> target = targetNamed(value);
            if (!target)
                return usageError(
                    qPrintable(QStringLiteral("from-midi: %1 takes flicker, colour or contrast, not '%2'")
                                   .arg(arg, value)));
            (arg == QLatin1String("--pitch") ? mapping.pitchTarget : mapping.velocityTarget) = *target;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return usageError(qPrintable(QStringLiteral("from-midi: unknown option '%1'").arg(arg)));
        } else if (!input.isEmpty()) {
            return usageError("from-midi takes one MIDI file");
        } else {
            input = arg;
        }
    }
    if (input.isEmpty() || output.isEmpty())
        return usageError("from-midi needs a MIDI file and -o with the output file");
    if (mapping.pitchTarget == mapping.velocityTarget)
        return usageError("from-midi: pitch and velocity cannot drive the same envelope");

    const std::filesystem::path inputPath = argumentPath(input);
    const std::filesystem::path outputPath = argumentPath(output);
    midiimport::MidiReadRecord record;
    CommandLineUi ui(mapping);
    const auto display = midiimport::convertMidiFile(inputPath, record, ui);
    if (!display) {
        if (!record.readOk())
            printError(inputPath.string() + ": " + record.error());
        return 1;
    }
    return reportFileFailures(outputPath, [&] { model::writeProgramFile(*display, outputPath); });
}

} // namespace glimra::cli
