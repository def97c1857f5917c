#pragma once

#include <QIcon>

namespace korvel {

// The application icon from the program's resources, at every size it ships in.
QIcon ApplicationIcon();

}  // namespace korvel
