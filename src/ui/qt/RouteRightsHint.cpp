#include "ui/qt/RouteRightsHint.h"

#include <QEvent>
#include <QPushButton>

#include "app/ControlIds.h"
#include "ui/qt/KorvelDialog.h"

namespace korvel {

QString RouteRightsToolTip() {
  return QStringLiteral(
      "Changing routes needs administrator rights (CAP_NET_ADMIN). Start Korvel with sudo or "
      "from the menu entry.");
}

void ExplainMissingRouteRights(QWidget& mainDialog) {
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    if (auto* button = mainDialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))) {
      button->setToolTip(RouteRightsToolTip());
    }
  }
}

RouteRightsHint::RouteRightsHint(QObject& application, bool mayChangeRoutes) {
  if (!mayChangeRoutes) {
    application.installEventFilter(this);
  }
}

bool RouteRightsHint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* dialog = qobject_cast<KorvelDialog*>(watched)) {
      ExplainMissingRouteRights(*dialog);
    }
  }
  return false;
}

}  // namespace korvel
