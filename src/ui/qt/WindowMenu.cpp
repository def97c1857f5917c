/*
 * Builds a fresh menu from the appended entries for each showing, then sorts the outcome: Minimize
 * and Close are carried out here, while a program entry's command goes back to the caller.
 */
#include "ui/qt/WindowMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace korvel {

void WindowMenu::Append(const QString& text, int command) {
  entries_.push_back({text, command});
}

std::optional<int> WindowMenu::Exec(QWidget& window, const QPoint& globalPos) const {
  QMenu menu(&window);
  menu.setObjectName(QStringLiteral("windowMenu"));
  QAction* minimize = menu.addAction(QStringLiteral("Mi&nimize"));
  QAction* close = menu.addAction(QStringLiteral("&Close"));
  for (const Entry& entry : entries_) {
    menu.addSeparator();
    // The command travels in the action's data and is read back once the menu has closed.
    menu.addAction(entry.text)->setData(entry.command);
  }

  QAction* chosen = menu.exec(globalPos);
  if (chosen == nullptr) {
    return std::nullopt;
  }
  if (chosen == minimize) {
    window.showMinimized();
    return std::nullopt;
  }
  if (chosen == close) {
    // The close command: the window decides, as for its title bar's close button.
    window.close();
    return std::nullopt;
  }
  return chosen->data().toInt();
}

}  // namespace korvel
