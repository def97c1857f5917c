#pragma once

#include <QString>

namespace korvel {

// The application's name: the file name of the program as it was started, without its
// extension ("/usr/bin/korvel" and "korvel.exe" both give "korvel").
QString ApplicationNameFromProgramPath(const QString& programPath);

}  // namespace korvel
