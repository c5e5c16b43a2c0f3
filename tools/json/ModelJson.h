#pragma once

#include "model/CDisplay.h"
#include "model/CPresets.h"

#include <QByteArray>
#include <QJsonObject>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimra::cli {

//! JSON that does not describe a model object: bad syntax, an unknown key, a wrong type or a
//! number outside signed 32-bit. what() names the offending key by its path in the document,
//! for example patterns[1].envelopes[0].nodes[3].
class JsonError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

//! The display as indented JSON text in UTF-8: every key present, in the fixed order of a
//! program file, numbers as stored and strings decoded from Windows-1252. Deterministic, and
//! linear in the size of the display.
std::string displayToJsonText(const model::CDisplay& display);

//! {"presets": [DISPLAY, ...]} for a presets file.
std::string presetsToJsonText(const model::CPresets& presets);

//! Parses JSON text whose root must be an object; throws JsonError with the place of a
//! syntax error.
QJsonObject parseJsonObject(const QByteArray& text);

//! A display from a JSON DISPLAY object. A missing key takes the value of a default object of
//! its class; envelope nodes are stored exactly as given, so that dump then build gives back
//! the same bytes. Strings are encoded to Windows-1252; characters without a Windows-1252
//! form become "?", and when lossy is given the path of each string so changed is added to
//! it (for example patterns[0].name). Throws JsonError.
std::unique_ptr<model::CDisplay> displayFromJson(const QJsonObject& object,
                                                 std::vector<std::string>* lossy = nullptr);

} // namespace glimra::cli
