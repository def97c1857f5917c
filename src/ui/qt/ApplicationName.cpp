#include "ui/qt/ApplicationName.h"

#include <QFileInfo>

namespace korvel {

QString ApplicationNameFromProgramPath(const QString& programPath) {
  const QString fileName = QFileInfo(programPath).fileName();
  const qsizetype lastDot = fileName.lastIndexOf(QLatin1Char('.'));
  // A leading dot starts a hidden file's name; it is no extension.
  return lastDot > 0 ? fileName.left(lastDot) : fileName;
}

}  // namespace korvel
