#pragma once

#include "platform/ProgramImage.h"

namespace korvel {

// The running program's own executable and its version resource.
class WindowsProgramImage : public ProgramImage {
 public:
  std::optional<VersionRecord> ReadVersionRecord() override;
};

}  // namespace korvel
