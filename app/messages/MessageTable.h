#pragma once

#include "report/Report.h"

#include <string>

namespace glimra::messages {

//! The text the user reads for a report: the cause's message with its one "%s" replaced by
//! the detail; a message without "%s" leaves the detail out. UTF-8 apart from the detail's
//! own bytes; "\n" breaks lines. Any thread.
std::string messageText(const report::Report& report);

} // namespace glimra::messages
