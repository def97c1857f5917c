#pragma once

#include <cstddef>

#include "platform/ProgramImage.h"

namespace korvel::linux_platform {

// The running program's own executable, found through /proc/self/exe.
class LinuxProgramImage : public ProgramImage {
 public:
  // The path of the executable is read into a buffer of this many characters, its terminating
  // zero included; a longer path counts as unreadable.
  static constexpr size_t kPathBufferSize = 310;

  std::optional<VersionRecord> ReadVersionRecord() override;
};

}  // namespace korvel::linux_platform
