/*
 * Runs a child program with its three standard streams on pipes and gathers its output and exit
 * code. RunCommand opens the pipes and forks; the child moves its ends onto descriptors 0 to 2 and
 * executes the program, while the parent closes those ends, feeds and drains the others in
 * Shuttle, and then waits. Waiting comes last because a child blocked on a full pipe would not
 * exit.
 */
#include "support/Command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace korvel::test {

namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  bool Open() {
    int ends[2];
    // Close-on-exec keeps the raw pipe ends out of the executed program; the copies dup2 makes do
    // not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      return false;
    }
    read = ends[0];
    write = ends[1];
    return true;
  }
  static void Close(int& fd) {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
  void CloseBoth() {
    Close(read);
    Close(write);
  }
};

[[noreturn]] void RunChild(const std::vector<std::string>& argv, Pipe& in, Pipe& out, Pipe& err) {
  dup2(in.read, STDIN_FILENO);
  dup2(out.write, STDOUT_FILENO);
  dup2(err.write, STDERR_FILENO);
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  execvp(args[0], args.data());
  // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers inherited from
  // the parent, which would otherwise run or flush twice.
  _exit(127);
}

// Writes input and reads both outputs together, so that no pipe fills up and stalls the child.
void Shuttle(Pipe& in, Pipe& out, Pipe& err, const std::string& input, CommandResult& result) {
  size_t written = 0;
  if (input.empty()) {
    Pipe::Close(in.write);
  }
  std::array<char, 65536> chunk;
  while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
    // A closed end is -1, which poll skips with revents 0, so finished streams drop out of the
    // set.
    std::array<pollfd, 3> fds = {pollfd{in.write, POLLOUT, 0}, pollfd{out.read, POLLIN, 0},
                                 pollfd{err.read, POLLIN, 0}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    // revents also turns nonzero when the child has closed its input; the write then fails and
    // ends the feeding.
    if (fds[0].revents != 0) {
      ssize_t put = write(in.write, input.data() + written, input.size() - written);
      if (put > 0) {
        written += static_cast<size_t>(put);
      }
      if (put <= 0 || written == input.size()) {
        Pipe::Close(in.write);
      }
    }
    for (auto [index, target] : {std::pair{1, &result.out}, std::pair{2, &result.err}}) {
      int& fd = index == 1 ? out.read : err.read;
      if (fds[index].revents != 0) {
        ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got > 0) {
          target->append(chunk.data(), static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          Pipe::Close(fd);
        }
      }
    }
  }
}

}  // namespace

std::string CommandResult::Describe(const std::vector<std::string>& argv) const {
  std::string text;
  for (const std::string& arg : argv) {
    text += (text.empty() ? "" : " ") + arg;
  }
  return text + ": exit " + std::to_string(exitCode) + ": " + err;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input) {
  CommandResult result;
  if (argv.empty()) {
    return result;
  }
  Pipe in, out, err;
  if (!in.Open() || !out.Open() || !err.Open()) {
    result.err = "cannot make pipes";
    return result;
  }
  // A child that dies before reading its input must not kill us with SIGPIPE.
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  pid_t child = fork();
  if (child == 0) {
    RunChild(argv, in, out, err);
  }
  // If the parent kept a write end, reading that output would never reach end of file and Shuttle
  // would not return.
  Pipe::Close(in.read);
  Pipe::Close(out.write);
  Pipe::Close(err.write);
  if (child > 0) {
    Shuttle(in, out, err, input, result);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its code, 127 for a failed execvp; death by signal gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    result.err = "cannot fork";
  }
  in.CloseBoth();
  out.CloseBoth();
  err.CloseBoth();
  sigaction(SIGPIPE, &previous, nullptr);
  return result;
}

}  // namespace korvel::test
