#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvel::linux_platform {

// The text of a small sysfs attribute file with one trailing newline removed; nothing when the
// file cannot be opened or read (sysfs answers a read error for values a link cannot give, such
// as the speed of a link that is down).
std::optional<std::string> ReadSysfsText(const std::filesystem::path& file);

}  // namespace korvel::linux_platform
