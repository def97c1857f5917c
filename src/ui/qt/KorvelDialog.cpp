#include "ui/qt/KorvelDialog.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>
#include <functional>
#include <utility>

#include "app/KorvelDlg.h"
#include "ui/qt/AboutBox.h"
#include "ui/qt/ApplicationIcon.h"
#include "ui/qt/LogListModel.h"
#include "ui/qt/LogListView.h"
#include "ui/qt/RouteChangeGate.h"
#include "ui/qt/WarningMessage.h"

namespace korvel {

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where a right-click counts as one on the dialog itself: its bare background, a label or the
// frame of a group, none of which has a menu of its own.
bool IsBackground(const QWidget* widget) {
  return widget == nullptr || qobject_cast<const QLabel*>(widget) != nullptr ||
         qobject_cast<const QGroupBox*>(widget) != nullptr;
}

bool OpensWindowMenu(const QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  return (event.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
         (event.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// The height asked for is the cell, a whole line from the top of the ascent to the bottom of the
// descent, as a list box's rows have it. Whole pixel sizes step some faces' cells past it
// (Nimbus Mono PS, the Courier of many desktops, goes from 12 to 15 pixels), so the face is taken
// at the largest size, in fractional points, whose cell still fits: measured on the device the
// log draws on, without the rounding that whole-pixel metrics add.
bool CellFits(const QFont& font, const QWidget& device, int cellHeight) {
  return QFontMetricsF(font, &device).height() <= cellHeight;
}

QFont FittedToCellHeight(QFont font, const QWidget& device, int cellHeight) {
  // Points per pixel on this device; a twentieth of a pixel is finer than any step of a cell.
  const double pointsPerPixel = 72.0 / std::max(device.logicalDpiY(), 1);
  constexpr double kFinestPixels = 0.05;
  const auto withPixels = [&font, pointsPerPixel](double pixels) {
    font.setPointSizeF(pixels * pointsPerPixel);
    return font;
  };
  double fits = 1.0;
  double tooLarge = 2.0 * std::max(cellHeight, 1);
  // Past either end, the font keeps the size it was last given.
  if (!CellFits(withPixels(fits), device, cellHeight) ||
      CellFits(withPixels(tooLarge), device, cellHeight)) {
    return font;
  }
  while (tooLarge - fits > kFinestPixels) {
    const double middle = (fits + tooLarge) / 2.0;
    (CellFits(withPixels(middle), device, cellHeight) ? fits : tooLarge) = middle;
  }
  return withPixels(fits);
}

}  // namespace

KorvelDialog::KorvelDialog(CKorvelDlg& logic, RouteChangeGate* gate, QWidget* parent)
    : QDialog(parent),
      logic_(logic),
      gate_(gate),
      controls_(BuildFromTemplate(*this, MainDialogTemplate(), ApplicationIcon())),
      ok_(controls_.Get<QPushButton>(kIdOk)),
      log_(controls_.Get<LogListView>(kIdLogView)),
      srcIp_(controls_.Get<QComboBox>(kIdSrcIp)) {
  setObjectName(QStringLiteral("korvelDialog"));
  // A main window of its own: listed in the task bar, minimisable, never maximised; its frame
  // enlarges it (see KeepTemplateAsSmallestSize).
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  KeepTemplateAsSmallestSize();
  ConnectHandlers();
  // What the Menu key makes of itself for a control passes eventFilter first.
  for (QWidget* control : findChildren<QWidget*>()) {
    control->installEventFilter(this);
  }
  ok_->setFocus(Qt::OtherFocusReason);
}

// The dialog opens at the template's size and layout and can be enlarged, never made smaller; the
// template's places, as built, are what every later size is laid out from.
void KorvelDialog::KeepTemplateAsSmallestSize() {
  const QSize opening = size();
  templateSize_ = {opening.width(), opening.height()};
  for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QRect place = control->geometry();
    templatePlaces_.push_back({control, {place.x(), place.y(), place.width(), place.height()}});
  }
  setMinimumSize(opening);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void KorvelDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  std::vector<LayoutRect> places;
  size_t growing = templatePlaces_.size();
  for (const TemplatePlace& entry : templatePlaces_) {
    if (entry.control == log_) {
      growing = places.size();
    }
    places.push_back(entry.place);
  }
  const LayoutSize size{event->size().width(), event->size().height()};
  const std::vector<LayoutRect> grown = GrownLayout(places, growing, templateSize_, size);
  for (size_t i = 0; i < grown.size(); ++i) {
    if (QWidget* control = templatePlaces_[i].control) {
      control->setGeometry(grown[i].x, grown[i].y, grown[i].width, grown[i].height);
    }
  }
}

void KorvelDialog::ConnectHandlers() {
  // Fields that do not read are told of at once, before the right is fetched for nothing; the
  // handler reads them again when it runs. A change the gate holds runs later only while this
  // window is still open.
  const auto gated = [this](std::function<void()> handler) -> std::function<void()> {
    return [this, handler = std::move(handler)] {
      if (gate_ == nullptr) {
        handler();
        return;
      }
      if (!logic_.UpdateData(true) || ended_) {
        return;
      }
      gate_->Run([window = QPointer<KorvelDialog>(this), handler] {
        if (window != nullptr && !window->ended_) {
          handler();
        }
      });
    };
  };
  const std::pair<ControlId, std::function<void()>> buttons[] = {
      {kIdRouteAdd, gated([this] { logic_.OnRouteAdd(); })},
      {kIdRouteRemove, gated([this] { logic_.OnRouteRemove(); })},
      {kIdRouteList, [this] { logic_.OnRouteList(); }},
      {kIdLogClear, [this] { logic_.OnLogClear(); }},
      {kIdHandlerAdd, gated([this] { logic_.OnHandlerAdd(); })},
      {kIdHandlerRemove, gated([this] { logic_.OnHandlerRemove(); })},
      {kIdHandlerList, [this] { logic_.OnHandlerList(); }},
  };
  for (const auto& [id, handler] : buttons) {
    connect(controls_.Get<QPushButton>(id), &QPushButton::clicked, this, handler);
  }
  connect(ok_, &QPushButton::clicked, this, &KorvelDialog::OnOkClicked);
  // activated comes only from the user's choice, never from a selection the program makes.
  connect(srcIp_, &QComboBox::activated, this, [this] { logic_.OnSrcIpSelChange(); });
}

void KorvelDialog::done(int result) {
  ended_ = true;
  QDialog::done(result);
}

void KorvelDialog::OnOkClicked() {
  if (logic_.OnOK()) {
    accept();
  }
}

QLineEdit* KorvelDialog::Edit(ControlId id) const {
  return controls_.Get<QLineEdit>(id);
}

std::string KorvelDialog::GetEditText(ControlId edit) {
  QLineEdit* widget = Edit(edit);
  return widget == nullptr ? std::string() : widget->text().toStdString();
}

void KorvelDialog::SetEditText(ControlId edit, std::string_view text) {
  if (QLineEdit* widget = Edit(edit)) {
    widget->setText(FromUtf8(text));
    // A new text shows from its start, as it reads.
    widget->setCursorPosition(0);
  }
}

void KorvelDialog::FocusAndSelectAll(ControlId edit) {
  if (QLineEdit* widget = Edit(edit)) {
    widget->setFocus(Qt::OtherFocusReason);
    widget->selectAll();
  }
}

void KorvelDialog::ResetSrcIp() {
  srcIp_->clear();
}

// Adding an item leaves the selection alone: the first item is not selected by itself.
int KorvelDialog::AddSrcIpItem(std::string_view text) {
  const int selected = srcIp_->currentIndex();
  srcIp_->addItem(FromUtf8(text));
  if (srcIp_->currentIndex() != selected) {
    srcIp_->setCurrentIndex(selected);
  }
  return srcIp_->count() - 1;
}

void KorvelDialog::SetSrcIpItemData(int item, intptr_t data) {
  if (item >= 0 && item < srcIp_->count()) {
    srcIp_->setItemData(item, QVariant::fromValue(static_cast<qlonglong>(data)));
  }
}

int KorvelDialog::GetSrcIpCurSel() {
  return srcIp_->currentIndex();
}

void KorvelDialog::SetSrcIpCurSel(int item) {
  srcIp_->setCurrentIndex(item);
}

// An item that does not exist has the error value -1 as its data.
intptr_t KorvelDialog::GetSrcIpItemData(int item) {
  if (item < 0 || item >= srcIp_->count()) {
    return -1;
  }
  return static_cast<intptr_t>(srcIp_->itemData(item).toLongLong());
}

void KorvelDialog::AppendLog(LogLines&& lines) {
  log_->logModel().Append(std::move(lines));
}

void KorvelDialog::ClearLog() {
  log_->logModel().Clear();
}

void KorvelDialog::ShowMessage(std::string_view text) {
  ShowWarningMessage(this, FromUtf8(text));
}

std::string KorvelDialog::GetCaption() {
  return windowTitle().toStdString();
}

void KorvelDialog::SetCaption(std::string_view caption) {
  setWindowTitle(FromUtf8(caption));
}

void KorvelDialog::AppendWindowMenuEntry(std::string_view text, int command) {
  windowMenu_.Append(FromUtf8(text), command);
}

void KorvelDialog::SetIcons() {
  setWindowIcon(ApplicationIcon());
}

// The face is asked for by name; the typewriter hint lets the font matcher fall back on the
// desktop's monospace face where no font of that name is installed.
void KorvelDialog::SetLogFont(std::string_view face, int cellHeight) {
  QFont font(FromUtf8(face));
  font.setWeight(QFont::Normal);
  font.setStyleHint(QFont::TypeWriter);
  log_->setFont(FittedToCellHeight(font, *log_, cellHeight));
  // Each row is the cell, as a list box's rows are its font's cell: the face's own line gap, and
  // the rounding of the text's height, stay out of it.
  log_->SetRowHeight(cellHeight);
}

void KorvelDialog::RunAboutBox() {
  AboutBox box(this);
  box.exec();
}

void KorvelDialog::OpenWindowMenu(const QPoint& globalPos) {
  if (std::optional<int> command = windowMenu_.Exec(*this, globalPos)) {
    logic_.OnSysCommand(*command);
  }
}

// The mouse opens the window menu on the background only; the keyboard's menu keys are taken
// in keyPressEvent, so a context event they also cause must not open it a second time.
void KorvelDialog::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Mouse || !IsBackground(childAt(event->pos()))) {
    event->ignore();
    return;
  }
  OpenWindowMenu(event->globalPos());
}

// The platform turns the Menu key into a context-menu event for the control with the focus
// before it delivers the key itself; an edit would open its own menu on it. The key opens the
// window menu (keyPressEvent), so that event goes nowhere.
bool KorvelDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void KorvelDialog::keyPressEvent(QKeyEvent* event) {
  if (OpensWindowMenu(*event)) {
    OpenWindowMenu(mapToGlobal(QPoint(0, 0)));
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace korvel
