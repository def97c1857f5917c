/*
 * Builds a throwaway system around the end-to-end tests and takes it down again. SetUp enters a
 * new mount namespace, covers the D-Bus and polkit folders, adds the test user, installs the build
 * and starts a bus, in that order because later steps use the earlier ones. It starts no polkitd:
 * RestartPolkit does that under a chosen rule, and must run before a test asks for authorisation.
 * The static functions share gState, which holds the daemons' pids and the uid and paths behind
 * the accessors, so those have their real values only after SetUp.
 */
#include "e2e/PrivateSystem.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Command.h"

namespace korvel::test {

namespace {

constexpr const char* kTestUser = "korvel-e2e";
constexpr uid_t kFirstUid = 62000;  // searched upward for one the machine does not use

// A pid of -1 means that no such process runs; StopProcess relies on that and restores it.
struct State {
  uid_t uid = 0;
  std::string prefix;
  std::string work;  // copies of the user database
  pid_t bus = -1;
  pid_t polkit = -1;
};
State gState;

std::string Slurp(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The colons keep 62000 from matching inside 162000. Any field counts, so a passwd entry whose
// group is 62000 takes the number too.
bool UidTaken(const std::string& passwd, uid_t uid) {
  std::istringstream lines(passwd);
  std::string line;
  const std::string field = ":" + std::to_string(uid) + ":";
  while (std::getline(lines, line)) {
    if (line.find(field) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Mounts an empty file system over a folder, which must already exist. Mode 0755 lets processes
// without root read what is put there.
void PrivateFolder(const char* path) {
  ASSERT_EQ(mount("tmpfs", path, "tmpfs", 0, "mode=0755"), 0)
      << path << ": " << std::strerror(errno);
}

// Copies of /etc/passwd and /etc/group with the test user, bound over the originals.
void AddTestUser() {
  char work[] = "/tmp/korvel-e2e-users-XXXXXX";
  ASSERT_NE(mkdtemp(work), nullptr);
  gState.work = work;
  const std::string passwd = Slurp("/etc/passwd");
  const std::string group = Slurp("/etc/group");
  uid_t uid = kFirstUid;
  // One number serves as both uid and gid, so it must be free in both files: with 62000 used only
  // as a group, the user gets 62001.
  while (UidTaken(passwd, uid) || UidTaken(group, uid)) {
    ++uid;
  }
  gState.uid = uid;
  const std::string id = std::to_string(uid);
  // The unnamed stream closes at the end of the statement, so the copy is complete before it is
  // bound over the original.
  std::ofstream(gState.work + "/passwd")
      << passwd << kTestUser << ":x:" << id << ":" << id << "::/nonexistent:/usr/sbin/nologin\n";
  std::ofstream(gState.work + "/group") << group << kTestUser << ":x:" << id << ":\n";
  for (const char* name : {"passwd", "group"}) {
    const std::string copy = gState.work + "/" + name;
    chmod(copy.c_str(), 0644);
    const std::string original = std::string("/etc/") + name;
    ASSERT_EQ(mount(copy.c_str(), original.c_str(), nullptr, MS_BIND, nullptr), 0)
        << original << ": " << std::strerror(errno);
  }
}

// cmake --install into a fresh prefix that every user may read; the preloaded library beside.
// The prefix lies in /run, whose folders root alone may write: the install refuses a place
// below the sticky /tmp, where another user could swap the helper that pkexec runs as root.
void InstallBuild() {
  char prefix[] = "/run/korvel-e2e-prefix-XXXXXX";
  ASSERT_NE(mkdtemp(prefix), nullptr);
  gState.prefix = prefix;
  // mkdtemp makes the folder with mode 0700, which would shut the test user out of the program.
  chmod(prefix, 0755);
  const std::vector<std::string> install = {KORVEL_CMAKE, "--install", KORVEL_BUILD_DIR, "--prefix",
                                            gState.prefix};
  CommandResult installed = RunCommand(install);
  ASSERT_TRUE(installed.Ok()) << installed.Describe(install) << installed.out;
  namespace fs = std::filesystem;
  fs::create_directories(gState.prefix + "/lib/korvel-e2e");
  // This folder lies below gState.work, so AddTestUser must have run; it also chose the uid that
  // becomes the owner here.
  fs::create_directories(PrivateSystem::UserRuntime());
  chown(PrivateSystem::UserRuntime().c_str(), gState.uid, gState.uid);
  chmod(PrivateSystem::UserRuntime().c_str(), 0700);
  fs::copy_file(KORVEL_PRESS_AND_REPORT, PrivateSystem::Preload());
  // polkitd reads actions from /usr/share/polkit-1/actions alone (here, the private one).
  const fs::path action = "org.korvel.route-helper.policy";
  const fs::path installedAction = fs::path(gState.prefix) / "share/polkit-1/actions" / action;
  // SetUp has covered this folder with an empty file system, so an action found here was put there
  // by the install itself.
  if (!fs::exists(fs::path("/usr/share/polkit-1/actions") / action)) {
    ASSERT_TRUE(fs::exists(installedAction)) << "the install made no polkit action";
    fs::copy_file(installedAction, fs::path("/usr/share/polkit-1/actions") / action);
  }
}

// Asks the bus daemon who owns the name instead of calling polkit, so the answer is a plain no
// while polkitd is down. A failed dbus-send also counts as no.
bool PolkitOnTheBus() {
  CommandResult asked =
      RunCommand({"dbus-send", "--system", "--print-reply", "--dest=org.freedesktop.DBus",
                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                  "string:org.freedesktop.PolicyKit1"});
  return asked.Ok() && asked.out.find("boolean true") != std::string::npos;
}

// Tests the condition before the clock, so one that already holds succeeds at once. The 15 seconds
// are checked only between calls, so a slow condition can overrun them.
template <class Ready>
bool WaitUntil(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!ready()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

int Quiet() {
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

}  // namespace

// The argument array is built before fork and points into argv's strings. A failed fork returns
// -1, which StopProcess ignores.
pid_t SpawnProcess(const std::vector<std::string>& argv, int output, int keep) {
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A blocked-signal mask survives exec; clearing it lets the SIGTERM from StopProcess arrive.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (keep >= 0) {
      fcntl(keep, F_SETFD, 0);
    }
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stdio buffers that the child copied from the test program.
    _exit(127);
  }
  return pid;
}

// Waits until the child has ended and is reaped, then sets the caller's pid to -1 so that a second
// call does nothing.
void StopProcess(pid_t& pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
}

void PrivateSystem::SetUp() {
  ASSERT_EQ(geteuid(), 0u) << "the end-to-end tests of the route helper run as root";
  ASSERT_EQ(unshare(CLONE_NEWNS), 0) << "no private mount namespace: " << std::strerror(errno);
  // A new namespace can still share mount events with the old one. This must precede the first
  // mount, or the mounts below could spread to the machine.
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  PrivateFolder("/run/dbus");
  PrivateFolder("/etc/polkit-1/rules.d");
  PrivateFolder("/usr/share/polkit-1/actions");
  ASSERT_NO_FATAL_FAILURE(AddTestUser());
  // The test user's runtime folder is inside this one, which mkdtemp made for root alone.
  chmod(gState.work.c_str(), 0755);
  ASSERT_NO_FATAL_FAILURE(InstallBuild());

  const int quiet = Quiet();
  gState.bus = SpawnProcess({"dbus-daemon", "--system", "--nofork", "--nopidfile"}, quiet);
  close(quiet);
  ASSERT_TRUE(WaitUntil([] { return access("/run/dbus/system_bus_socket", F_OK) == 0; }))
      << "the private system bus did not start";
}

// The copies of the user database are bound from gState.work, so they are unmounted before that
// folder is removed.
void PrivateSystem::TearDown() {
  StopProcess(gState.polkit);
  StopProcess(gState.bus);
  std::error_code ignored;
  std::filesystem::remove_all(gState.prefix, ignored);
  umount("/etc/passwd");
  umount("/etc/group");
  std::filesystem::remove_all(gState.work, ignored);
}

void PrivateSystem::RestartPolkit(Rule result) {
  StopProcess(gState.polkit);
  // Without this wait, the old daemon's name could satisfy the wait at the end before the new one
  // is ready.
  ASSERT_TRUE(WaitUntil([] { return !PolkitOnTheBus(); }));
  const std::string rule = "/etc/polkit-1/rules.d/50-korvel-e2e.rules";
  if (result == Rule::kAskAnAdministrator) {
    // With no rule for the action, polkit falls back on the defaults in the action's own file.
    unlink(rule.c_str());
  } else {
    std::ofstream(rule) << "polkit.addRule(function(action, subject) {\n"
                           "  if (action.id == \"org.korvel.route-helper\" &&\n"
                           "      subject.user == \""
                        << kTestUser
                        << "\") {\n"
                           "    return polkit.Result."
                        << (result == Rule::kAuthorise ? "YES" : "NO")
                        << ";\n"
                           "  }\n"
                           "});\n";
    chmod(rule.c_str(), 0644);
  }
  const int quiet = Quiet();
  gState.polkit = SpawnProcess({"/usr/lib/polkit-1/polkitd", "--no-debug"}, quiet);
  close(quiet);
  ASSERT_TRUE(WaitUntil(PolkitOnTheBus)) << "polkitd did not come onto the private bus";
}

uid_t PrivateSystem::TestUid() {
  return gState.uid;
}
gid_t PrivateSystem::TestGid() {
  return gState.uid;
}
std::string PrivateSystem::UserRuntime() {
  return gState.work + "/runtime";
}
const std::string& PrivateSystem::Prefix() {
  return gState.prefix;
}

}  // namespace korvel::test
