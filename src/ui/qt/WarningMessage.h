#pragma once

class QString;
class QWidget;

namespace korvel {

// A modal box with the text, one OK button and a warning icon, titled with the application's
// name. Without a parent it stands on its own, as before any window exists.
void ShowWarningMessage(QWidget* parent, const QString& text);

}  // namespace korvel
