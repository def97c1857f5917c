#pragma once

#include <memory>
#include <optional>

#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "support/FakeDialogView.h"
#include "unit/PlatformFixtures.h"

namespace korvel {

// The main dialog over the in-memory platform and a fake window: arrange the platform, Open(),
// press buttons, read the window. Close() ends the dialog as the application does: the window
// goes first, then the dialog object.
struct DialogHarness {
  RecordingIpHelper platform;
  AdapterList adapters{platform};
  FakeDialogView view;
  std::unique_ptr<CKorvelDlg> dialog;
  std::optional<DialogSession> session;

  CKorvelDlg& Open() {
    dialog = std::make_unique<CKorvelDlg>(adapters);
    session.emplace(*dialog, view);
    return *dialog;
  }

  void Close() {
    session.reset();
    dialog.reset();
  }

  std::string& Edit(ControlId edit) { return view.edits[edit]; }
};

}  // namespace korvel
