#include "ui/qt/ApplicationName.h"

#include <QFileInfo>
#include <string>
#include <string_view>
#include <system_error>

namespace korvel {

QString ApplicationNameFromProgramPath(const QString& programPath) {
  const QString fileName = QFileInfo(programPath).fileName();
  const qsizetype lastDot = fileName.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts a hidden file's name; it is no extension.
  return lastDot > 0 ? fileName.left(lastDot) : fileName;
}

QString OwnApplicationName(const std::filesystem::path& ownFileLink) {
  std::error_code error;
  std::string path = std::filesystem::read_symlink(ownFileLink, error).string();
  if (error || path.empty()) {
    return QStringLiteral("korvel");
  }
  // The kernel marks the file of a program that was replaced or removed while it runs.
  constexpr std::string_view kGone = " (deleted)";
  if (path.ends_with(kGone)) {
    path.resize(path.size() - kGone.size());
  }
  return ApplicationNameFromProgramPath(
      QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace korvel
