// The check behind the hint on the route-changing buttons, against the kernel's own account of
// the thread's capabilities in /proc as the witness. Each case runs in a child process, so that
// dropping the capability leaves the test program as it was.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "platform/RouteChangeRight.h"
#include "platform/linux/NetAdminCapability.h"

namespace korvel {
using namespace korvel::linux_platform;
namespace {

// CAP_NET_ADMIN in the CapEff line of /proc/thread-self/status; nothing when unreadable.
std::optional<bool> WitnessHasNetAdmin() {
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("CapEff:", 0) == 0) {
      const uint64_t mask = std::stoull(line.substr(7), nullptr, 16);
      return ((mask >> CAP_NET_ADMIN) & 1U) != 0;
    }
  }
  return std::nullopt;
}

bool DropNetAdminFromEffectiveSet() {
  __user_cap_header_struct header = {};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) {
    return false;
  }
  data[CAP_NET_ADMIN / 32].effective &= ~(1U << (CAP_NET_ADMIN % 32));
  return syscall(SYS_capset, &header, data) == 0;
}

enum ChildResult : int {
  kAgrees = 0,
  kDisagreesWithWitness = 1,
  kNotAsExpected = 2,
  kCannotDrop = 3,
  kNoWitness = 4,
};

struct CapabilityCase {
  const char* name;
  bool drop;
};

class NetAdminCapability : public ::testing::TestWithParam<CapabilityCase> {};

TEST_P(NetAdminCapability, AnswersAsTheKernelAccountsForTheThread) {
  const CapabilityCase& c = GetParam();
  if (!c.drop) {
    ASSERT_EQ(geteuid(), 0U) << "kernel tests run as root, which holds CAP_NET_ADMIN";
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (c.drop && !DropNetAdminFromEffectiveSet()) {
      _exit(kCannotDrop);
    }
    const std::optional<bool> witness = WitnessHasNetAdmin();
    if (!witness) {
      _exit(kNoWitness);
    }
    const bool answer = HasNetAdminCapability();
    if (answer != *witness || ProcessMayChangeRoutes() != answer) {
      _exit(kDisagreesWithWitness);
    }
    _exit(answer == !c.drop ? kAgrees : kNotAsExpected);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), kAgrees)
      << "1: differs from /proc, 2: not the expected answer, 3: capset failed, 4: no CapEff";
}

INSTANTIATE_TEST_SUITE_P(EffectiveSet, NetAdminCapability,
                         ::testing::Values(CapabilityCase{"Held", false},
                                           CapabilityCase{"Dropped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel
