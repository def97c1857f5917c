#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "adapters/AdapterList.h"
#include "app/DialogView.h"
#include "app/NoWindowView.h"
#include "handler/RouteHandlerTable.h"
#include "platform/ProgramImage.h"

namespace korvel {

// The main dialog's logic: its fields, their exchange with the edits, and every handler. The
// window itself is a DialogView, attached by a DialogSession while the dialog runs; before and
// after that the logic talks to a view that shows nothing.
class CKorvelDlg {
 public:
  // Without a program image the caption shows "Unknown Version". The watcher, when given, hears
  // of every route the route handler creates and lets go.
  explicit CKorvelDlg(AdapterList& adapters, ProgramImage* programImage = nullptr,
                      TemporaryRouteWatcher* temporaryRoutes = nullptr);
  CKorvelDlg(const CKorvelDlg&) = delete;
  CKorvelDlg& operator=(const CKorvelDlg&) = delete;
  ~CKorvelDlg();

  bool UpdateData(bool saveAndValidate);

  // OK closes only when every field reads; Escape and the close command end without reading.
  bool OnOK();

  void OnSysCommand(int command);
  void OnLogClear();
  void OnRouteList();
  void OnRouteAdd();
  void OnRouteRemove();
  void OnSrcIpSelChange();
  void OnHandlerAdd();
  void OnHandlerRemove();
  void OnHandlerList();
  // The session is ending and the process will be ended without its teardown: the handler's
  // routes go now.
  void OnEndSession();

 private:
  friend class DialogSession;

  void AttachView(DialogView& view) { m_view = &view; }
  void DetachView() { m_view = &m_noWindow; }
  bool OnInitDialog();

  void DoDataExchange(bool saveAndValidate, bool& ok);
  bool ReadFieldsForRouteChange();
  void FillSrcIpBox();
  void SetVersionCaption();
  void AppendAboutMenuEntry();
  void AppendLine(std::string_view line);
  void AppendLines(LogLines&& lines);

  AdapterList& m_adapterList;
  ProgramImage* m_programImage;
  NoWindowView m_noWindow;

 public:
  // Members in the order they are torn down in reverse: the handler's routes are deleted after
  // the window is gone and before anything else goes. m_view is the whole dialog's view, the log
  // list box (kIdLogView) one of its controls.
  DialogView* m_view = &m_noWindow;
  RouteHandlerTable m_RouteHandlerTable;
  std::string m_strGate;
  uint8_t m_nCAI = 0;
  int32_t m_nMetric = 25;
};

}  // namespace korvel
