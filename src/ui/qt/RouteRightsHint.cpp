/*
 * Keeps the four route-changing buttons in step with two pieces of state: the current explanation
 * and whether an answer is being waited for. A change to either is applied at once to the
 * KorvelDialog windows that exist, and an event filter applies both to a dialog shown later. The
 * waiting text covers the explanation without replacing it, so the explanation comes back when the
 * wait ends.
 */
#include "ui/qt/RouteRightsHint.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QPushButton>

#include "app/ControlIds.h"
#include "ui/qt/KorvelDialog.h"

namespace korvel {

QString RouteRightsToolTip() {
  return QStringLiteral(
      "Changing routes needs administrator rights (CAP_NET_ADMIN), which only Korvel's route "
      "helper holds, started through pkexec for a user; one of them is not installed.");
}

QString AuthorisationCancelledToolTip() {
  return QStringLiteral(
      "Changing routes needs an administrator's authorisation, which was cancelled. The next "
      "change asks again.");
}

QString AuthorisationRefusedToolTip() {
  return QStringLiteral(
      "Changing routes was not authorised: polkit refused it. The next change asks again.");
}

QString NoAuthenticationAgentToolTip() {
  return QStringLiteral(
      "Changing routes needs an administrator's authorisation, but no polkit authentication "
      "agent runs to ask for it. Start one (your desktop's own, or lxpolkit or "
      "polkit-kde-agent-1), or start Korvel as root (scripts/run.sh --as-root); the next change "
      "asks again.");
}

QString RouteHelperEndedToolTip() {
  return QStringLiteral(
      "Korvel's route helper, which changes routes with administrator rights, ended. The next "
      "change starts it again.");
}

QString WaitingForRouteRightsToolTip() {
  return QStringLiteral(
      "Waiting for Korvel's route helper, which may first ask for an administrator's "
      "authorisation.");
}

void ExplainRouteRights(QWidget& mainDialog, const QString& text) {
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    // The name must match the one Identify gives in TemplateBuilder.cpp; a button that is not
    // found is passed over.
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
  // Installed on the application object, the filter sees the events of the widgets too, so dialogs
  // made later need no registration.
  application.installEventFilter(this);
}

void RouteRightsHint::Explain(const QString& text) {
  text_ = text;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<KorvelDialog*>(window)) {
      Apply(*dialog);
    }
  }
}

void RouteRightsHint::ShowWaiting(bool waiting) {
  // Override cursors form a stack: a repeated call must not push a second one or pop one that was
  // not set here.
  if (waiting == waiting_) {
    return;
  }
  waiting_ = waiting;
  if (waiting) {
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
  // The text is unchanged; the call is made to run Apply on the open dialogs.
  Explain(text_);
}

void RouteRightsHint::Apply(QWidget& mainDialog) const {
  ExplainRouteRights(mainDialog, waiting_ ? WaitingForRouteRightsToolTip() : text_);
  for (const int id : {kIdRouteAdd, kIdRouteRemove, kIdHandlerAdd, kIdHandlerRemove}) {
    if (auto* button = mainDialog.findChild<QPushButton*>(QStringLiteral("ctl%1").arg(id))) {
      button->setEnabled(!waiting_);
    }
  }
}

bool RouteRightsHint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && (!text_.isEmpty() || waiting_)) {
    if (auto* dialog = qobject_cast<KorvelDialog*>(watched)) {
      Apply(*dialog);
    }
  }
  // False lets the event go on to its receiver.
  return false;
}

}  // namespace korvel
