/*
 * Builds the dialog from its template, then connects the OK button to accept and gives it the
 * focus.
 */
#include "ui/qt/AboutBox.h"

#include <QPushButton>

#include "app/ControlIds.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/DialogTemplate.h"
#include "ui/qt/TemplateBuilder.h"

namespace korvel {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("aboutBox"));
  // CustomizeWindowHint turns off the default title bar hints, so the title, system menu and close
  // button must be asked for by name.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const TemplateControls controls = BuildFromTemplate(*this, AboutBoxTemplate(), ApplicationIcon());
  if (auto* ok = controls.Get<QPushButton>(kIdOk)) {
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
  }
}

}  // namespace korvel
