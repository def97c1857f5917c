#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QWidget;

namespace korvel {

// What the buttons that change routes say when hovered, by why a change cannot be made: the
// process has no right and no way to ask for one; the authorisation was cancelled; it was
// refused; the route helper that holds the right ended.
QString RouteRightsToolTip();
QString AuthorisationCancelledToolTip();
QString AuthorisationRefusedToolTip();
QString RouteHelperEndedToolTip();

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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text_;
};

}  // namespace korvel
