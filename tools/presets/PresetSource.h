#pragma once

#include "json/ModelJson.h"
#include <QByteArray>
#include <QJsonObject>
#include <memory>
#include <stdexcept>

namespace glimra::cli {

//! A preset that breaks a rule the program relies on; what() says where and why.
class PresetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! Rewrites one display of the preset source into plain DISPLAY JSON: fills the patterns'
//! cells and bounds from "map", gives a missing program or envelope duration its owner's,
//! a missing pattern an empty cell pattern, a cell pattern without a name its pattern's name,
//! and turns "m:ss" times into milliseconds.
//! Throws JsonError.
QJsonObject expandPresetSource(QJsonObject display);

//! Throws PresetError when the display is not fit to be a preset: geometry outside what the
//! editor accepts, cells outside the grid or shared by two patterns, envelopes that do not
//! run in order from 0 to their duration or hold values outside their range, or a sound
//! pattern that names no pattern.
void checkPreset(const model::CDisplay& display);

//! The presets of a whole source text {"presets": [DISPLAY, ...]}, each display expanded and
//! checked; the last one must be a template the New flow can use. Throws JsonError or
//! PresetError naming the preset by its index.
std::unique_ptr<model::CPresets> presetsFromSource(const QByteArray& text);

} // namespace glimra::cli
