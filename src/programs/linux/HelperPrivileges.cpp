#include "programs/linux/HelperPrivileges.h"

#include <linux/capability.h>
#include <linux/netlink.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace korvel::route_helper {

namespace {

using linux_platform::Error;
using linux_platform::kOk;

constexpr unsigned kKeptCapability = CAP_NET_ADMIN;

Error LastErrno() {
  return errno != 0 ? errno : EPERM;
}

// The bounding set limits what any later program could gain; capabilities the kernel does not
// know end the walk (PR_CAPBSET_READ answers EINVAL for them).
Error EmptyTheBoundingSet() {
  for (unsigned capability = 0; prctl(PR_CAPBSET_READ, capability, 0, 0, 0) >= 0; ++capability) {
    if (capability != kKeptCapability && prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
      return LastErrno();
    }
  }
  return kOk;
}

Error KeepOneCapability() {
  if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) != 0 && errno != EINVAL) {
    return LastErrno();
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  data[CAP_TO_INDEX(kKeptCapability)].effective = CAP_TO_MASK(kKeptCapability);
  data[CAP_TO_INDEX(kKeptCapability)].permitted = CAP_TO_MASK(kKeptCapability);
  if (syscall(SYS_capset, &header, data) != 0) {
    return LastErrno();
  }
  return kOk;
}

// What the helper does once it runs: read requests and write answers on its pipes, talk to the
// kernel over rtnetlink (a socket it may open again after giving up a reply: only a netlink
// socket of the routing family) with a thread that receives a dump's replies while they are
// read (threads only: no new process, no executable memory), allocate memory, and end. Sanitizer
// builds make a few more calls of their own (they read /proc/self/maps and write reports), which
// are let through too: the filter is about what a request could make the helper do, not about the
// runtime's own work.
constexpr std::initializer_list<int> kAllowedCalls = {
    // pipes and the netlink socket
    SCMP_SYS(read),
    SCMP_SYS(write),
    SCMP_SYS(close),
    SCMP_SYS(sendto),
    SCMP_SYS(recvmsg),
    SCMP_SYS(bind),
    SCMP_SYS(getsockname),
    SCMP_SYS(setsockopt),
    // memory
    SCMP_SYS(brk),
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(madvise),
    // the receiving thread, signals, time, the end
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(restart_syscall),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

// The sanitizers' runtime, only in their builds (always address and undefined together).
#if defined(__SANITIZE_ADDRESS__)
#define KORVEL_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVEL_HELPER_SANITIZED 1
#endif
#endif
#ifdef KORVEL_HELPER_SANITIZED
constexpr std::initializer_list<int> kSanitizerCalls = {
    SCMP_SYS(openat),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(lseek),
    SCMP_SYS(readlink),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(prctl),
    SCMP_SYS(getrlimit),
    SCMP_SYS(prlimit64),
    SCMP_SYS(tgkill),
    SCMP_SYS(getppid),
    SCMP_SYS(ptrace),
    SCMP_SYS(wait4),
    SCMP_SYS(pread64),
    SCMP_SYS(uname),
    SCMP_SYS(statx),
    SCMP_SYS(getrusage),
    SCMP_SYS(getdents64),
    SCMP_SYS(getdents),
    SCMP_SYS(sched_yield),
    SCMP_SYS(gettid),
    SCMP_SYS(getpid),
    SCMP_SYS(sched_getaffinity),
    // the undefined-behaviour checker probes memory through a pipe; reports look at the terminal
    SCMP_SYS(pipe2),
    SCMP_SYS(pipe),
    SCMP_SYS(open),
    SCMP_SYS(ioctl),
    // the leak checker stops the world from a task of its own, which is not a thread
    SCMP_SYS(clone),
};
constexpr bool kThreadsOnly = false;
// Giving up capabilities makes a process undumpable, and the leak checker's task could then no
// longer attach to the helper's threads to look at them.
constexpr bool kStayDumpable = true;
#else
constexpr std::initializer_list<int> kSanitizerCalls = {};
constexpr bool kThreadsOnly = true;
constexpr bool kStayDumpable = false;
#endif

Error InstallTheFilter() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr) {
    return ENOMEM;
  }
  int result = 0;
  for (std::initializer_list<int> calls : {kAllowedCalls, kSanitizerCalls}) {
    for (int call : calls) {
      if (result == 0) {
        result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
      }
    }
  }
  // A thread's stack and guard page; never memory that could be run.
  if (result == 0) {
    result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1,
                              SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
  }
  // clone3 hides its flags in memory a filter cannot read: the C library falls back to clone,
  // whose flags it can, and only a thread of this process is let through.
  if (result == 0) {
    result = seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
  }
  if (result == 0 && kThreadsOnly) {
    result = seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(clone), 1,
                              SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
  }
  if (result == 0) {
    result =
        seccomp_rule_add(filter, SCMP_ACT_ALLOW, SCMP_SYS(socket), 2,
                         SCMP_A0(SCMP_CMP_EQ, AF_NETLINK), SCMP_A2(SCMP_CMP_EQ, NETLINK_ROUTE));
  }
  if (result == 0) {
    result = seccomp_load(filter);
  }
  seccomp_release(filter);
  return result == 0 ? kOk : -result;
}

}  // namespace

Error KeepOnlyTheRightToChangeRoutes() {
  errno = 0;
  if (Error error = EmptyTheBoundingSet(); error != kOk) {
    return error;
  }
  if (Error error = KeepOneCapability(); error != kOk) {
    return error;
  }
  if (kStayDumpable && prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0) {
    return LastErrno();
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return LastErrno();
  }
  return InstallTheFilter();
}

}  // namespace korvel::route_helper
