/*
 * Renders a program file's sound into a WAV file and turns each way it can go wrong into an exit
 * status. The steps run in a fixed order: command line, program file, renderer, length, output.
 * The output file is therefore opened only when the program has loaded, the renderer is prepared
 * and the length is known to fit.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "messages/MessageTable.h"
#include "offline/OfflineRenderer.h"
#include "offline/WavFileWriter.h"

#include <cmath>

namespace glimra::cli {

// render-audio FILE.glm -o OUT.wav [--seconds S]: the program's sound as playback would play
// it from the start, at full volume, rendered without a device into a 16-bit stereo WAV file.
int runRenderAudio(const QStringList& args)
{
    const CliArguments line = parseArguments(
        {.options = {{.name = QStringLiteral("o"),
                      .missingValue = QStringLiteral("render-audio: -o needs a value"),
                      .givenTwice = QStringLiteral("render-audio takes one output file"),
                      .required = true},
                     secondsOption(QStringLiteral(
                         "render-audio: --seconds needs a number of seconds from 0 to 2147483"))},
         .unknownOption = QStringLiteral("render-audio: unknown option '%1'"),
         .extraFile = QStringLiteral("render-audio takes one program file"),
         .missing = QStringLiteral("render-audio needs a program file and -o with the output file")},
        args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    const double seconds = secondsGiven(line, -1); // -1: the program's duration

    const std::filesystem::path inputPath = argumentPath(line.files.front());
    const std::filesystem::path outputPath = argumentPath(line.values.value(QStringLiteral("o")));
    std::unique_ptr<model::CDisplay> display;
    if (const int status =
            reportFileFailures(inputPath, [&] { display = model::readProgramFile(inputPath); }))
        return status;

    // The renderer is built on the display and asked for its rate and frame positions below, so
    // display has to stay alive until the function ends.
    offline::OfflineRenderer renderer(*display);
    const bool prepared = renderer.prepare();
    // Notices are printed whether or not preparation succeeded and leave the exit status alone;
    // failures are printed only when it did not succeed.
    for (const report::Report& notice : renderer.notices())
        printError(messages::messageText(notice));
    if (!prepared) {
        for (const report::Report& failure : renderer.failures())
            printError(messages::messageText(failure));
        return 1;
    }

    // A negative duration is raised to 0 before the cast, since as an unsigned number it would
    // become an enormous length. A given 2.5 seconds at 44100 frames a second makes 110250 frames.
    const std::uint64_t frames =
        seconds < 0 ? renderer.frameAtMs(static_cast<std::uint64_t>(std::max(display->duration, 0)))
                    : static_cast<std::uint64_t>(std::llround(seconds * renderer.sampleRate()));
    // A frame takes 2 bytes per channel. Dividing the limit instead of multiplying frames keeps
    // the comparison free of overflow.
    if (frames > offline::WavFileWriter::kMaxDataBytes / (2 * offline::OfflineRenderer::kChannels))
        return usageError("render-audio: that is more sound than one WAV file can hold");

    offline::WavFileWriter wav;
    // The chain stops at the first step that fails, so nothing is rendered into a file that did
    // not open, and success needs finish() to succeed too.
    if (!wav.open(outputPath, renderer.sampleRate(), offline::OfflineRenderer::kChannels) ||
        !renderer.render(frames, wav) || !wav.finish()) {
        printError("glimra-cli: render-audio: " + wav.error());
        return 1;
    }
    return 0;
}

} // namespace glimra::cli
