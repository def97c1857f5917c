#include "ui/qt/TemplateBuilder.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "ui/qt/DialogUnits.h"
#include "ui/qt/LogListView.h"

namespace korvel {

namespace {

// The icon control shows the icon at the desktop's standard icon size, whatever its place says.
constexpr int kIconPixels = 32;

QWidget* MakeButton(const ControlTemplate& control, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(control.text), parent);
  if (control.kind == ControlKind::kDefaultPushButton) {
    button->setDefault(true);
  }
  return button;
}

QWidget* MakeCombo(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // Typed text never becomes an item: only the items the program adds count.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Nor does it choose one: only a choice from the list is a selection. The toolkit would
  // otherwise select the item whose text the field holds when the field is left or completes.
  combo->setCompleter(nullptr);
  QObject::disconnect(combo->lineEdit(), &QLineEdit::editingFinished, combo, nullptr);
  return combo;
}

// A read-only field lies on the dialog's own face instead of the white of a field that takes
// typing, as read-only fields are drawn on Windows. It still takes the focus, so that its text
// can be selected and copied.
void ShowAsReadOnly(QLineEdit& edit) {
  QPalette palette = edit.palette();
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setBrush(group, QPalette::Base, palette.brush(group, QPalette::Window));
  }
  edit.setPalette(palette);
}

QWidget* MakeEdit(const ControlTemplate& control, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  if (control.kind == ControlKind::kReadOnlyEdit) {
    edit->setReadOnly(true);
    ShowAsReadOnly(*edit);
  }
  return edit;
}

QWidget* MakeLabel(const ControlTemplate& control, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(control.text), parent);
  const Qt::Alignment across =
      control.kind == ControlKind::kRightLabel ? Qt::AlignRight : Qt::AlignLeft;
  label->setAlignment(across | Qt::AlignVCenter);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QWidget* MakeGroupBox(const ControlTemplate& control, QWidget* parent) {
  auto* group = new QGroupBox(QString::fromUtf8(control.text), parent);
  group->setFocusPolicy(Qt::NoFocus);
  return group;
}

QWidget* MakeIcon(const QIcon& icon, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(icon.pixmap(kIconPixels, kIconPixels));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QWidget* MakeControl(const ControlTemplate& control, const QIcon& icon, QWidget* parent) {
  switch (control.kind) {
    case ControlKind::kDefaultPushButton:
    case ControlKind::kPushButton:
      return MakeButton(control, parent);
    case ControlKind::kListBox:
      return new LogListView(parent);
    case ControlKind::kDropDownCombo:
      return MakeCombo(parent);
    case ControlKind::kRightLabel:
    case ControlKind::kLeftLabel:
      return MakeLabel(control, parent);
    case ControlKind::kEdit:
    case ControlKind::kReadOnlyEdit:
      return MakeEdit(control, parent);
    case ControlKind::kGroupBox:
      return MakeGroupBox(control, parent);
    case ControlKind::kIcon:
      return MakeIcon(icon, parent);
  }
  return nullptr;
}

// Labels, frames and pictures are passed over by Tab, as on every desktop.
bool IsTabStop(ControlKind kind) {
  return kind != ControlKind::kRightLabel && kind != ControlKind::kLeftLabel &&
         kind != ControlKind::kGroupBox && kind != ControlKind::kIcon;
}

void Identify(QWidget& widget, int id) {
  widget.setObjectName(QStringLiteral("ctl%1").arg(id));
  widget.setProperty(kControlIdProperty, id);
}

}  // namespace

QWidget* TemplateControls::Find(int id) const {
  auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

TemplateControls BuildFromTemplate(QDialog& dialog, const DialogTemplate& dialogTemplate,
                                   const QIcon& icon) {
  // The dialog is drawn in the desktop's default font, which stands where the small dialog font
  // of such templates stood; the units are measured on exactly the font the controls will use.
  const DialogUnits units = DialogUnits::ForFont(dialog.font());
  dialog.setWindowTitle(QString::fromUtf8(dialogTemplate.caption));
  dialog.setFixedSize(units.ToPixels(dialogTemplate.width, dialogTemplate.height));

  TemplateControls controls;
  QWidget* previousTabStop = nullptr;
  for (const ControlTemplate& control : dialogTemplate.controls) {
    QWidget* widget = MakeControl(control, icon, &dialog);
    widget->setGeometry(units.ToPixels(control.place));
    if (control.kind == ControlKind::kIcon) {
      widget->resize(widget->size().expandedTo(QSize(kIconPixels, kIconPixels)));
    }
    if (control.kind == ControlKind::kGroupBox) {
      // A frame is listed after what it frames, yet must lie beneath it to let clicks through.
      widget->lower();
    }
    if (control.id != kNoControlId) {
      Identify(*widget, control.id);
      controls.Add(control.id, widget);
    }
    if (IsTabStop(control.kind)) {
      if (previousTabStop != nullptr) {
        QWidget::setTabOrder(previousTabStop, widget);
      }
      previousTabStop = widget;
    }
  }
  return controls;
}

}  // namespace korvel
