#pragma once

#include <string_view>

#include "adapters/AdapterList.h"
#include "handler/TemporaryRoutes.h"
#include "platform/IpHelper.h"
#include "platform/ProgramImage.h"

namespace korvel {

class CKorvelDlg;

// What start-up needs of the toolkit: a message box with no owner, and a modal run of the main
// dialog that returns when the dialog has ended and its window is gone.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  virtual void ShowStartupMessage(std::string_view text) = 0;
  virtual void RunModal(CKorvelDlg& dialog) = 0;
};

// The application object: checks that the routing services answer, then runs the main dialog
// once. It owns the process's adapter list.
class CKorvelApp {
 public:
  // The program image is handed to the dialog for its version caption; the watcher to its route
  // handler, to hear of the temporary routes.
  CKorvelApp(IpHelper& platform, DialogHost& host, ProgramImage* programImage = nullptr,
             TemporaryRouteWatcher* temporaryRoutes = nullptr);

  // Always false: the application ends once the dialog has run, or failed to start.
  bool InitInstance();

 private:
  IpHelper& m_platform;
  DialogHost& m_host;
  ProgramImage* m_programImage;
  TemporaryRouteWatcher* m_temporaryRoutes;
  AdapterList m_adapterList;
};

}  // namespace korvel
