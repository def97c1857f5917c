// A randomised differential test of the delete rule against the real kernel. For each seed it
// builds, in a private network namespace, a random administrator's table around the route the
// handler creates (12.0.0.0/8 via 10.1.0.1 on kv0, metric 32, protocol static): routes of the same
// destination with metrics, realms, on-link hops, encapsulation, congestion control, preferred
// sources, another tos, other tables, nexthop objects and groups, multipath routes with Korvel's
// gateway first, in the middle or last, weights; placed with add, prepend, append and replace
// before and after Korvel's create, and copies of Korvel's route that differ only in flags the
// kernel keeps but never dumps (sent with raw rtnetlink). Then it runs one delete path (the
// handler's Remove, the clean-up's delete, or the class-A "Remove" of the first listed route,
// which may be one hop of a multipath route) and checks with ip (`ip -d route show table all`,
// `ip -d nexthop`) and exact-existence probes that either exactly the target went and
// everything else is as it was, or the failure was reported and nothing changed.
//
//   route_delete_differential [--seeds A-B | --seed N] [--verbose]
//
// --verbose prints every command of each case, so any seed can be replayed by hand.
#include <net/if.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "netns/RawRoute.h"
#include "platform/linux/LinuxIpHelper.h"
#include "platform/linux/netlink/NetlinkSocket.h"
#include "platform/linux/route/RouteDump.h"
#include "platform/linux/route/RouteRebuild.h"
#include "routing/ClassARoutes.h"
#include "routing/RoutePrimitives.h"
#include "support/NetworkNamespace.h"

namespace korvel::test {
namespace {

using linux_platform::LinuxIpHelper;

constexpr const char* kTopology =
    "link add kv0 type veth peer name kv0p\nlink set kv0 up\nlink set kv0p up\n"
    "addr add 10.1.0.2/24 dev kv0\naddr add 10.1.0.3/24 dev kv0\n"
    "link add kv1 type veth peer name kv1p\nlink set kv1 up\nlink set kv1p up\n"
    "addr add 10.2.0.2/24 dev kv1\n"
    "link add kv2 type veth peer name kv2p\nlink set kv2 up\nlink set kv2p up\n"
    "addr add 10.3.0.2/24 dev kv2\n";

const char* const kReset = "route flush 12.0.0.0/8 table all\nnexthop flush\n";

struct Gateway {
  const char* address;
  const char* link;
};
const Gateway kKorvels{"10.1.0.1", "kv0"};
const Gateway kOthers[] = {{"10.2.0.1", "kv1"}, {"10.3.0.1", "kv2"}};

enum class Path { kHandlerRemove, kCleanUp, kClassARemove };

const char* PathName(Path path) {
  switch (path) {
    case Path::kHandlerRemove:
      return "handler Remove (DeleteCreatedRoute)";
    case Path::kCleanUp:
      return "clean-up (DeleteIpForwardEntry of the created row)";
    default:
      return "class-A Remove of 12.0.0.0 (RemoveClassARoute)";
  }
}

// Everything the check compares, before and after the delete.
struct Snapshot {
  std::vector<std::string> routes;  // ip -d route show table all, one per route
  std::string nexthops;             // ip -d nexthop show
  std::vector<bool> exact;          // exact-existence probes: Korvel's make, then each twin's
};

class Case {
 public:
  Case(NetworkNamespace& ns, uint64_t seed, bool verbose, const std::string& korvelsLine)
      : ns_(ns), random_(seed), verbose_(verbose), korvelsLine_(korvelsLine) {}

  // Empty when the promise held; else what broke it.
  std::string Run();
  bool Deleted() const { return deleted_; }
  Path PathTaken() const { return path_; }

 private:
  uint32_t Pick(uint32_t n) { return static_cast<uint32_t>(random_() % n); }
  bool Chance(uint32_t percent) { return Pick(100) < percent; }

  void Say(const std::string& line) {
    if (verbose_) {
      std::cout << "  " << line << "\n";
    }
  }
  std::string Batch(const std::string& commands, bool detailed = false);
  std::string RandomRoute();
  std::string RandomHop(const Gateway& gateway, bool multipath);
  std::string ObjectCommands();
  std::string AdministratorCommands(uint32_t most);
  void MaybeTwin();
  void MaybeCopyOfAnAdministratorsRoute();
  Snapshot Take();
  std::string CheckDeleted(const Snapshot& before, const Snapshot& after, const std::string& target,
                           size_t targetAt);
  void Act();

  NetworkNamespace& ns_;
  std::mt19937_64 random_;
  bool verbose_;
  const std::string& korvelsLine_;
  bool objects_ = false;
  ForwardRow created_;
  bool korvelsMade_ = false;
  std::vector<uint32_t> twinFlags_;
  // Copies of administrators' routes with hidden flags: each as dumped, and its flags.
  std::vector<std::pair<std::vector<uint32_t>, uint32_t>> copies_;
  Path path_ = Path::kHandlerRemove;
  bool deleted_ = false;
  Snapshot before_;
  Snapshot after_;

 public:
  // The routes to 12.0.0.0/8 before and after the delete, and the probes, for a failure report.
  std::string Details() const {
    std::string text;
    for (const Snapshot* snapshot : {&before_, &after_}) {
      text += snapshot == &before_ ? "  before:\n" : "  after:\n";
      for (const std::string& route : snapshot->routes) {
        if (route.find(" 12.0.0.0/") != std::string::npos) {
          text += "    " + route + "\n";
        }
      }
      text += "    exact probes (Korvel's, then each copy):";
      for (bool exists : snapshot->exact) {
        text += exists ? " yes" : " no";
      }
      text += "\n";
    }
    return text;
  }
};

// One ip process for many commands: starting ip is what a case spends most of its time on.
std::string Case::Batch(const std::string& commands, bool detailed) {
  std::istringstream lines(commands);
  for (std::string line; std::getline(lines, line);) {
    Say("ip -n NS " + line);
  }
  // -force: a command the kernel refuses (an add beside an equal route, say) is part of the case.
  std::vector<std::string> args = {"-force", "-batch", "-"};
  if (detailed) {
    // IPv4 only: the IPv6 link-local routes of the veths come and go on their own.
    args.insert(args.begin(), {"-4", "-d"});
  }
  CommandResult result = ns_.Ip(args, commands);
  if (!result.err.empty()) {
    Say("  ip said: " + result.err.substr(0, result.err.find_last_not_of('\n') + 1));
  }
  return result.out;
}

std::string Case::RandomHop(const Gateway& gateway, bool multipath) {
  std::string hop =
      std::string(multipath ? "nexthop " : "") + "via " + gateway.address + " dev " + gateway.link;
  if (multipath && Chance(40)) {
    hop += " weight " + std::to_string(1 + Pick(4));
  }
  if (Chance(15)) {
    hop += multipath ? " realms 7" : " realm 7";
  }
  if (Chance(15)) {
    hop += " onlink";
  }
  return hop;
}

std::string Case::RandomRoute() {
  static const char* const kVerbs[] = {"add", "prepend", "append", "replace"};
  std::string route = std::string("route ") + kVerbs[Pick(4)] + " 12.0.0.0/8";
  if (Chance(15)) {
    route += Chance(50) ? " table 100" : " table 300";
  }
  if (Chance(10)) {
    route += " tos 0x10";
  }
  static const char* const kMetrics[] = {"32", "32", "32", "31", "33"};
  route += std::string(" metric ") + kMetrics[Pick(5)];
  route += Chance(75) ? " proto static" : (Chance(50) ? " proto boot" : "");
  static const char* const kExtras[] = {" mtu 1400",     " advmss 1300",   " window 9000",
                                        " features ecn", " congctl cubic", " src 10.1.0.3",
                                        " hoplimit 9",   " rtt 30ms"};
  for (const char* extra : kExtras) {
    if (Chance(7)) {
      route += extra;
    }
  }
  const uint32_t shape = Pick(10);
  if (shape == 8 && objects_) {
    return route + (Chance(50) ? " nhid 1" : " nhid 3");
  }
  if (shape == 6 || shape == 7) {
    // Korvel's gateway first, in the middle or last, among one or two others.
    std::vector<Gateway> hops(kOthers, kOthers + 1 + Pick(2));
    hops.insert(hops.begin() + Pick(static_cast<uint32_t>(hops.size()) + 1), kKorvels);
    for (const Gateway& hop : hops) {
      route += " " + RandomHop(hop, true);
    }
    return route;
  }
  if (shape == 9) {
    return route + " dev kv0";
  }
  const Gateway& gateway = Chance(65) ? kKorvels : kOthers[Pick(2)];
  if (Chance(7)) {
    route += " encap ip id 5 dst 10.9.9.9";
  }
  return route + " " + RandomHop(gateway, false);
}

std::string Case::ObjectCommands() {
  objects_ = Chance(30);
  if (!objects_) {
    return "";
  }
  return "nexthop add id 1 via 10.1.0.1 dev kv0\nnexthop add id 2 via 10.2.0.1 dev kv1\n"
         "nexthop add id 3 group 1," +
         std::to_string(1 + Pick(3)) + "/2\n";
}

std::string Case::AdministratorCommands(uint32_t most) {
  std::string commands;
  for (uint32_t i = Pick(most + 1); i > 0; --i) {
    commands += RandomRoute() + "\n";
  }
  return commands;
}

// A copy of Korvel's route carrying a flag the kernel keeps but never dumps, ahead of the routes of
// its group, behind them, or in place of the first.
void Case::MaybeTwin() {
  if (!Chance(30)) {
    return;
  }
  const uint32_t flags = kHiddenRouteFlags[Pick(std::size(kHiddenRouteFlags))];
  static const uint16_t kPlaces[] = {kAhead, kBehind, kInPlaceOfTheFirst};
  static const char* const kPlaceNames[] = {"ahead", "behind", "in place of the first"};
  const uint32_t place = Pick(3);
  ForwardRow row = RouteRowToCreate(0x0000000C, 0x000000FF, 0x0100010A, 0, 32);
  row.dwForwardIfIndex = if_nametoindex(kKorvels.link);
  const int error = SendRowRoute(row, kPlaces[place], flags);
  std::ostringstream line;
  line << "raw rtnetlink: a copy of 12.0.0.0/8 via 10.1.0.1 dev kv0 proto static metric 32 with "
          "rtm_flags 0x"
       << std::hex << flags << ", " << kPlaceNames[place] << std::dec << ": error " << error;
  Say(line.str());
  twinFlags_.push_back(flags);
}

// ip's text, not its JSON: the JSON of an encapsulated route has two "dst" keys, and a JSON
// reader keeps only one. A route is a line and its indented continuation lines (its next hops);
// the lines of `nexthop show` start with "id ".
// The dumped route rebuilt as a create (or, with placement kOnlyAsk, a question) carrying flags.
int SendCopy(const std::vector<uint32_t>& dumped, uint16_t placement, uint32_t flags) {
  using namespace linux_platform;
  std::optional<NetlinkRequest> request;
  if (Error error = BuildExistenceProbe(*reinterpret_cast<const nlmsghdr*>(dumped.data()), request);
      error != kOk) {
    return error;
  }
  nlmsghdr* message = request->Complete();
  if (message == nullptr) {
    return EMSGSIZE;
  }
  message->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | placement;
  static_cast<rtmsg*>(mnl_nlmsg_get_payload(message))->rtm_flags |= flags;
  NetlinkSocket socket;
  if (Error error = socket.Open(); error != kOk) {
    return error;
  }
  NetlinkConnection connection(socket);
  return connection.Command(*request);
}

// A copy, with a hidden flag, of a random route of the main table to 12.0.0.0/8 (a multipath
// route among them), ahead of its equals or behind them.
void Case::MaybeCopyOfAnAdministratorsRoute() {
  if (!Chance(25)) {
    return;
  }
  using namespace linux_platform;
  std::vector<std::vector<uint32_t>> routes;
  NetlinkSocket socket;
  if (socket.Open() != kOk) {
    return;
  }
  NetlinkConnection connection(socket);
  (void)VisitIpv4Routes(
      connection, RT_TABLE_MAIN,
      [&](const RouteFacts& facts, const nlmsghdr& message) {
        if (facts.destination == 0x0000000C && facts.prefixLength == 8) {
          routes.emplace_back((message.nlmsg_len + 3) / 4);
          std::memcpy(routes.back().data(), &message, message.nlmsg_len);
        }
        return kOk;
      },
      [&] { routes.clear(); });
  if (routes.empty()) {
    return;
  }
  const size_t chosen = Pick(static_cast<uint32_t>(routes.size()));
  const uint32_t flags = kHiddenRouteFlags[Pick(std::size(kHiddenRouteFlags))];
  const bool ahead = Chance(50);
  const int error = SendCopy(routes[chosen], ahead ? kAhead : kBehind, flags);
  std::ostringstream line;
  line << "raw rtnetlink: a copy of route " << chosen << " of 12.0.0.0/8 in table main (dump order)"
       << " with rtm_flags 0x" << std::hex << flags << std::dec << ", "
       << (ahead ? "ahead" : "behind") << ": error " << error;
  Say(line.str());
  if (error == 0) {
    copies_.emplace_back(routes[chosen], flags);
  }
}

Snapshot Case::Take() {
  Snapshot snapshot;
  std::istringstream out(Batch("route show table all\nnexthop show\n", true));
  for (std::string line; std::getline(out, line);) {
    if (line.rfind("id ", 0) == 0) {
      snapshot.nexthops += line + "\n";
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !snapshot.routes.empty()) {
      snapshot.routes.back() += "\n" + line;
    } else {
      snapshot.routes.push_back(line);
    }
  }
  snapshot.exact.push_back(RowRouteExists(created_));
  for (uint32_t flags : twinFlags_) {
    snapshot.exact.push_back(RowRouteExists(created_, flags));
  }
  for (const auto& [dumped, flags] : copies_) {
    snapshot.exact.push_back(SendCopy(dumped, kOnlyAsk, flags) == EEXIST);
  }
  return snapshot;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) {
    words.push_back(word);
  }
  return words;
}

// A hop as "gateway@link" from the words of its line.
std::string HopOf(const std::vector<std::string>& words) {
  std::string gateway = "-";
  std::string link = "-";
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    gateway = words[i] == "via" ? words[i + 1] : gateway;
    link = words[i] == "dev" ? words[i + 1] : link;
  }
  return gateway + "@" + link;
}

// The next hops of a route as ip shows it.
std::vector<std::string> HopGateways(const std::string& route) {
  std::istringstream lines(route);
  std::vector<std::string> hops;
  std::string first;
  std::getline(lines, first);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> words = Words(line);
    if (!words.empty() && words[0] == "nexthop") {
      hops.push_back(HopOf(words));
    }
  }
  if (hops.empty()) {
    hops.push_back(HopOf(Words(first)));
  }
  return hops;
}

// Is this route of the main table, to 12.0.0.0 with any prefix length?
bool MainTableRouteTo12(const std::string& route) {
  const std::vector<std::string> words = Words(route.substr(0, route.find('\n')));
  bool main = true;
  bool to12 = false;
  for (size_t i = 0; i < words.size(); ++i) {
    main = main && !(words[i] == "table" && i + 1 < words.size() && words[i + 1] != "main");
    to12 = to12 || (i < 2 && words[i].rfind("12.0.0.0/", 0) == 0);
  }
  return main && to12;
}

// The table after a delete that reported success: the target route is gone (or, for one hop of a
// multipath route, is in its place less its first hop) and every other route is as it was.
std::string Case::CheckDeleted(const Snapshot& before, const Snapshot& after,
                               const std::string& target, size_t targetAt) {
  if (after.nexthops != before.nexthops) {
    return "the nexthop objects changed";
  }
  std::vector<std::string> expected = before.routes;
  const bool hop = path_ == Path::kClassARemove && target.find("nexthop") != std::string::npos &&
                   target.find(" nhid ") == std::string::npos;
  if (!hop) {
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(targetAt));
    if (after.routes != expected) {
      return "after a reported delete, other routes changed or the target stayed";
    }
  } else {
    if (after.routes.size() != expected.size()) {
      return "a hop removal changed the number of routes";
    }
    for (size_t i = 0; i < expected.size(); ++i) {
      if (i != targetAt && after.routes[i] != expected[i]) {
        return "a hop removal changed another route or moved the route";
      }
    }
    std::vector<std::string> left = HopGateways(target);
    left.erase(left.begin());
    if (HopGateways(after.routes[targetAt]) != left) {
      return "the route after the hop removal is not the route less its first hop";
    }
  }
  // The probes: a copy with hidden flags never goes; Korvel's route goes only as the target.
  for (size_t i = 1; i < before.exact.size(); ++i) {
    if (after.exact[i] != before.exact[i]) {
      return "a copy with hidden flags was deleted";
    }
  }
  const bool korvelsWasTarget = target == korvelsLine_;
  if (korvelsWasTarget ? (before.exact[0] && after.exact[0]) : after.exact[0] != before.exact[0]) {
    return "Korvel's route and the deleted route are not the same";
  }
  return "";
}

void Case::Act() {
  LinuxIpHelper platform;
  switch (path_) {
    case Path::kHandlerRemove:
      deleted_ = DeleteCreatedRoute(platform, created_);
      break;
    case Path::kCleanUp:
      deleted_ = platform.DeleteIpForwardEntry(created_) == kStatusOk;
      break;
    case Path::kClassARemove:
      deleted_ = RemoveClassARoute(platform, "12.0.0.0");
      break;
  }
  Say(std::string(PathName(path_)) + ": " + (deleted_ ? "deleted" : "refused"));
}

std::string Case::Run() {
  // The routes left by the case before are flushed; the show between proves it.
  const std::string left = Batch(std::string(kReset) + "route show 12.0.0.0/8 table all\n" +
                                 ObjectCommands() + AdministratorCommands(3));
  if (left.find("12.0.0.0") != std::string::npos) {
    return "the table could not be emptied for the case";
  }
  MaybeTwin();
  created_ = RouteRowToCreate(0x0000000C, 0x000000FF, 0x0100010A, if_nametoindex("kv0"), 32);
  LinuxIpHelper platform;
  platform.IdentifyCreatedRoute(&created_);
  const Status made = platform.CreateIpForwardEntry(created_);
  korvelsMade_ = made == kStatusOk;
  Say("Korvel creates 12.0.0.0/8 via 10.1.0.1 dev kv0 proto static metric 32: status " +
      std::to_string(made));
  if (std::string after = AdministratorCommands(3); !after.empty()) {
    Batch(after);
  }
  MaybeTwin();
  MaybeCopyOfAnAdministratorsRoute();
  path_ = static_cast<Path>(Pick(3));
  if (!korvelsMade_ && path_ != Path::kClassARemove) {
    path_ = Path::kClassARemove;  // the handler records only a route it made
  }
  before_ = Take();
  const Snapshot& before = before_;
  // The target: Korvel's route, or for class-A "Remove" the first route of the main table to
  // 12.0.0.0, as ip lists them.
  std::string target;
  size_t targetAt = before.routes.size();
  for (size_t i = 0; i < before.routes.size(); ++i) {
    const std::string& route = before.routes[i];
    if (path_ == Path::kClassARemove ? MainTableRouteTo12(route) : route == korvelsLine_) {
      target = route;
      targetAt = i;
      break;
    }
  }
  Act();
  after_ = Take();
  const Snapshot& after = after_;
  if (!deleted_) {
    if (after.routes != before.routes || after.nexthops != before.nexthops ||
        after.exact != before.exact) {
      return "a delete that reported failure changed the table";
    }
    return "";
  }
  if (targetAt == before.routes.size()) {
    return "a delete reported success with nothing to delete";
  }
  if (path_ != Path::kClassARemove && !before.exact[0]) {
    return "Korvel's route had been replaced, yet the delete reported success";
  }
  return CheckDeleted(before, after, target, targetAt);
}

struct Options {
  uint64_t first = 1;
  uint64_t last = 300;
  bool verbose = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      options.verbose = true;
    } else if (arg == "--seed" && i + 1 < argc) {
      options.first = options.last = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seeds" && i + 1 < argc) {
      const std::string range = argv[++i];
      const size_t dash = range.find('-');
      if (dash == std::string::npos) {
        return false;
      }
      options.first = std::strtoull(range.substr(0, dash).c_str(), nullptr, 10);
      options.last = std::strtoull(range.substr(dash + 1).c_str(), nullptr, 10);
    } else {
      return false;
    }
  }
  return options.first <= options.last;
}

// How ip shows Korvel's route when it stands alone: the line a twin shares.
std::string KorvelsLine(NetworkNamespace& ns) {
  ForwardRow row = RouteRowToCreate(0x0000000C, 0x000000FF, 0x0100010A, if_nametoindex("kv0"), 32);
  LinuxIpHelper platform;
  (void)platform.CreateIpForwardEntry(row);
  std::istringstream all(ns.Ip({"-4", "-d", "route", "show", "table", "all"}).out);
  (void)ns.Ip({"route", "flush", "12.0.0.0/8"});
  for (std::string line; std::getline(all, line);) {
    if (MainTableRouteTo12(line)) {
      return line;
    }
  }
  return "";
}

int Main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::cerr << "usage: " << argv[0] << " [--seeds A-B | --seed N] [--verbose]\n";
    return 2;
  }
  NetworkNamespace::RemoveStale();
  NetworkNamespace ns;
  if (std::string error = ns.Create(); !error.empty()) {
    std::cerr << "no private network namespace: " << error << "\n";
    return 1;
  }
  if (CommandResult made = ns.IpBatch(kTopology); !made.Ok()) {
    std::cerr << "the topology: " << made.err << "\n";
    return 1;
  }
  const std::string korvels = KorvelsLine(ns);
  if (korvels.empty()) {
    std::cerr << "Korvel's route could not be made alone\n";
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  uint64_t failures = 0;
  uint64_t deleted[3] = {};
  uint64_t refused[3] = {};
  for (uint64_t seed = options.first; seed <= options.last; ++seed) {
    if (options.verbose) {
      std::cout << "seed " << seed << ":\n";
    }
    Case one(ns, seed, options.verbose, korvels);
    const std::string broken = one.Run();
    (one.Deleted() ? deleted : refused)[static_cast<int>(one.PathTaken())]++;
    if (!broken.empty()) {
      ++failures;
      std::cout << "seed " << seed << ": " << broken << " (replay: --seed " << seed
                << " --verbose)\n"
                << one.Details();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << (options.last - options.first + 1) << " cases in " << seconds << " s; " << failures
            << " broke the promise\n";
  for (int path = 0; path < 3; ++path) {
    std::cout << "  " << PathName(static_cast<Path>(path)) << ": " << deleted[path] << " deleted, "
              << refused[path] << " refused\n";
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace korvel::test

int main(int argc, char** argv) {
  return korvel::test::Main(argc, argv);
}
