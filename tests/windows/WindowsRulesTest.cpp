// The route primitives, "Add Route", "Remove" and the route handler through the real Windows
// layer, over a stand-in that keeps Windows' documented rules where Wine's writes are stubs.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowsRulesStandIn.h"
#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelDlg.h"
#include "platform/TwoCallRead.h"
#include "platform/windows/MibConversion.h"
#include "platform/windows/WindowsIpHelper.h"
#include "routing/RoutePrimitives.h"
#include "support/FakeDialogView.h"

namespace korvel::test {
namespace {

// The case tables below also write these indexes as the plain numbers 11 and 12 in the rows they
// create, so a changed value here has to be changed there too.
constexpr DWORD kWired = 11;    // 192.168.1.10/24 through 192.168.1.1, interface metric 25
constexpr DWORD kLink = 12;     // 10.20.0.5/16, no gateway: routes through it are on-link
constexpr DWORD kMetered = 13;  // 172.16.0.9/16 through 172.16.0.1, interface metric 50

// These are set at run time, as Address parses text. They are read from test bodies and from Row,
// which run after that set-up.
const DWORD kNet44 = Address("44.0.0.0");
const DWORD kClassA = Address("255.0.0.0");
const DWORD kWiredGate = Address("192.168.1.1");

// A row as a caller would hand it to the system, with the /8 mask throughout. Hop 0 asks for an
// on-link route, and the type stays indirect in that case too. The metric is the whole one,
// interface part included: 25 is the lowest that an interface of metric 25 accepts, and 24 is
// refused.
MIB_IPFORWARDROW Row(DWORD dest, DWORD hop, DWORD ifIndex, DWORD metric) {
  MIB_IPFORWARDROW row{};
  row.dwForwardDest = dest;
  row.dwForwardMask = kClassA;
  row.dwForwardNextHop = hop;
  row.dwForwardIfIndex = ifIndex;
  row.dwForwardType = MIB_IPROUTE_TYPE_INDIRECT;
  row.dwForwardProto = MIB_IPPROTO_NETMGMT;
  row.dwForwardMetric1 = metric;
  return row;
}

struct WindowsMachine {
  WindowsRulesStandIn windows;
  WindowsIpHelper platform{WindowsRulesStandIn::Api()};
  AdapterList adapters{platform};

  WindowsMachine() {
    // The order of these calls is the order in which the dialog tests select an address: 0 is
    // wired, 1 is link, 2 is metered.
    windows.AddInterface({kWired, "192.168.1.10", "255.255.255.0", "192.168.1.1", 25, "wired"});
    windows.AddInterface({kLink, "10.20.0.5", "255.255.0.0", "0.0.0.0", 25, "link"});
    windows.AddInterface({kMetered, "172.16.0.9", "255.255.0.0", "172.16.0.1", 50, "metered"});
  }

  std::vector<MIB_IPFORWARDROW> Listing() const { return windows.Listing(); }
};

// --- The stand-in's own rules, as the system's codes

TEST(WindowsRulesTest, TheStandInAnswersAsWindowsDocuments) {
  struct Case {
    const char* what;
    void (*arrange)(WindowsRulesStandIn&);
    DWORD (*call)(WindowsRulesStandIn&);
    DWORD status;
  } cases[] = {
      {"create", [](WindowsRulesStandIn&) {},
       [](WindowsRulesStandIn& w) { return w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); },
       NO_ERROR},
      {"create without an elevated token", [](WindowsRulesStandIn& w) { w.SetElevated(false); },
       [](WindowsRulesStandIn& w) { return w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); },
       ERROR_ACCESS_DENIED},
      {"create of another protocol", [](WindowsRulesStandIn&) {},
       [](WindowsRulesStandIn& w) {
         // Starts from the row that the first case creates with success and changes one field, so
         // the refusal can come from that field alone.
         MIB_IPFORWARDROW row = Row(Address("44.0.0.0"), 0, 12, 25);
         row.dwForwardProto = MIB_IPPROTO_LOCAL;
         return w.Create(row);
       },
       ERROR_INVALID_PARAMETER},
      {"create with a mask that is no subnet mask", [](WindowsRulesStandIn&) {},
       [](WindowsRulesStandIn& w) {
         MIB_IPFORWARDROW row = Row(Address("44.0.0.0"), 0, 12, 25);
         row.dwForwardMask = Address("255.0.255.0");
         return w.Create(row);
       },
       ERROR_INVALID_PARAMETER},
      {"create below the interface's metric", [](WindowsRulesStandIn&) {},
       [](WindowsRulesStandIn& w) { return w.Create(Row(Address("44.0.0.0"), 0, 12, 24)); },
       ERROR_BAD_ARGUMENTS},
      {"create of a route already there, named by the interface's address",
       [](WindowsRulesStandIn& w) { w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); },
       [](WindowsRulesStandIn& w) {
         return w.Create(Row(Address("44.0.0.0"), Address("10.20.0.5"), 12, 40));
       },
       ERROR_OBJECT_ALREADY_EXISTS},
      {"delete of a route that is not there", [](WindowsRulesStandIn&) {},
       [](WindowsRulesStandIn& w) { return w.Delete(Row(Address("44.0.0.0"), 0, 12, 25)); },
       ERROR_NOT_FOUND},
      {"delete of the route on another interface",
       [](WindowsRulesStandIn& w) { w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); },
       [](WindowsRulesStandIn& w) { return w.Delete(Row(Address("44.0.0.0"), 0, 11, 25)); },
       ERROR_NOT_FOUND},
      {"delete as listed",
       [](WindowsRulesStandIn& w) { w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); },
       [](WindowsRulesStandIn& w) { return w.Delete(w.Listing().at(0)); }, NO_ERROR},
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that no route, lost elevation or other setting carries
    // over.
    WindowsMachine machine;
    c.arrange(machine.windows);
    EXPECT_EQ(c.call(machine.windows), c.status) << c.what;
  }
}

// --- Route primitives

TEST(WindowsRulesTest, AddRouteMakesWhatWindowsAccepts) {
  struct Case {
    const char* what;
    void (*arrange)(WindowsRulesStandIn&);
    DWORD gateway;
    DWORD ifIndex;
    DWORD metric;
    bool created;
    // Counts the table after the call, arranged routes included. A refusal over an existing route
    // therefore expects 1: the old route is still there and no second one has joined it.
    size_t listed;
  } cases[] = {
      {"the interface's metric", [](WindowsRulesStandIn&) {}, kWiredGate, kWired, 25, true, 1},
      {"above the interface's metric", [](WindowsRulesStandIn&) {}, kWiredGate, kWired, 40, true,
       1},
      {"below the interface's metric (160)", [](WindowsRulesStandIn&) {}, kWiredGate, kWired, 24,
       false, 0},
      {"the handler's 32 below an automatic 50 (160)", [](WindowsRulesStandIn&) {},
       Address("172.16.0.1"), kMetered, 32, false, 0},
      {"an interface Windows does not know", [](WindowsRulesStandIn&) {}, kWiredGate, 99, 25, false,
       0},
      {"without an elevated token (5)", [](WindowsRulesStandIn& w) { w.SetElevated(false); },
       kWiredGate, kWired, 25, false, 0},
      {"already there: AddRoute's own check",
       [](WindowsRulesStandIn& w) {
         // The metric is 30 here and 25 in the request, so a route in the same place has to stop
         // AddRoute whatever its metric.
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 30));
       },
       kWiredGate, kWired, 25, false, 1},
      {"on-link", [](WindowsRulesStandIn&) {}, 0, kLink, 25, true, 1},
      {"on-link already there: Windows refuses (5010)",
       [](WindowsRulesStandIn& w) { w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); }, 0, kLink, 25,
       false, 1},
      // Listed through the interface's address as a direct row, the on-link route is still found
      // by AddRoute's own check, whatever code Windows would answer.
      {"on-link already there, a Windows that would make a second: AddRoute's own check",
       [](WindowsRulesStandIn& w) {
         w.Create(Row(Address("44.0.0.0"), 0, 12, 25));
         w.SetRefusesDuplicates(false);
       },
       0, kLink, 25, false, 1},
  };
  for (const Case& c : cases) {
    WindowsMachine machine;
    c.arrange(machine.windows);
    EXPECT_EQ(AddRoute(machine.platform, kNet44, kClassA, c.gateway, c.ifIndex, c.metric),
              c.created)
        << c.what;
    EXPECT_EQ(machine.Listing().size(), c.listed) << c.what;
  }
}

// Asks for the route with next hop 0 and reads it back as 10.20.0.5. Code that looks a made route
// up in the table has to treat these two spellings as one, or it would not find its own on-link
// routes.
TEST(WindowsRulesTest, AnOnLinkRouteIsListedDirectThroughTheInterfacesAddress) {
  WindowsMachine machine;
  ForwardRow created;
  ASSERT_TRUE(AddRoute(machine.platform, kNet44, kClassA, 0, kLink, 30, &created));
  const std::vector<MIB_IPFORWARDROW> listed = machine.Listing();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].dwForwardType, static_cast<DWORD>(MIB_IPROUTE_TYPE_DIRECT));
  EXPECT_EQ(listed[0].dwForwardNextHop, Address("10.20.0.5"));
  // The listed metric is the whole one: 25 of the interface and 5 of the route itself.
  EXPECT_EQ(listed[0].dwForwardMetric1, 30u);
}

// Deleting what AddRoute made: only while the table still lists that very route.
TEST(WindowsRulesTest, DeleteCreatedRouteTakesOnlyTheRouteItMade) {
  struct Case {
    const char* what;
    DWORD gateway;
    DWORD ifIndex;
    // Runs between the creation and the delete and stands for what others do to the table
    // meanwhile.
    void (*change)(WindowsRulesStandIn&);
    bool deleted;
    // Where the route was replaced this is 1: the other maker's row has to outlive the delete.
    size_t left;
  } cases[] = {
      {"through a gateway, as made", kWiredGate, kWired, [](WindowsRulesStandIn&) {}, true, 0},
      {"on-link, as made", 0, kLink, [](WindowsRulesStandIn&) {}, true, 0},
      {"gone", kWiredGate, kWired, [](WindowsRulesStandIn& w) { w.Delete(w.Listing().at(0)); },
       false, 0},
      {"replaced in the same place with another metric", kWiredGate, kWired,
       [](WindowsRulesStandIn& w) {
         w.Delete(w.Listing().at(0));
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 60));
       },
       false, 1},
      {"on-link, replaced by another maker's on-link route with another metric", 0, kLink,
       [](WindowsRulesStandIn& w) {
         w.Delete(w.Listing().at(0));
         w.Create(Row(Address("44.0.0.0"), 0, 12, 70));
       },
       false, 1},
      {"its interface's metric changed since (listed metric moved)", kWiredGate, kWired,
       [](WindowsRulesStandIn& w) { w.SetInterfaceMetric(11, 30); }, false, 1},
      // dwForwardAge: a row younger than the time since Korvel made its route is another's.
      {"replaced by an identical row 100 s later, 10 s ago", kWiredGate, kWired,
       [](WindowsRulesStandIn& w) {
         // The new row equals the old one in destination, mask, hop, interface and metric, so age
         // is what tells them apart. At the delete, Korvel's route was made 110 s ago but the
         // listed row is 10 s old.
         w.AdvanceClock(100'000);
         w.Delete(w.Listing().at(0));
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 40));
         w.AdvanceClock(10'000);
       },
       false, 1},
      {"on-link, replaced by an identical row 100 s later, 10 s ago", 0, kLink,
       [](WindowsRulesStandIn& w) {
         // The same times as in the case above, for a route whose listed next hop is the
         // interface's address and not the 0 it was asked with.
         w.AdvanceClock(100'000);
         w.Delete(w.Listing().at(0));
         w.Create(Row(Address("44.0.0.0"), 0, 12, 40));
         w.AdvanceClock(10'000);
       },
       false, 1},
      {"its own row, 110 s old", kWiredGate, kWired,
       [](WindowsRulesStandIn& w) { w.AdvanceClock(110'000); }, true, 0},
      {"replaced by an identical row within the tolerance (3 s)", kWiredGate, kWired,
       [](WindowsRulesStandIn& w) {
         // At the delete the creation lies 3 s back and the row is 1 s old. This gap of 2 s is
         // accepted, so the identical replacement is taken for Korvel's own and deleted.
         w.AdvanceClock(2'000);
         w.Delete(w.Listing().at(0));
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 40));
         w.AdvanceClock(1'000);
       },
       true, 0},
  };
  for (const Case& c : cases) {
    WindowsMachine machine;
    ForwardRow created;
    // Metric 40 is above the 25 of both interfaces used here, and the identical replacements above
    // repeat it. A failed creation ends the test, as the changes read the first listed row and
    // need one to be there.
    ASSERT_TRUE(AddRoute(machine.platform, kNet44, kClassA, c.gateway, c.ifIndex, 40, &created))
        << c.what;
    c.change(machine.windows);
    // The row filled in by AddRoute is what identifies the route here, unlike DeleteRoute, which
    // goes by the destination alone.
    EXPECT_EQ(DeleteCreatedRoute(machine.platform, created), c.deleted) << c.what;
    EXPECT_EQ(machine.Listing().size(), c.left) << c.what;
  }
}

// A look-alike of another maker on another interface, or of another protocol, stays.
TEST(WindowsRulesTest, DeleteCreatedRouteLeavesLookAlikes) {
  WindowsMachine machine;
  ForwardRow created;
  ASSERT_TRUE(AddRoute(machine.platform, kNet44, kClassA, 0, kLink, 40, &created));
  machine.windows.Delete(machine.Listing().at(0));
  // Same destination, mask, metric and on-link hop as the deleted route; the interface is what
  // differs. The status is asserted because an empty table would let the next expectation pass for
  // the wrong reason.
  ASSERT_EQ(machine.windows.Create(Row(kNet44, 0, kWired, 40)), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(DeleteCreatedRoute(machine.platform, created));
  EXPECT_EQ(machine.Listing().size(), 1u);

  ForwardRow otherProtocol = created;
  // Takes the look-alike's interface, so that a mismatch cannot be put down to the interface when
  // the protocol is what is being tried.
  otherProtocol.dwForwardIfIndex = kWired;
  otherProtocol.dwForwardProto = kForwardProtoOther;
  EXPECT_FALSE(
      machine.platform.IsSameRoute(otherProtocol, ForwardRowFromMib(machine.Listing().at(0))));
}

// DeleteRoute is given a destination and nothing about who made the route, so it takes a row of
// any maker. One call removes at most one row.
TEST(WindowsRulesTest, DeleteRouteDeletesTheFirstRowToTheDestinationAsListed) {
  struct Case {
    const char* what;
    void (*arrange)(WindowsRulesStandIn&);
    bool deleted;
    size_t left;
    size_t deleteCalls;
  } cases[] = {
      {"through a gateway",
       [](WindowsRulesStandIn& w) {
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 25));
       },
       true, 0, 1},
      {"on-link, listed through the interface's address",
       [](WindowsRulesStandIn& w) { w.Create(Row(Address("44.0.0.0"), 0, 12, 25)); }, true, 0, 1},
      {"two: the first goes",
       [](WindowsRulesStandIn& w) {
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 25));
         // Two routes to one destination can stand together, as their interfaces differ. The case
         // does not say which is listed first, just that one request is made and one row is left.
         w.Create(Row(Address("44.0.0.0"), 0, 12, 25));
       },
       true, 1, 1},
      {"no route: nothing is asked", [](WindowsRulesStandIn&) {}, false, 0, 0},
      {"without an elevated token (5)",
       [](WindowsRulesStandIn& w) {
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 25));
         // Comes after the creation, which needs the elevated token as well. The refused delete is
         // then not tried a second time.
         w.SetElevated(false);
       },
       false, 1, 1},
  };
  for (const Case& c : cases) {
    WindowsMachine machine;
    c.arrange(machine.windows);
    EXPECT_EQ(DeleteRoute(machine.platform, kNet44), c.deleted) << c.what;
    EXPECT_EQ(machine.Listing().size(), c.left) << c.what;
    EXPECT_EQ(machine.windows.deleteCalls.size(), c.deleteCalls) << c.what;
  }
}

// --- One platform read per table request

TEST(WindowsRulesTest, EachTableRequestReadsThePlatformOnce) {
  WindowsMachine machine;
  machine.windows.Create(Row(kNet44, kWiredGate, kWired, 25));
  // Cleared after the set-up, so that the count covers the read below and nothing before it.
  machine.windows.tableCalls = 0;
  {
    PlatformBuffer table = ReadForwardTable(machine.platform);
    ASSERT_TRUE(table);
    EXPECT_EQ(table.As<ForwardTable>()->dwNumEntries, 1u);
  }
  // One bare two-call read at the platform: its sizing call and its filling call.
  EXPECT_EQ(machine.windows.tableCalls, 2);

  machine.windows.adapterCalls = 0;
  PlatformBuffer adapters = ReadAdaptersInfo(machine.platform);
  ASSERT_TRUE(adapters);
  EXPECT_EQ(machine.windows.adapterCalls, 2);
}

// A sizing call given up leaves nothing that the next request could take for fresh rows.
TEST(WindowsRulesTest, ARequestGivenUpLeavesNoStaleRows) {
  WindowsMachine machine;
  uint32_t size = 0;
  // A null buffer of size 0 asks how much room is needed, and the filling call that would normally
  // follow is left out on purpose. The table is still empty at this point, so rows kept from this
  // call would show up below as a count of 0 where 1 is expected.
  ASSERT_EQ(machine.platform.GetIpForwardTable(nullptr, &size, false), kErrorInsufficientBuffer);
  machine.windows.Create(Row(kNet44, kWiredGate, kWired, 25));
  PlatformBuffer table = ReadForwardTable(machine.platform);
  ASSERT_TRUE(table);
  EXPECT_EQ(table.As<ForwardTable>()->dwNumEntries, 1u);
}

// --- Reads that survive a table that grows between the sizing and the filling call

TEST(WindowsRulesTest, ATableThatGrowsBetweenTheCallsIsReadAgain) {
  WindowsMachine machine;
  machine.windows.Create(Row(kNet44, kWiredGate, kWired, 25));
  // Each of the first three sizing calls is followed by a new route, so the buffer is too small
  // when the filling call comes and the read starts over. The fourth pair meets a settled table: 4
  // pairs make 8 calls, and 1 route and 3 new ones make 4 rows.
  machine.windows.GrowBetweenCalls(3);
  machine.windows.tableCalls = 0;
  {
    PlatformBuffer table = ReadForwardTable(machine.platform);
    ASSERT_TRUE(table);
    EXPECT_EQ(table.As<ForwardTable>()->dwNumEntries, 4u) << "with the three rows that came";
  }
  EXPECT_EQ(machine.windows.tableCalls, 8) << "four pairs of calls";

  // And a route change over such a table: its read, then the created route's delete.
  machine.windows.GrowBetweenCalls(2);
  ForwardRow created;
  ASSERT_TRUE(AddRoute(machine.platform, Address("45.0.0.0"), kClassA, 0, kLink, 25, &created));
  // Set again because the read inside AddRoute has used up the two growths.
  machine.windows.GrowBetweenCalls(2);
  EXPECT_TRUE(DeleteCreatedRoute(machine.platform, created));

  machine.windows.GrowBetweenCalls(2);
  machine.windows.adapterCalls = 0;
  PlatformBuffer adapters = ReadAdaptersInfo(machine.platform);
  ASSERT_TRUE(adapters);
  // Two growths spoil two pairs of calls and the third succeeds: 3 times 2.
  EXPECT_EQ(machine.windows.adapterCalls, 6);
  size_t count = 0;
  // The adapters come as a linked list inside one buffer, ended by a null Next, so the buffer has
  // to stay alive during the walk.
  for (const AdapterInfo* a = adapters.As<AdapterInfo>(); a != nullptr; a = a->Next) {
    ++count;
  }
  EXPECT_EQ(count, 5u) << "the three interfaces and the two that came";
}

// A table that never stops growing is given up on once two seconds of the system's tick count
// have passed since the first call (here each growth moves the clock 300 ms on).
TEST(WindowsRulesTest, ATableThatKeepsGrowingIsGivenUpOnAfterTheBound) {
  WindowsMachine machine;
  // A negative count grows the table after each sizing call without end, so only the time bound
  // can stop the read. At 300 ms a step, six growths make 1,800 ms and the seventh makes 2,100 ms,
  // past the two seconds. Hence at least 7 pairs of calls below, with room for one more.
  machine.windows.GrowBetweenCalls(-1, 300);
  EXPECT_FALSE(ReadForwardTable(machine.platform));
  EXPECT_GE(machine.windows.tableCalls, 2 * 7);
  EXPECT_LE(machine.windows.tableCalls, 2 * 8);
  machine.windows.GrowBetweenCalls(0);
  EXPECT_TRUE(ReadForwardTable(machine.platform)) << "a settled table reads again";
}

// --- The documented forms first

// Which row deletes an on-link route is not documented: Korvel gives the documented one (next hop
// 0.0.0.0) first, and the row as listed only when Windows finds no route by it. Each path that
// deletes, over each behaviour Windows may have.
TEST(WindowsRulesTest, AnOnLinkRouteIsDeletedByEitherForm) {
  using Form = WindowsRulesStandIn::OnLinkDeleteForm;
  const DWORD linkAddress = Address("10.20.0.5");
  const struct {
    const char* what;
    Form form;
    // The next hops of the delete requests, in the order they are made. {0} means that the first
    // form was accepted and no second request followed; {0, linkAddress} means that the first
    // found no route and the listed form came next.
    std::vector<DWORD> nextHopsAsked;
  } forms[] = {
      {"Windows deletes by either form", Form::kEither, {0}},
      {"Windows deletes by the documented form", Form::kDocumented, {0}},
      {"Windows deletes by the listed form", Form::kListed, {0, linkAddress}},
  };
  const struct {
    const char* what;
    // One signature for both ways of deleting. Remove ignores the made row and looks the route up
    // by its destination.
    bool (*remove)(WindowsMachine&, const ForwardRow&);
  } paths[] = {
      {"the made route's delete (handler Remove, clean-up, watcher)",
       [](WindowsMachine& m, const ForwardRow& made) {
         return DeleteCreatedRoute(m.platform, made);
       }},
      {"Remove",
       [](WindowsMachine& m, const ForwardRow&) { return DeleteRoute(m.platform, kNet44); }},
  };
  for (const auto& form : forms) {
    for (const auto& path : paths) {
      SCOPED_TRACE(std::string(form.what) + ", " + path.what);
      WindowsMachine machine;
      machine.windows.SetOnLinkDeleteForm(form.form);
      ForwardRow made;
      ASSERT_TRUE(AddRoute(machine.platform, kNet44, kClassA, 0, kLink, 32, &made));
      EXPECT_TRUE(path.remove(machine, made));
      EXPECT_TRUE(machine.Listing().empty());
      std::vector<DWORD> asked;
      for (const MIB_IPFORWARDROW& call : machine.windows.deleteCalls) {
        asked.push_back(call.dwForwardNextHop);
        // Both forms have to name the same interface; only the next hop may change between the two
        // requests.
        EXPECT_EQ(call.dwForwardIfIndex, kLink);
      }
      EXPECT_EQ(asked, form.nextHopsAsked);
    }
  }
  // Neither form is tried for a row that is not Korvel's made route.
  WindowsMachine machine;
  machine.windows.SetOnLinkDeleteForm(Form::kListed);
  ForwardRow made;
  ASSERT_TRUE(AddRoute(machine.platform, kNet44, kClassA, 0, kLink, 32, &made));
  // Moves the listed metric from 32 to 37, so the row no longer matches the made one. The mismatch
  // is found by reading the table, before a delete is asked for, and so the list of delete calls
  // stays empty.
  machine.windows.SetInterfaceMetric(kLink, 30);
  EXPECT_FALSE(DeleteCreatedRoute(machine.platform, made));
  EXPECT_TRUE(machine.windows.deleteCalls.empty());
}

// The interface metric comes from the network store; where that read fails, from the documented
// GetIpInterfaceEntry, and "Add Route" logs the same line either way.
TEST(WindowsRulesTest, TheInterfaceMetricFallsBackToTheDocumentedRead) {
  for (const bool storeAnswers : {true, false}) {
    SCOPED_TRACE(storeAnswers ? "the network store answers" : "the network store fails");
    WindowsMachine machine;
    machine.windows.SetNetworkStoreAnswers(storeAnswers);
    uint32_t metric = 0;
    EXPECT_EQ(GetInterfaceMetric(machine.platform, kMetered, metric), kStatusOk);
    EXPECT_EQ(metric, 50u);
    // Checked before the lookup of interface 99 below, which may add calls of its own.
    EXPECT_EQ(machine.windows.interfaceEntryCalls, storeAnswers ? 0 : 1);
    EXPECT_NE(GetInterfaceMetric(machine.platform, 99, metric), kStatusOk);
    // The variable still holds 50 from the first lookup, so 0 shows that a failed one clears it
    // and leaves no old metric for a caller to use.
    EXPECT_EQ(metric, 0u);
  }
}

// --- The dialog's commands over the real layer

struct WindowsDialog {
  // The members are declared in the order they depend on each other: the dialog uses the machine's
  // adapters, and the session uses the dialog and the view. Destruction runs the other way round,
  // so nothing is left holding a reference to a member already gone.
  WindowsMachine machine;
  FakeDialogView view;
  std::unique_ptr<CKorvelDlg> dialog;
  std::optional<DialogSession> session;

  WindowsDialog() {
    dialog = std::make_unique<CKorvelDlg>(machine.adapters);
    session.emplace(*dialog, view);
  }
  // Ends the session before the dialog it was built on. The machine and the view live on, so a
  // test can still look at the table and the delete calls afterwards.
  void Close() {
    session.reset();
    dialog.reset();
  }
  void Fields(const std::string& cai, const std::string& gate) {
    view.edits[kIdCai] = cai;
    view.edits[kIdGate] = gate;
  }
};

// Each case adds once and removes twice, and the log must hold exactly one line for each of the
// three commands. The second Remove finds no route left and has to log a failure, which also shows
// that the first one took the route away.
TEST(WindowsRulesTest, AddRouteAndRemoveOverWindowsRules) {
  struct Case {
    const char* what;
    void (*arrange)(WindowsRulesStandIn&);
    int selection;
    std::vector<std::string> lines;
    size_t listed;
  } cases[] = {
      {"Add Route takes the interface's metric, which Windows accepts",
       [](WindowsRulesStandIn&) {},
       0,
       {"SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.10 Metric:25",
        "SUCCESS Deleting - Dest:44.0.0.0", "* FAILS Deleting- Dest:44.0.0.0"},
       0},
      {"Add Route on an interface of metric 50",
       [](WindowsRulesStandIn&) {},
       2,
       {"SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:172.16.0.1 IP:172.16.0.9 Metric:50",
        "SUCCESS Deleting - Dest:44.0.0.0", "* FAILS Deleting- Dest:44.0.0.0"},
       0},
      {"Add Route on-link: Remove takes the direct row Windows lists",
       [](WindowsRulesStandIn&) {},
       1,
       {"SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:0.0.0.0 IP:10.20.0.5 Metric:25",
        "SUCCESS Deleting - Dest:44.0.0.0", "* FAILS Deleting- Dest:44.0.0.0"},
       0},
      {"without an elevated token",
       [](WindowsRulesStandIn& w) { w.SetElevated(false); },
       0,
       {"* FAILS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.10 Metric:25",
        "* FAILS Deleting- Dest:44.0.0.0", "* FAILS Deleting- Dest:44.0.0.0"},
       0},
  };
  for (const Case& c : cases) {
    WindowsDialog run;
    c.arrange(run.machine.windows);
    run.view.srcIpSelection = c.selection;
    // The Gate field stays empty, so the gateway in the expected lines is that of the selected
    // address's adapter.
    run.Fields("44", "");
    // Drops anything logged before the commands, as the whole log is compared below.
    run.view.log.clear();
    run.dialog->OnRouteAdd();
    run.dialog->OnRouteRemove();
    run.dialog->OnRouteRemove();
    EXPECT_EQ(run.view.log, c.lines) << c.what;
    EXPECT_EQ(run.machine.Listing().size(), c.listed) << c.what;
  }
}

TEST(WindowsRulesTest, TheHandlerAddsAndRemovesExactlyItsRoute) {
  struct Case {
    const char* what;
    std::string gate;
    void (*between)(WindowsRulesStandIn&);
    std::vector<std::string> lines;
    size_t left;
  } cases[] = {
      {"through a gateway",
       "192.168.1.1",
       [](WindowsRulesStandIn&) {},
       {"SUCCEED Handler Add CAI:44  Gate: 192.168.1.1", "SUCCEED Handler Delete CAI:44"},
       0},
      {"on-link (Gate 0.0.0.0)",
       "0.0.0.0",
       [](WindowsRulesStandIn&) {},
       {"SUCCEED Handler Add CAI:44  Gate: 0.0.0.0", "SUCCEED Handler Delete CAI:44"},
       0},
      {"metric 32 below the interface's 50: Windows refuses",
       "172.16.0.1",
       [](WindowsRulesStandIn&) {},
       {"* FAIL Handler Add CAI:44  Gate: 172.16.0.1", "* FAIL Handler Delete CAI:44"},
       0},
      {"on-link, replaced by a look-alike of another metric",
       "0.0.0.0",
       [](WindowsRulesStandIn& w) {
         w.Delete(w.Listing().at(0));
         // 33 against the handler's 32 is the one difference, and it is enough for the handler to
         // leave the row alone.
         w.Create(Row(Address("44.0.0.0"), 0, 12, 33));
       },
       {"SUCCEED Handler Add CAI:44  Gate: 0.0.0.0", "* FAIL Handler Delete CAI:44"},
       1},
      {"on-link, and another maker's route on another interface",
       "0.0.0.0",
       [](WindowsRulesStandIn& w) {
         // Same destination and metric as the handler's route, through the wired interface. After
         // the delete the one row left has to be this one, which a delete by destination alone
         // could not promise.
         w.Create(Row(Address("44.0.0.0"), Address("192.168.1.1"), 11, 32));
       },
       {"SUCCEED Handler Add CAI:44  Gate: 0.0.0.0", "SUCCEED Handler Delete CAI:44"},
       1},
  };
  for (const Case& c : cases) {
    WindowsDialog run;
    run.Fields("44", c.gate);
    run.view.log.clear();
    run.dialog->OnHandlerAdd();
    c.between(run.machine.windows);
    run.dialog->OnHandlerRemove();
    EXPECT_EQ(run.view.log, c.lines) << c.what;
    EXPECT_EQ(run.machine.Listing().size(), c.left) << c.what;
  }
}

// Two adapters on one router, and two without a gateway ("0.0.0.0"): both add commands make the
// route on the selected address's interface, with the lines as they were.
TEST(WindowsRulesTest, BothAddCommandsTakeTheSelectedAdaptersInterface) {
  struct Case {
    int selection;  // 0 wired, 1 link, 2 metered, 3 wireless, 4 tunnel
    std::string gate;
    DWORD ifIndex;
    std::string routeLine;
  } cases[] = {
      {3, "192.168.1.1", 14,
       "SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.11 Metric:25"},
      {0, "192.168.1.1", kWired,
       "SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:192.168.1.1 IP:192.168.1.10 Metric:25"},
      {4, "0.0.0.0", 15,
       "SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:0.0.0.0 IP:10.30.0.5 Metric:25"},
      {1, "0.0.0.0", kLink,
       "SUCCESS Adding- Dest:44.0.0.0 Mask:255.0.0.0 Gate:0.0.0.0 IP:10.20.0.5 Metric:25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routeLine);
    WindowsMachine machine;
    // Added before the dialog is built, and in the order that gives them selections 3 and 4.
    machine.windows.AddInterface({14, "192.168.1.11", "255.255.255.0", "192.168.1.1", 25, "wifi"});
    machine.windows.AddInterface({15, "10.30.0.5", "255.255.0.0", "0.0.0.0", 25, "tunnel"});
    FakeDialogView view;
    CKorvelDlg dialog(machine.adapters);
    std::optional<DialogSession> session(std::in_place, dialog, view);
    view.srcIpSelection = c.selection;
    view.edits[kIdCai] = "44";
    view.edits[kIdGate] = c.gate;
    dialog.OnRouteAdd();
    // A second destination for the handler: with 44 again, its route would be in the same place as
    // the one just made and would be refused.
    view.edits[kIdCai] = "45";
    dialog.OnHandlerAdd();
    EXPECT_EQ(view.log, (std::vector<std::string>{c.routeLine,
                                                  "SUCCEED Handler Add CAI:45  Gate: " + c.gate}));
    const std::vector<MIB_IPFORWARDROW> listed = machine.Listing();
    ASSERT_EQ(listed.size(), 2u);
    // Both rows have to carry the same index, so the check does not depend on which command's
    // route is listed first.
    EXPECT_EQ(listed[0].dwForwardIfIndex, c.ifIndex);
    EXPECT_EQ(listed[1].dwForwardIfIndex, c.ifIndex);
    session.reset();
  }
}

// Closing the dialog, or the session ending under it, deletes each route the handler made once.
TEST(WindowsRulesTest, TheHandlersRoutesGoOnceAtTheEnd) {
  struct Case {
    const char* what;
    // True runs the end of the session first and closes the dialog afterwards, so the clean-up is
    // reached twice.
    bool endSession;
  } cases[] = {{"dialog closed", false}, {"session ended, then the process", true}};
  for (const Case& c : cases) {
    WindowsDialog run;
    run.Fields("44", "192.168.1.1");
    run.dialog->OnHandlerAdd();
    // One route goes through a gateway and one is on-link, so the clean-up has to handle both
    // kinds.
    run.Fields("45", "0.0.0.0");
    run.dialog->OnHandlerAdd();
    ASSERT_EQ(run.machine.Listing().size(), 2u) << c.what;
    if (c.endSession) {
      run.dialog->OnEndSession();
      // The routes have to be gone already here, before the dialog is closed.
      EXPECT_TRUE(run.machine.Listing().empty()) << c.what;
    }
    run.Close();
    EXPECT_TRUE(run.machine.Listing().empty()) << c.what;
    EXPECT_EQ(run.machine.windows.deleteCalls.size(), 2u) << c.what;
  }
}

}  // namespace
}  // namespace korvel::test
