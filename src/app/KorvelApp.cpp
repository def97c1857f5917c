#include "app/KorvelApp.h"

#include "app/KorvelDlg.h"

namespace korvel {

namespace {

constexpr std::string_view kSocketStartupFailed = "Windows sockets initialization failed.";

}  // namespace

CKorvelApp::CKorvelApp(IpHelper& platform, DialogHost& host)
    : m_platform(platform), m_host(host), m_adapterList(platform) {}

bool CKorvelApp::InitInstance() {
  if (m_platform.SocketStartup() != kStatusOk) {
    m_host.ShowStartupMessage(kSocketStartupFailed);
    return false;
  }
  CKorvelDlg dialog(m_adapterList);
  m_host.RunModal(dialog);
  return false;
}

}  // namespace korvel
