// The real program in a private network namespace: a termination signal ends it as Escape does.
// The route it added through "Use Route Handler" is deleted, and a route change still waiting on
// a validation box is not made.
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "e2e/ProgramInNamespace.h"
#include "e2e/RunningProgram.h"
#include "handler/RouteHandlerTable.h"

namespace korvel::test {
namespace {

struct SignalCase {
  int number;
  const char* name;
};

void PrintTo(const SignalCase& signal, std::ostream* out) {
  *out << signal.name;
}

class SignalTeardown : public ProgramInNamespace, public ::testing::WithParamInterface<SignalCase> {
 protected:
  // Sends the signal and expects the program to end normally within the patience.
  void EndsNormallyOn(RunningProgram& program) {
    ASSERT_EQ(kill(program.pid(), GetParam().number), 0) << std::strerror(errno);
    std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running after " << GetParam().name << "\n"
                                    << program.Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << HowItEnded(*status) << "\n"
                                                                 << program.Output();
  }
};

TEST_P(SignalTeardown, SignalEndsTheProgramAsEscapeDoesAndItsRouteGoes) {
  const std::vector<WitnessRow> before = IpRouteRows();
  RunningProgram program({ns_.Name(), "handler-add", ""});
  ASSERT_GT(program.pid(), 0) << "could not start " << KORVEL_PROGRAM;

  ASSERT_EQ(program.WaitForPress(), "clicked\n") << "the dialog's button was not pressed\n"
                                                 << program.Output();
  ASSERT_TRUE(WaitForHandlerRoute(true))
      << "no handler route 12.0.0.0/8 via 10.1.0.1 metric " << kHandlerRouteMetric << "\n"
      << program.Output();

  EndsNormallyOn(program);
  EXPECT_FALSE(HandlerRouteThere());
  EXPECT_EQ(IpRouteRows(), before) << "only the handler's own route was to go";
}

// "Add Route" runs after a refused field once its box is closed; a signal that closes the box
// ends the dialog instead, and the route is not made.
TEST_P(SignalTeardown, SignalDuringAValidationBoxMakesNoRoute) {
  const std::vector<WitnessRow> before = IpRouteRows();
  RunningProgram program({ns_.Name(), "route-add-metric-abc", ""});
  ASSERT_GT(program.pid(), 0) << "could not start " << KORVEL_PROGRAM;

  ASSERT_EQ(program.WaitForPress(), "box\n") << "no validation box after Metric \"abc\"\n"
                                             << program.Output();

  EndsNormallyOn(program);
  EXPECT_EQ(IpRouteRows(), before) << "the route waiting on the box was made";
}

INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalTeardown,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGHUP, "SIGHUP"},
                                           SignalCase{SIGINT, "SIGINT"}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace korvel::test
