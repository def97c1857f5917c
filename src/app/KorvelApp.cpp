/*
 * Starts the sockets, then runs one dialog over the adapter list kept here.
 */
#include "app/KorvelApp.h"

#include "app/KorvelDlg.h"
#include "app/Strings.h"

namespace korvel {

CKorvelApp::CKorvelApp(IpHelper& platform, DialogHost& host, ProgramImage* programImage,
                       TemporaryRouteWatcher* temporaryRoutes)
    : m_platform(platform),
      m_host(host),
      m_programImage(programImage),
      m_temporaryRoutes(temporaryRoutes),
      m_adapterList(platform) {}

bool CKorvelApp::InitInstance() {
  if (m_platform.SocketStartup() != kStatusOk) {
    m_host.ShowStartupMessage(LoadStringResource(kIdsSocketsInitFailed));
    return false;
  }
  // A local, so its handler's routes are deleted on return, after RunModal, while the adapter list
  // still exists.
  CKorvelDlg dialog(m_adapterList, m_programImage, m_temporaryRoutes);
  m_host.RunModal(dialog);
  return false;
}

}  // namespace korvel
