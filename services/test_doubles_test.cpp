/*
 * Checks the order and timing of the HTTP double's answers, and that the storage and clipboard
 * doubles leave what they hold unchanged when they refuse a write.
 */
#include "services/test_doubles.h"

#include <gtest/gtest.h>

namespace cambrel {
namespace {

TEST(Doubles, ScriptedHttpAnswersInOrderWhenTold) {
  ScriptedHttpClient http;
  std::vector<std::string> got;
  // Both outcomes are turned into text, so that one list shows which request got which answer and
  // in what order.
  http.get("https://a.test/1", [&](Result<HttpResponse> r) { got.push_back(r ? r->body : "error: " + r.error().message); });
  http.get("https://a.test/2", [&](Result<HttpResponse> r) { got.push_back(r ? r->body : "error: " + r.error().message); });
  EXPECT_TRUE(got.empty()) << "nothing is answered before the test says so";
  EXPECT_TRUE(http.respond(200, "one"));
  EXPECT_TRUE(http.fail("offline"));
  // Both callbacks are used up by now, so this answer reaches nobody and `got` keeps its two
  // texts.
  EXPECT_FALSE(http.respond(200, "nobody asked"));
  EXPECT_EQ(got, (std::vector<std::string>{"one", "error: offline"}));
  EXPECT_EQ(http.requests(), (std::vector<std::string>{"https://a.test/1", "https://a.test/2"}));
}

TEST(Doubles, StorageAndClipboardCanRefuse) {
  MemoryStorage storage;
  EXPECT_FALSE(storage.read("cambrel").has_value());
  EXPECT_TRUE(storage.write("cambrel", "{}"));
  storage.setFull(true);
  // Refused even though the key exists, and the earlier text must survive.
  EXPECT_FALSE(storage.write("cambrel", "{\"v\":1}"));
  EXPECT_EQ(storage.read("cambrel"), "{}");

  RecordingClipboard clipboard;
  std::vector<bool> outcomes;
  clipboard.writeText("111.66", [&](bool ok) { outcomes.push_back(ok); });
  clipboard.setRefusing(true);
  clipboard.writeText("5", [&](bool ok) { outcomes.push_back(ok); });
  // No waiting is needed, as each callback has run by the time writeText returns; the refusal is
  // reported, but its text is not recorded.
  EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
  EXPECT_EQ(clipboard.written(), (std::vector<std::string>{"111.66"}));
}

}  // namespace
}  // namespace cambrel
