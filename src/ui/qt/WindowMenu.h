#pragma once

#include <QString>
#include <optional>
#include <vector>

class QPoint;
class QWidget;

namespace korvel {

// The window menu, in place of a title bar's system menu: the desktop's own Minimize and Close,
// then the program's entries, each after a separator. An '&' in an entry's text marks its
// access key.
class WindowMenu {
 public:
  void Append(const QString& text, int command);

  // Shows the menu at globalPos until the user chooses or dismisses it. Minimize and Close act
  // on the window here; a program entry is answered with its command.
  std::optional<int> Exec(QWidget& window, const QPoint& globalPos) const;

 private:
  struct Entry {
    QString text;
    int command;
  };
  std::vector<Entry> entries_;
};

}  // namespace korvel
