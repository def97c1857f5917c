#pragma once

#include <QDialog>

namespace korvel {

// The About box: the application icon, the program's name and version, and OK. OK, Enter,
// Escape and the close command all end it.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace korvel
