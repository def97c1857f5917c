#pragma once

#include <map>

#include "ui/qt/DialogTemplate.h"

class QDialog;
class QIcon;
class QWidget;

namespace korvel {

// The widgets made from a template, by control id.
class TemplateControls {
 public:
  void Add(int id, QWidget* widget) { byId_[id] = widget; }
  QWidget* Find(int id) const;

  template <class Widget>
  Widget* Get(int id) const {
    return qobject_cast<Widget*>(Find(id));
  }

 private:
  std::map<int, QWidget*> byId_;
};

// The property that holds a control's id; its object name is "ctl" followed by the id.
inline constexpr char kControlIdProperty[] = "controlId";

// Makes every control of the template as a child of the dialog, in place, sized from the
// dialog's font, with the template order as tab order; titles the dialog and fixes its size.
TemplateControls BuildFromTemplate(QDialog& dialog, const DialogTemplate& dialogTemplate,
                                   const QIcon& icon);

}  // namespace korvel
