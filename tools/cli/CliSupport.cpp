#include "CliSupport.h"

#include "model/FileNames.h"

#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

namespace glimra::cli {

namespace {

constexpr double kMostSeconds = 2147483.647;

std::optional<double> secondsFrom(const QString& text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    // Program times are whole milliseconds in 32 bits: a longer time cannot be played.
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > kMostSeconds)
        return std::nullopt;
    return seconds;
}

QString withArgument(QString message, const QString& argument)
{
    return message.replace(QLatin1String("%1"), argument);
}

//! Whether the last of names comes after count real ones: an empty name before it named nothing.
bool followsNames(const QStringList& names, qsizetype count)
{
    return !names.isEmpty() && std::count_if(names.cbegin(), names.cend() - 1,
                                             [](const QString& name) { return !name.isEmpty(); }) >= count;
}

//! The names that name something, in order.
QStringList realNames(const QStringList& names)
{
    QStringList real;
    std::copy_if(names.cbegin(), names.cend(), std::back_inserter(real),
                 [](const QString& name) { return !name.isEmpty(); });
    return real;
}

//! What is wrong with the command line that parser has just read, last being its last
//! argument, or an empty string. A value still to come is missing only when the line is whole.
QString problemWith(const CliSyntax& syntax, const QCommandLineParser& parser, bool parsed,
                    const QString& last, bool whole)
{
    if (!parser.unknownOptionNames().isEmpty())
        return withArgument(syntax.unknownOption, last);
    const QStringList found = parser.optionNames();
    for (const CliOption& option : syntax.options)
        if (!option.missingValue.isEmpty() && found.count(option.name) > parser.values(option.name).size())
            return whole ? withArgument(option.missingValue, last) : QString();
    if (!parsed) // a value given to an option that takes none
        return withArgument(syntax.unknownOption, last);

    for (const CliOption& option : syntax.options) {
        if (option.missingValue.isEmpty())
            continue;
        const QStringList values = parser.values(option.name);
        if (!option.givenTwice.isEmpty() && followsNames(values, 1))
            return option.givenTwice;
        if (option.refusal)
            for (const QString& value : values)
                if (QString refusal = option.refusal(value); !refusal.isEmpty())
                    return refusal;
    }
    const QStringList files = parser.positionalArguments();
    if (followsNames(files, syntax.files))
        return syntax.extraFile;
    if (!whole)
        return {};
    if (files.isEmpty() || files.last().isEmpty() || realNames(files).size() < syntax.files)
        return syntax.missing;
    for (const CliOption& option : syntax.options)
        if (option.required && parser.value(option.name).isEmpty())
            return syntax.missing;
    return {};
}

} // namespace

CliArguments parseArguments(const CliSyntax& syntax, const QStringList& args)
{
    QCommandLineParser parser;
    for (const CliOption& option : syntax.options)
        parser.addOption(QCommandLineOption(
            option.name, QString(), option.missingValue.isEmpty() ? QString() : QStringLiteral("value")));

    // The parser judges a command line as a whole, but the message is about the first argument
    // that makes it wrong: so the line is read one argument longer at a time until one does.
    const QStringList program{QStringLiteral("glimra-cli")};
    for (qsizetype count = args.isEmpty() ? 0 : 1; count <= args.size(); ++count) {
        const bool parsed = parser.parse(program + args.first(count));
        const QString last = count > 0 ? args[count - 1] : QString();
        if (QString error = problemWith(syntax, parser, parsed, last, count == args.size()); !error.isEmpty())
            return {.error = error};
    }

    CliArguments arguments;
    arguments.files = realNames(parser.positionalArguments());
    for (const CliOption& option : syntax.options)
        if (parser.isSet(option.name))
            arguments.values.insert(option.name, parser.value(option.name));
    return arguments;
}

CliOption secondsOption(const QString& message)
{
    return {.name = QStringLiteral("seconds"),
            .missingValue = message,
            .refusal = [message](const QString& value) { return secondsFrom(value) ? QString() : message; }};
}

double secondsGiven(const CliArguments& arguments, double otherwise)
{
    const auto given = arguments.values.find(QStringLiteral("seconds"));
    return given == arguments.values.end() ? otherwise : secondsFrom(*given).value_or(otherwise);
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromStdU16String(model::fileNameToText(argv[i])));
    return args;
}

std::filesystem::path argumentPath(const QString& argument)
{
    return std::filesystem::path(
        model::displayPath(std::filesystem::path(model::fileNameFromText(argument.toStdU16String()))));
}

std::unique_ptr<model::CPresets> readPresetsFile(const std::filesystem::path& path)
{
    model::FileSource source(path);
    model::Archive ar(source);
    auto presets = std::make_unique<model::CPresets>();
    presets->serialize(ar);
    return presets;
}

std::string readWholeFile(const std::filesystem::path& path)
{
    model::FileSource source(path);
    std::string bytes;
    char buffer[65536];
    while (const std::size_t n = source.read(buffer, sizeof buffer))
        bytes.append(buffer, n);
    return bytes;
}

std::string readStandardInput()
{
    std::string bytes;
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin))
        bytes.append(buffer, n);
    if (std::ferror(stdin))
        throw model::FileError("glimra-cli: reading standard input failed.");
    return bytes;
}

void printError(std::string_view message)
{
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
}

bool writeStandardOutput(std::string_view text)
{
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!ok)
        printError("glimra-cli: writing to standard output failed.");
    return ok;
}

} // namespace glimra::cli
