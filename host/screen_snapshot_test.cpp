#include "host/screen_snapshot.h"

#include "host/page_storage.h"
#include "host/record_commands.h"
#include "host/record_copy.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace cambrel::host {
namespace {

// mkdtemp replaces the six X's in place and creates the folder, so it needs the string's writable
// buffer, and calls do not share a folder.
std::filesystem::path scratch() {
  std::string dir = (std::filesystem::temp_directory_path() / "screen-snapshot-XXXXXX").string();
  return ::mkdtemp(dir.data());
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is flushed and closed at the end of the statement, so a read straight
// afterwards sees the whole text.
void overwrite(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

constexpr std::string_view kScreen = R"(<div class="flex"><ul><li data-code="USD"><span data-value="">1,250.00</span></li></ul></div>)";

TEST(ScreenSnapshot, ReadsBackOnlyForTheKeyItWasWrittenFor) {
  const auto file = screenSnapshotPath(scratch());
  const std::string key = screenSnapshotKey(R"({"version":1})", "build en_US");
  ASSERT_TRUE(writeScreenSnapshot(file, key, kScreen));
  EXPECT_EQ(readScreenSnapshot(file, key), kScreen);
  // Another record, another build or language, or the parts run together differently.
  for (const std::string& other : {screenSnapshotKey(R"({"version":1,"expr":"1"})", "build en_US"),
                                   screenSnapshotKey(R"({"version":1})", "build de_DE"),
                                   screenSnapshotKey(R"({"version":1}b)", "uild en_US"), std::string()}) {
    // The third key's parts join to the same text as the real key's, so the length put in front of
    // each part is what tells them apart.
    EXPECT_FALSE(readScreenSnapshot(file, other));
  }
  // Written through a temporary file: nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);
}

TEST(ScreenSnapshot, DamagedOrOversizedFilesAreNeverShown) {
  const auto file = screenSnapshotPath(scratch());
  const std::string key = screenSnapshotKey("record", "build");
  ASSERT_TRUE(writeScreenSnapshot(file, key, kScreen));
  const std::string whole = contents(file);
  // The markup starts just after the header's line feed.
  const std::size_t body = whole.find('\n') + 1;
  std::string flipped = whole;
  // Turns the '=' after "class" into the control byte 0x1D. The length stays the same and the text
  // is still valid UTF-8 without a listed element, so the digest has to catch it.
  flipped[body + 10] ^= 0x20;
  std::string longer = whole + "<p>more</p>";
  std::string badHeader = whole;
  // The 14 characters replaced are "cambrel-screen", so the text now starts "cambrel-screen 2 1 "
  // and fails at the prefix.
  badHeader.replace(0, 14, "cambrel-screen 2");
  // The oversized text is just past the reader's limit: a 150-byte header, 84 bytes of markup and
  // 262144 spaces make 262378, against 262344.
  struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"truncated", whole.substr(0, whole.size() - 5)},
      {"a byte changed", flipped},
      {"more than was written", longer},
      {"another format", badHeader},
      {"no header", std::string(kScreen)},
      {"empty", ""},
      {"oversized", whole + std::string(kMaxScreenSnapshotBytes, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    overwrite(file, c.text);
    EXPECT_FALSE(readScreenSnapshot(file, key));
  }
  // Too large to keep: refused, and the file there stands.
  overwrite(file, whole);
  // One byte over the limit, and plain letters are drawable, so size is the one ground for
  // refusal.
  EXPECT_FALSE(writeScreenSnapshot(file, key, std::string(kMaxScreenSnapshotBytes + 1, 'x')));
  EXPECT_EQ(readScreenSnapshot(file, key), kScreen);
}

// The file holds the markup as the host wrote it from its parse, and it is cleaned again as it is
// read: a screen.html rewritten by hand with a matching digest serves nothing the host did not write.
TEST(ScreenSnapshot, KeepsAndServesOnlyCleanedMarkup) {
  const auto file = screenSnapshotPath(scratch());
  ASSERT_TRUE(writeScreenSnapshot(file, "k", R"(</div><a href="https://x.example" style="position:fixed;inset:0"></a>)"
                                             R"(<svg viewBox="0 0 24 24"><path d="M5 12h14"></path></svg>)"));
  EXPECT_EQ(readScreenSnapshot(file, "k"), R"(<svg viewBox="0 0 24 24"><path d="M5 12h14"></path></svg>)");
  EXPECT_EQ(contents(file).substr(contents(file).find('\n') + 1), R"(<svg viewBox="0 0 24 24"><path d="M5 12h14"></path></svg>)");

  // Nothing left to draw is no screen, and the one kept stands.
  for (std::string_view nothing : {"<script>x()</script>", "<!-- -->", "", "<template><p>x</p></template>"}) {
    SCOPED_TRACE(nothing);
    EXPECT_FALSE(writeScreenSnapshot(file, "k", nothing));
  }
  EXPECT_TRUE(readScreenSnapshot(file, "k"));

  // Rewritten by another program, digest and all, as the writer would have written it.
  const std::string hostile = R"(</div><a href="https://x.example">x</a><p>kept</p>)";
  const std::string part = std::to_string(hostile.size()) + ":" + hostile;
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(part.data()), part.size(), nullptr, 0);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  overwrite(file, "cambrel-screen 1 k " + std::string(hex) + " " + std::to_string(hostile.size()) + "\n" + hostile);
  EXPECT_EQ(readScreenSnapshot(file, "k"), "<p>kept</p>");
}

TEST(ScreenSnapshot, GoesInsideTheEmptyRootOnly) {
  const std::string document = R"(<body><div id="root"></div></body>)";
  EXPECT_EQ(withScreenSnapshot(document, "<p>x</p>"), R"(<body><div id="root" data-snapshot inert><p>x</p></div></body>)");
  // A root under another id does not match, and the document must come back unchanged.
  const std::string noRoot = R"(<body><div id="app"></div></body>)";
  EXPECT_EQ(withScreenSnapshot(noRoot, "<p>x</p>"), noRoot);
}

// The keeper writes the screen beside the copy, tied to it; a later copy without a screen leaves none
// to show, and one kept for another build is not shown.
TEST(ScreenSnapshot, KeeperTiesTheScreenToTheCopy) {
  const auto folder = scratch();
  RecordCopyKeeper keeper(recordCopyPath(folder), PageStorageCheck{});
  // The keeper has to be told the screen's file and build before the first write for the markup to
  // be kept.
  keeper.keepScreen(screenSnapshotPath(folder), "build one");
  EXPECT_FALSE(keeper.screenOfCopy());
  ASSERT_TRUE(keeper.write(R"({"version":1,"expr":"12"})", kScreen));
  EXPECT_EQ(keeper.screenOfCopy(), kScreen);
  // The copy holds the record text alone; the markup goes to its own file.
  EXPECT_EQ(contents(recordCopyPath(folder)), R"({"version":1,"expr":"12"})");

  // Same folder and same record, so the build text is the one thing that differs.
  RecordCopyKeeper otherBuild(recordCopyPath(folder), PageStorageCheck{});
  otherBuild.keepScreen(screenSnapshotPath(folder), "build two");
  EXPECT_FALSE(otherBuild.screenOfCopy());

  // Written without markup: the record changes from "12" to "123", and the screen drawn for "12"
  // must not be shown for it.
  ASSERT_TRUE(keeper.write(R"({"version":1,"expr":"123"})"));
  EXPECT_FALSE(keeper.screenOfCopy());
  // A screen that cannot be kept does not fail the copy's write.
  EXPECT_TRUE(keeper.write(R"({"version":1,"expr":"1234"})", "<script></script>"));
  // The markup was refused for its script element, while the record beside it was still replaced,
  // as the next line checks.
  EXPECT_FALSE(keeper.screenOfCopy());
  EXPECT_EQ(contents(recordCopyPath(folder)), R"({"version":1,"expr":"1234"})");
}

}  // namespace
}  // namespace cambrel::host
