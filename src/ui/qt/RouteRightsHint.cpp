#include "ui/qt/RouteRightsHint.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>

#include "app/ControlIds.h"
#include "ui/qt/KorvelDialog.h"

namespace korvel {

QString RouteRightsToolTip() {
  return QStringLiteral(
      "Changing routes needs administrator rights (CAP_NET_ADMIN), which Korvel asks for through "
      "pkexec and its route helper; one of them is not installed. Start Korvel with sudo.");
}

QString AuthorisationCancelledToolTip() {
  return QStringLiteral(
      "Changing routes needs an administrator's authorisation, which was cancelled. The next "
      "change asks again.");
}

QString AuthorisationRefusedToolTip() {
  return QStringLiteral(
      "Changing routes was not authorised: polkit refused it, or pkexec could not ask. The next "
      "change asks again.");
}

QString RouteHelperEndedToolTip() {
  return QStringLiteral(
      "Korvel's route helper, which changes routes with administrator rights, ended. The next "
      "change starts it again.");
}

void ExplainRouteRights(QWidget& mainDialog, const QString& text) {
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    if (auto* button = mainDialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))) {
      button->setToolTip(text);
    }
  }
}

void ExplainMissingRouteRights(QWidget& mainDialog) {
  ExplainRouteRights(mainDialog, RouteRightsToolTip());
}

RouteRightsHint::RouteRightsHint(QObject& application, bool mayChangeRoutes) {
  if (!mayChangeRoutes) {
    text_ = RouteRightsToolTip();
  }
  application.installEventFilter(this);
}

void RouteRightsHint::Explain(const QString& text) {
  text_ = text;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<KorvelDialog*>(window)) {
      ExplainRouteRights(*dialog, text_);
    }
  }
}

bool RouteRightsHint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && !text_.isEmpty()) {
    if (auto* dialog = qobject_cast<KorvelDialog*>(watched)) {
      ExplainRouteRights(*dialog, text_);
    }
  }
  return false;
}

}  // namespace korvel
