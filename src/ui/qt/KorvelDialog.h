#pragma once

#include <QDialog>
#include <QPointer>
#include <vector>

#include "app/DialogView.h"
#include "app/ResizeLayout.h"
#include "ui/qt/TemplateBuilder.h"
#include "ui/qt/WindowMenu.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace korvel {

class CKorvelDlg;
class LogListView;
class RouteChangeGate;

// The main dialog's window: the controls of its template, each button bound to its handler in
// the dialog logic, which reads and writes the controls through the DialogView calls. The four
// route-changing buttons pass the gate, when there is one, on their way to the handler.
class KorvelDialog : public QDialog, public DialogView {
  Q_OBJECT

 public:
  explicit KorvelDialog(CKorvelDlg& logic, RouteChangeGate* gate = nullptr,
                        QWidget* parent = nullptr);

  std::string GetEditText(ControlId edit) override;
  void SetEditText(ControlId edit, std::string_view text) override;
  void FocusAndSelectAll(ControlId edit) override;

  void ResetSrcIp() override;
  int AddSrcIpItem(std::string_view text) override;
  void SetSrcIpItemData(int item, intptr_t data) override;
  int GetSrcIpCurSel() override;
  void SetSrcIpCurSel(int item) override;
  intptr_t GetSrcIpItemData(int item) override;

  void AppendLog(LogLines&& lines) override;
  void ClearLog() override;

  void ShowMessage(std::string_view text) override;
  bool Ended() override { return ended_; }

  std::string GetCaption() override;
  void SetCaption(std::string_view caption) override;
  void AppendWindowMenuEntry(std::string_view text, int command) override;
  void SetIcons() override;
  void SetLogFont(std::string_view face, int cellHeight) override;

  void RunAboutBox() override;

  // Shows the window menu at globalPos and carries out the choice.
  void OpenWindowMenu(const QPoint& globalPos);

 protected:
  // Accepted or rejected, also from outside while a handler waits on a box.
  void done(int result) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A control as the template placed it, in pixels, for the layout of a grown dialog.
  struct TemplatePlace {
    QPointer<QWidget> control;
    LayoutRect place;
  };

  void ConnectHandlers();
  void KeepTemplateAsSmallestSize();
  void OnOkClicked();
  QLineEdit* Edit(ControlId id) const;

  CKorvelDlg& logic_;
  RouteChangeGate* gate_;
  TemplateControls controls_;
  QPushButton* ok_;
  LogListView* log_;
  QComboBox* srcIp_;
  WindowMenu windowMenu_;
  std::vector<TemplatePlace> templatePlaces_;
  LayoutSize templateSize_;
  bool ended_ = false;
};

}  // namespace korvel
