#pragma once

#include <string>

#include "support/NetnsFixture.h"

namespace korvel::test {

// The program's namespace: one adapter whose gateway the dialog shows first, and a route to the
// handler's network through another adapter that is not the handler's to delete.
class ProgramInNamespace : public NetnsTest {
 protected:
  void SetUp() override;

  // The handler's route for the dialog's start-up values: 12.0.0.0/8 via 10.1.0.1 on ke0,
  // protocol static, the handler's metric.
  bool HandlerRouteThere();

  // Polls until the handler's route is there, or is gone, within the patience.
  bool WaitForHandlerRoute(bool there);
};

}  // namespace korvel::test
