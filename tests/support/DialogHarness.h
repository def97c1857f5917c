#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "support/FakeDialogView.h"

namespace korvel {

// The main dialog over a platform of the test's choice and a fake window: arrange the platform,
// Open(), press buttons, read the window. Close() ends the dialog as the application does: the
// window goes first, then the dialog object with its handler table.
template <class Platform>
struct BasicDialogHarness {
  Platform platform;
  AdapterList adapters{platform};
  FakeDialogView view;
  std::unique_ptr<CKorvelDlg> dialog;
  std::optional<DialogSession> session;

  template <class... PlatformArguments>
  explicit BasicDialogHarness(PlatformArguments&&... arguments)
      : platform(std::forward<PlatformArguments>(arguments)...) {}

  CKorvelDlg& Open(ProgramImage* image = nullptr) {
    dialog = std::make_unique<CKorvelDlg>(adapters, image);
    session.emplace(*dialog, view);
    return *dialog;
  }

  void Close() {
    session.reset();
    dialog.reset();
  }

  std::string& Edit(ControlId edit) { return view.edits[edit]; }

  // The user picks the "Src Ip" item with this text; false when there is none.
  bool ChooseSrcIp(const std::string& address) {
    auto found = std::find_if(view.srcIpItems.begin(), view.srcIpItems.end(),
                              [&](const auto& item) { return item.text == address; });
    if (found == view.srcIpItems.end()) {
      return false;
    }
    view.SelectSrcIp(static_cast<int>(found - view.srcIpItems.begin()));
    dialog->OnSrcIpSelChange();
    return true;
  }

  std::string LastLine() const { return view.log.empty() ? "" : view.log.back(); }
};

}  // namespace korvel
