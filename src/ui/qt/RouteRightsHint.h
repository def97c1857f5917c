#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QWidget;

namespace korvel {

// What the buttons that change routes say when hovered, by why a change cannot be made: the
// route helper (or, for a user, pkexec) is missing; the authentication was dismissed; polkit
// refused it; no polkit authentication agent runs to ask; the route helper that holds the right
// ended. And while the dialog waits for the helper's first answer.
QString RouteRightsToolTip();
QString AuthorisationCancelledToolTip();
QString AuthorisationRefusedToolTip();
QString NoAuthenticationAgentToolTip();
QString RouteHelperEndedToolTip();
QString WaitingForRouteRightsToolTip();

// Puts the text as tooltip on the main dialog's four route-changing buttons: "Add Route" and
// "Remove" of both groups; an empty text takes it away. The log lines of a failed change stay as
// they are; the tooltip says why, before a click and after one.
void ExplainRouteRights(QWidget& mainDialog, const QString& text);
void ExplainMissingRouteRights(QWidget& mainDialog);

// Installed on the application by main(): keeps that tooltip on the main dialog, from when it is
// shown, in a process that may not change routes, and nothing otherwise. Explain changes the
// text later, on the dialog on screen as well.
class RouteRightsHint : public QObject {
 public:
  RouteRightsHint(QObject& application, bool mayChangeRoutes);

  void Explain(const QString& text);

  // While the dialog waits for the right: a busy cursor, and the four buttons disabled so that
  // no second change is asked for meanwhile. The dialog repaints and answers all the same.
  void ShowWaiting(bool waiting);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Apply(QWidget& mainDialog) const;

  QString text_;
  bool waiting_ = false;
};

}  // namespace korvel
