#pragma once

#include <QObject>
#include <QString>

class QEvent;
class QWidget;

namespace korvel {

// What the buttons that change routes say when hovered in a process without the right to.
QString RouteRightsToolTip();

// Puts that tooltip on the main dialog's four route-changing buttons: "Add Route" and "Remove"
// of both groups. The log lines of a failed change stay as they are; the tooltip says why,
// before a click and after one.
void ExplainMissingRouteRights(QWidget& mainDialog);

// Installed on the application by main(): does the above to the main dialog when it is shown,
// in a process that may not change routes, and nothing otherwise.
class RouteRightsHint : public QObject {
 public:
  RouteRightsHint(QObject& application, bool mayChangeRoutes);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace korvel
