#pragma once

#include <QString>
#include <filesystem>

namespace korvel {

// The application's name: the file name of the program, without its extension
// ("/usr/bin/korvel" and "korvel.exe" both give "korvel").
QString ApplicationNameFromProgramPath(const QString& programPath);

// The application's name of the running program, from its own file as the kernel shows it
// through ownFileLink, not from argv[0], which whoever starts the program chooses. A file that
// was replaced since it started still gives its name; "korvel" when the link cannot be read.
QString OwnApplicationName(const std::filesystem::path& ownFileLink = "/proc/self/exe");

}  // namespace korvel
