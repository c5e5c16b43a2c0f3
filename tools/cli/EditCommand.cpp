/*
 * Applies a script of edits to a program file and writes the result to an output file. The command
 * line is checked first, then the program and the script are read, so bad usage or unreadable
 * input ends the run before the output is written. The script works through an EditProgramState
 * built on a copy, and ScriptPrompts collects the messages it prints. Edits return to the loaded
 * display only after a script that ended well.
 */
#include "CliSupport.h"
#include "Commands.h"
#include "editor/EditCopy.h"
#include "editor/EditProgramState.h"
#include "editor/EditScript.h"
#include "messages/MessageTable.h"

#include <charconv>
#include <optional>

namespace glimra::cli {

namespace {

//! A play position: whole milliseconds, not negative.
std::optional<std::int32_t> positionFrom(const QString& text)
{
    // Kept in a local because end points into this string.
    const std::string digits = text.toStdString();
    std::int32_t ms = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    // The whole text must be used up: "12ms" stops at the m and is refused. "3000000000" does not
    // fit 32 bits, and "-5" parses but is negative.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || ms < 0)
        return std::nullopt;
    return ms;
}

} // namespace

// edit IN.glm SCRIPT -o OUT.glm [--position MS]: the Edit Program dialog driven by a script
// instead of a user, over the same operations, then the program written as File > Save would.
int runEdit(const QStringList& args)
{
    const QString badPosition = QStringLiteral("edit: --position needs a number of milliseconds");
    const CliArguments line = parseArguments(
        {.options = {{.name = QStringLiteral("o"),
                      .missingValue = QStringLiteral("edit: -o needs a file name"),
                      .givenTwice = QStringLiteral("edit takes one output file"),
                      .required = true},
                     {.name = QStringLiteral("position"),
                      .missingValue = badPosition,
                      .refusal =
                          [badPosition](const QString& value) {
                              // An empty string tells parseArguments that the value is good.
                              return positionFrom(value) ? QString() : badPosition;
                          }}},
         .unknownOption = QStringLiteral("edit: unknown option '%1'"),
         .extraFile = QStringLiteral("edit takes one program file and one script"),
         .missing = QStringLiteral("edit needs a program file, a script and -o with the output file"),
         .files = 2},
        args);
    if (!line.error.isEmpty())
        return usageError(line.error);
    // A bad value was already refused above, so this yields the given position, or 0 without the
    // option.
    const std::int32_t position =
        positionFrom(line.values.value(QStringLiteral("position"), QStringLiteral("0"))).value_or(0);

    const std::filesystem::path inputPath = argumentPath(line.files[0]);
    const std::filesystem::path outputPath = argumentPath(line.values.value(QStringLiteral("o")));
    std::unique_ptr<model::CDisplay> display;
    if (const int status =
            reportFileFailures(inputPath, [&] { display = model::readProgramFile(inputPath); }))
        return status;
    std::string script;
    // Compared before argumentPath, which would turn "-" into a full path. A script file really
    // named "-" can be given as "./-".
    if (line.files[1] == QLatin1String("-")) {
        if (const int status = reportFileFailures("-", [&] { script = readStandardInput(); }))
            return status;
    } else {
        const std::filesystem::path scriptPath = argumentPath(line.files[1]);
        if (const int status = reportFileFailures(scriptPath, [&] { script = readWholeFile(scriptPath); }))
            return status;
    }

    editor::EditCopy copy = editor::copyForEditing(*display);
    editor::ScriptPrompts prompts(messages::messageText);
    editor::EditProgramState state(*copy.model, copy.settings, position, prompts);
    const editor::ScriptResult result = editor::runEditScript(script, state, prompts);
    // Printed messages come out before any error, including those from a script that failed
    // partway.
    for (const std::string& message : prompts.printed())
        printError(message);
    if (result.end == editor::ScriptEnd::Error) {
        printError(result.error);
        // Returns before the write, so a failing script leaves the output file untouched.
        return 2;
    }
    // With any other end, or with nothing changed, display is written as it was loaded.
    if (result.end == editor::ScriptEnd::Ok && state.changed())
        editor::buildBack(*display, state.model(), state.settings());
    return reportFileFailures(outputPath, [&] { model::writeProgramFile(*display, outputPath); });
}

} // namespace glimra::cli
