#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel::test {

// The machine's own system bus, polkit configuration and user database are never touched: the
// test program moves into a mount namespace of its own, where /run/dbus, polkit's action and
// rule folders are empty file systems of its own and /etc/passwd and /etc/group are copies that
// add an unprivileged test user. There it installs the build into a temporary prefix that user
// can read, and runs a system D-Bus and polkitd of its own.
class PrivateSystem : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // What polkit makes of the test user asking for Korvel's action: yes; no; or what the action
  // itself says (an administrator's authentication, which an agent must ask for).
  enum class Rule { kAuthorise, kRefuse, kAskAnAdministrator };

  // Starts polkitd afresh with that rule, and waits until it answers on the bus.
  static void RestartPolkit(Rule rule);

  static uid_t TestUid();
  static gid_t TestGid();
  static const std::string& Prefix();  // where the build is installed
  // A runtime folder of the test user's, so that the toolkit makes none of its own in /tmp.
  static std::string UserRuntime();
  static std::string InstalledProgram() { return Prefix() + "/bin/korvel"; }
  // The test's preloaded library, copied where the test user can load it.
  static std::string Preload() { return Prefix() + "/lib/korvel-e2e/libpress.so"; }
};

// A child process: argv as given, stdout and stderr into output, keep left open across exec.
pid_t SpawnProcess(const std::vector<std::string>& argv, int output, int keep = -1);
void StopProcess(pid_t& pid);

}  // namespace korvel::test
