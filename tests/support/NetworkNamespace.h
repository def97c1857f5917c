#pragma once

#include <string>
#include <vector>

#include "support/Command.h"

namespace korvel::test {

// A private network namespace, made with `ip netns add` under a name of its own, that the calling
// thread enters; leaving and removing it on destruction puts the thread back where it was. The
// host's own links and routes are never touched: everything a test changes lives in here.
class NetworkNamespace {
 public:
  NetworkNamespace() = default;
  ~NetworkNamespace();
  NetworkNamespace(const NetworkNamespace&) = delete;
  NetworkNamespace& operator=(const NetworkNamespace&) = delete;

  // Makes the namespace, brings lo up and moves the calling thread into it. Answers an empty text
  // on success, else what went wrong.
  std::string Create();

  // Moves the thread back and removes the namespace. Safe to call twice.
  void Destroy();

  bool Active() const { return entered_; }
  const std::string& Name() const { return name_; }

  // Runs `ip -n <name> args...`.
  CommandResult Ip(const std::vector<std::string>& args, const std::string& input = "") const;

  // `ip -n <name> -batch -`: one command per line, for loading large tables quickly.
  CommandResult IpBatch(const std::string& commands) const;

  // Runs a program inside the namespace through `ip netns exec`, which also gives it a sysfs of
  // the namespace.
  CommandResult Exec(const std::vector<std::string>& argv) const;

  // Removes namespaces that earlier test runs left behind when they were killed.
  static void RemoveStale();

 private:
  std::string name_;
  int home_ = -1;  // the thread's network namespace before Create()
  bool created_ = false;
  bool entered_ = false;
};

}  // namespace korvel::test
