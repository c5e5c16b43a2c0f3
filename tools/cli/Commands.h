#pragma once

#include <QString>
#include <QStringList>

namespace glimra::cli {

// Each command takes its own arguments (without the command name) and returns the exit
// status: 0 success, 1 failure, 2 wrong usage.
int runDump(const QStringList& args);
int runBuild(const QStringList& args);
int runList(const QStringList& args);
int runTrace(const QStringList& args);
int runFromMidi(const QStringList& args);
int runRenderAudio(const QStringList& args);
int runEdit(const QStringList& args);

//! Prints the usage text on standard error and returns 2.
int usageError(const char* message = nullptr);
int usageError(const QString& message);

} // namespace glimra::cli
