#include "ui/qt/ApplicationIcon.h"

#include <QString>

// The resources live in a static library: they are registered on first use, since nothing else
// would pull them into the program.
static void RegisterIconResources() {
  Q_INIT_RESOURCE(korvel);
}

namespace korvel {

namespace {

constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

QIcon ApplicationIcon() {
  static const bool registered = (RegisterIconResources(), true);
  (void)registered;
  QIcon icon;
  for (int size : kIconSizes) {
    icon.addFile(QStringLiteral(":/icons/korvel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace korvel
