#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvel::test {

// sysfs shows the links of the network namespace it was mounted in, which for the test process is
// the host's. This runs body in a child process with a mount namespace of its own and a fresh
// sysfs on /sys that shows the calling thread's network namespace, as `ip netns exec` does, and
// hands back the text body answered. Nothing: the child could not be set up (error says why).
std::optional<std::string> RunWithNamespaceSysfs(const std::function<std::string()>& body,
                                                 std::string* error);

}  // namespace korvel::test
