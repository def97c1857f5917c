/*
 * Shows a warning box and blocks in its own event loop until it is dismissed.
 */
#include "ui/qt/WarningMessage.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace korvel {

void ShowWarningMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                  parent);
  // Markup in the text is shown literally.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace korvel
