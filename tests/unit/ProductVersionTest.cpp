/*
 * The tests follow the product version from a program image into the dialog's caption, and check
 * the About entry of the window menu and the application's start. A fake image supplies the
 * version record and counts how often it is read. Opening a dialog session turns the title already
 * in the view into title, version and web address, so the title has to be set before the session
 * starts. The start-up tests run the same path through CKorvelApp with a fake host.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adapters/AdapterList.h"
#include "app/DialogSession.h"
#include "app/KorvelApp.h"
#include "app/KorvelDlg.h"
#include "app/MakerWebAddress.h"
#include "app/ProductVersion.h"
#include "platform/memory/InMemoryIpHelper.h"
#include "support/DialogHarness.h"
#include "support/FakeDialogView.h"

namespace korvel {
namespace {

constexpr char kUnknownVersion[] = "Unknown Version";

// A program file whose version record a test chooses; nothing means no readable record.
struct FakeProgramImage : ProgramImage {
  std::optional<VersionRecord> record;
  // Lets the caption tests check that one opening reads the record once.
  int reads = 0;

  std::optional<VersionRecord> ReadVersionRecord() override {
    ++reads;
    return record;
  }
};

// Builds the expected caption. Two blanks stand between the version and the bracket, and an empty
// title still leaves the " - Vn: " part in place.
std::string Caption(const std::string& title, const std::string& version) {
  return title + " - Vn: " + version + "  (" + std::string(MakerWebAddress()) + ")";
}

// The main dialog over an empty in-memory platform, opened as the application opens it.
struct OpenedDialog : BasicDialogHarness<InMemoryIpHelper> {
  FakeProgramImage image;

  // The record and the title must be in place before Open, which reads both to build the caption.
  explicit OpenedDialog(std::optional<VersionRecord> record, std::string title = "Korvel") {
    image.record = record;
    view.caption = std::move(title);
    Open(&image);
  }
};

TEST(ProductVersionTest, ShowsTheProductNumbersOrUnknownVersion) {
  struct Case {
    std::optional<VersionRecord> record;
    const char* expected;
  } cases[] = {
      {VersionRecord{{1, 0, 0, 2}, {1, 0, 0, 2}}, "1.0.0.2"},
      {VersionRecord{{2, 10, 300, 65535}, {2, 10, 300, 65535}}, "2.10.300.65535"},
      {VersionRecord{{9, 8, 7, 6}, {1, 0, 0, 2}}, "1.0.0.2"},
      {VersionRecord{{1, 0, 0, 2}, {0, 0, 0, 0}}, "0.0.0.0"},
      {VersionRecord{{0, 0, 0, 0}, {65535, 65535, 65535, 65535}}, "65535.65535.65535.65535"},
      {std::nullopt, kUnknownVersion},
  };
  for (const Case& c : cases) {
    FakeProgramImage image;
    image.record = c.record;
    EXPECT_EQ(GetProductVersion(&image), c.expected);
  }
  // A null image is allowed and reads like an image without a record.
  EXPECT_EQ(GetProductVersion(nullptr), kUnknownVersion);
}

TEST(VersionCaptionTest, CaptionIsTitleVersionAndMakerAddress) {
  // An empty address would make the caption comparisons below pass with nothing between the
  // brackets.
  ASSERT_FALSE(MakerWebAddress().empty());
  EXPECT_EQ(Caption("Korvel", "1.0.0.2"),
            "Korvel - Vn: 1.0.0.2  (" + std::string(MakerWebAddress()) + ")");
  struct Case {
    std::optional<VersionRecord> record;
    std::string title;
    std::string expected;
  } cases[] = {
      {VersionRecord{{1, 0, 0, 2}, {1, 0, 0, 2}}, "Korvel", Caption("Korvel", "1.0.0.2")},
      {VersionRecord{{3, 0, 0, 0}, {2, 10, 300, 65535}}, "Korvel",
       Caption("Korvel", "2.10.300.65535")},
      {std::nullopt, "Korvel", Caption("Korvel", kUnknownVersion)},
      {VersionRecord{{1, 0, 0, 2}, {1, 0, 0, 2}}, "", Caption("", "1.0.0.2")},
  };
  for (const Case& c : cases) {
    OpenedDialog opened(c.record, c.title);
    EXPECT_EQ(opened.view.caption, c.expected);
    EXPECT_EQ(opened.image.reads, 1);
  }
}

// Opens the dialog without the harness, to show that a dialog given no image at all still gets a
// complete caption.
TEST(VersionCaptionTest, DialogWithoutProgramImageShowsUnknownVersion) {
  InMemoryIpHelper platform;
  AdapterList adapters{platform};
  FakeDialogView view;
  view.caption = "Korvel";
  CKorvelDlg dialog(adapters);
  DialogSession session(dialog, view);
  EXPECT_EQ(view.caption, Caption("Korvel", kUnknownVersion));
}

TEST(WindowMenuTest, AboutEntryIsAppendedOnceWithItsCommand) {
  OpenedDialog opened(VersionRecord{{1, 0, 0, 2}, {1, 0, 0, 2}});
  // The command 16 is 0x0010, the value the next test sends to open the About box.
  const std::vector<std::pair<std::string, int>> expected = {{"&About Korvel...", 16}};
  EXPECT_EQ(opened.view.windowMenu, expected);
}

// The platform keeps the low four bits of a command; every command but About is its own.
TEST(WindowMenuTest, OnlyTheAboutCommandOpensTheAboutBox) {
  // The command is compared without its low four bits: 0x0013 and 0x001F both reduce to 0x0010 and
  // open the box, while 0xF013 reduces to 0xF010 and does not.
  struct Case {
    int command;
    int aboutBoxRuns;
  } cases[] = {
      {0x0010, 1}, {0x0013, 1}, {0x001F, 1},  // About, whatever the low bits
      {0x0000, 0}, {0x000F, 0}, {0x0020, 0},  // below and above it
      {0xF010, 0}, {0xF020, 0}, {0xF060, 0},  // move, minimise, close
      {0xF120, 0}, {0xF100, 0}, {0xF013, 0},  // restore, key menu, move with low bits
  };
  for (const Case& c : cases) {
    OpenedDialog opened(std::nullopt);
    opened.dialog->OnSysCommand(c.command);
    EXPECT_EQ(opened.view.aboutBoxRuns, c.aboutBoxRuns) << std::hex << c.command;
  }
}

TEST(WindowMenuTest, EachAboutCommandRunsANewBoxAndLeavesTheDialogAsItWas) {
  OpenedDialog opened(std::nullopt);
  opened.view.log = {"a line"};
  // A copy taken before the commands, so a change to an edit field would show in the comparison.
  const auto edits = opened.view.edits;
  opened.dialog->OnSysCommand(kIdmAboutBox);
  opened.dialog->OnSysCommand(kIdmAboutBox);
  EXPECT_EQ(opened.view.aboutBoxRuns, 2);
  EXPECT_EQ(opened.view.edits, edits);
  EXPECT_EQ(opened.view.log, std::vector<std::string>{"a line"});
  EXPECT_EQ(opened.dialog->m_nCAI, 12);
  EXPECT_EQ(opened.dialog->m_nMetric, 25);
}

// What start-up needs of the toolkit, remembered; the dialog it runs is opened on a fake window.
struct FakeHost : DialogHost {
  std::vector<std::string> startupMessages;
  FakeDialogView view;
  int runs = 0;

  void ShowStartupMessage(std::string_view text) override { startupMessages.emplace_back(text); }
  // Stands in for the modal run: the session opens the dialog on the fake window and ends when the
  // function returns. The caption is set first because opening extends it, and it stays readable
  // in view afterwards.
  void RunModal(CKorvelDlg& dialog) override {
    ++runs;
    view.caption = "Korvel";
    DialogSession session(dialog, view);
  }
};

TEST(StartupTest, ApplicationHandsItsProgramImageToTheDialog) {
  InMemoryIpHelper platform;
  FakeHost host;
  FakeProgramImage image;
  image.record = VersionRecord{{1, 0, 0, 2}, {1, 0, 0, 2}};
  CKorvelApp app(platform, host, &image);
  // InitInstance returns false after a dialog that ran as well as after a failed start, so the
  // tests tell the two apart by the host's runs and messages.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(host.runs, 1);
  EXPECT_EQ(host.view.caption, Caption("Korvel", "1.0.0.2"));
}

TEST(StartupTest, SocketFailureShowsItsMessageAndNoDialog) {
  InMemoryIpHelper platform;
  // Makes the socket start-up fail before a dialog is run, so the host gets the message and its
  // run count stays 0.
  platform.failures[InMemoryIpHelper::Call::kSocketStartup] = 10091;
  FakeHost host;
  CKorvelApp app(platform, host);
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(host.startupMessages,
            std::vector<std::string>{"Windows sockets initialization failed."});
  EXPECT_EQ(host.runs, 0);
}

}  // namespace
}  // namespace korvel
