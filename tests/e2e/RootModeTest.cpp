// The real program run as root in a private network namespace: it starts its route helper itself
// (no pkexec), and when it ends without its teardown (killed alone or with its whole process
// group, crashed, or ended by the toolkit when its X display goes away), the helper deletes the
// routes its route handler made, within moments; another maker's route to the same network stays.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

#include "e2e/ProgramInNamespace.h"
#include "e2e/RunningProgram.h"
#include "handler/RouteHandlerTable.h"

namespace korvel::test {
namespace {

struct AbruptEnd {
  const char* name;
  bool onXDisplay;
  std::function<void(RunningProgram&, VirtualDisplay*)> end;
};

void PrintTo(const AbruptEnd& end, std::ostream* out) {
  *out << end.name;
}

void Send(int signalNumber, RunningProgram& program) {
  ASSERT_EQ(kill(program.pid(), signalNumber), 0) << std::strerror(errno);
}

class ProgramEndsAbruptly : public ProgramInNamespace,
                            public ::testing::WithParamInterface<AbruptEnd> {};

TEST_P(ProgramEndsAbruptly, TheHandlersRouteGoesAndOtherRoutesStay) {
  const std::vector<WitnessRow> before = IpRouteRows();
  std::optional<VirtualDisplay> display;
  ProgramStart start{ns_.Name(), "handler-add", ""};
  if (GetParam().onXDisplay) {
    display.emplace();
    ASSERT_FALSE(display->name().empty()) << "Xvfb did not start";
    start.display = display->name();
  }
  RunningProgram program(start);
  ASSERT_GT(program.pid(), 0) << "could not start " << KORVEL_PROGRAM;
  ASSERT_EQ(program.WaitForPress(), "clicked\n") << "the dialog's button was not pressed\n"
                                                 << program.Output();
  ASSERT_TRUE(WaitForHandlerRoute(true))
      << "no handler route 12.0.0.0/8 via 10.1.0.1 metric " << kHandlerRouteMetric << "\n"
      << program.Output();
  EXPECT_GT(HelperOf(program.pid()), 0) << "the helper is not the program's own child";

  GetParam().end(program, display ? &*display : nullptr);
  std::optional<int> status = program.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "still running\n" << program.Output();

  EXPECT_TRUE(WaitForHandlerRoute(false))
      << "the handler's route outlived the program, which ended with " << HowItEnded(*status)
      << "\n"
      << program.Output();
  EXPECT_EQ(IpRouteRows(), before) << "only the handler's own route was to go";
}

INSTANTIATE_TEST_SUITE_P(
    WithoutTeardown, ProgramEndsAbruptly,
    ::testing::Values(
        AbruptEnd{"SIGKILL", false, [](RunningProgram& p, VirtualDisplay*) { Send(SIGKILL, p); }},
        AbruptEnd{"SIGSEGV", false, [](RunningProgram& p, VirtualDisplay*) { Send(SIGSEGV, p); }},
        AbruptEnd{"SIGKILLToItsProcessGroup", false,
                  [](RunningProgram& p, VirtualDisplay*) {
                    ASSERT_EQ(kill(-p.pid(), SIGKILL), 0) << std::strerror(errno);
                  }},
        AbruptEnd{"XServerGone", true, [](RunningProgram&, VirtualDisplay* d) { d->Kill(); }}),
    [](const ::testing::TestParamInfo<AbruptEnd>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvel::test
