// glimra-presets SOURCE.json OUT.dat
//
// Writes presets.dat from its readable source, resources/presets.json. The source is
// {"presets": [DISPLAY, ...]} with DISPLAY as glimra-cli dumps it (so the output of
// `glimra-cli dump --presets presets.dat` is a valid source), plus these conveniences:
//
//   "map": ["AA..BB", ...]   on a display: one string per row from the top, one character per
//                            column; the letter A names pattern 0, B pattern 1 and so on, and
//                            '.' a cell of no pattern. Each pattern named in the map gets its
//                            cells in row order (left to right, top to bottom) and the box that
//                            holds them as its bounds; such a pattern gives neither "cells" nor
//                            "bounds" itself.
//   "duration" omitted       on a pattern: the display's duration; on an envelope: its
//                            pattern's duration.
//   "pattern" omitted        an empty cell pattern rather than none.
//   cell pattern "name"      omitted: the name of its pattern, as the editor gives it.
//   "m:ss" strings           any duration or node time may be written as minutes and two
//                            digits of seconds, "2:30" for 150000 ms.
//
// Every display is then checked: geometry within what the editor accepts, cells inside the
// grid and in one pattern only, envelopes running with increasing times from 0 to their
// duration with values in range, a sound pattern that names a pattern; the last display is
// the New flow's template, "New program", with two patterns of at least two cells each.
// Any failure stops the build with a message naming the place.

#include "PresetSource.h"
#include "model/Archive.h"
#include "model/ProgramFile.h"

#include <cstdio>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "glimra-presets: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: glimra-presets SOURCE.json OUT.dat\n", stderr);
        return 2;
    }
    const std::filesystem::path source = glimra::model::displayPath(argv[1]);
    const std::filesystem::path output = glimra::model::displayPath(argv[2]);
    try {
        glimra::model::FileSource file(source);
        std::string text;
        char buffer[65536];
        while (const std::size_t n = file.read(buffer, sizeof buffer))
            text.append(buffer, n);
        const auto presets = glimra::cli::presetsFromSource(QByteArray::fromStdString(text));
        glimra::model::writeFileSafely(output, [&](glimra::model::Archive& ar) { presets->serialize(ar); });
    } catch (const glimra::model::FileError& e) {
        return fail(e.what());
    } catch (const std::runtime_error& e) {
        return fail(source.string() + ": " + e.what());
    }
    return 0;
}
