/*
 * Checks the toolkit-free window rules with plain values, so no display is needed. Tables of
 * inputs and expected results cover keys, pasted text and window sizes, while the script test
 * compares whole strings. The header drag test walks one object through a sequence of presses and
 * motions, so the order of its steps matters.
 */
#include "host/desktop_manners.h"

#include <gtest/gtest.h>

namespace cambrel::host {
namespace {

TEST(DesktopKeys, CtrlWAndQCloseCtrlVPastesAndNothingElseIsTheHosts) {
  struct Case {
    char32_t character;
    bool ctrl, shift, alt, super;
    DesktopKey want;
  };
  // Each host shortcut appears beside near misses: the same letter without Ctrl, or with Shift,
  // Alt or Super added. The last row is a key that has no character.
  const Case cases[] = {
      {'w', true, false, false, false, DesktopKey::Close}, {'q', true, false, false, false, DesktopKey::Close},
      {'v', true, false, false, false, DesktopKey::Paste}, {'w', false, false, false, false, DesktopKey::None},
      {'v', false, false, false, false, DesktopKey::None}, {'w', true, true, false, false, DesktopKey::None},
      {'v', true, true, false, false, DesktopKey::None},   {'q', true, false, true, false, DesktopKey::None},
      {'w', true, false, false, true, DesktopKey::None},   {'c', true, false, false, false, DesktopKey::None},
      {'a', true, false, false, false, DesktopKey::None},  {0, true, false, false, false, DesktopKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktopKeyFor(c.character, c.ctrl, c.shift, c.alt, c.super), c.want)
        << static_cast<char>(c.character) << c.ctrl << c.shift << c.alt << c.super;
  }
}

TEST(PastedText, KeepsPrintableTextDropsControlsAndStopsAtBrokenOrLongText) {
  // Some literals are split in two because a hex escape would swallow a following hex digit, as in
  // the euro sign before "1.234". The case with an embedded zero byte passes its length, or the
  // string would end at "12".
  const std::pair<std::string, std::string> cases[] = {
      {"1,234.50", "1,234.50"},
      {"\xe2\x82\xac" "1.234,50\n", "\xe2\x82\xac" "1.234,50 "},
      {"1\t234\r\n", "1 234  "},
      {std::string("12\0" "3", 4), "123"},
      {"\x1b[31m5\x7f", "[31m5"},
      {"\xc2\x85" "5\xc2\x9b", "5"},                                  // C1 controls
      {"\xe2\x80\xae" "05\xe2\x80\xac\xe2\x81\xa6" "1\xe2\x81\xa9", "051"},  // bidi overrides and isolates
      {"\xd8\x9c-\xd9\xa5", "-\xd9\xa5"},                            // the Arabic letter mark
      {"1 234,56 z\xc5\x82", "1 234,56 z\xc5\x82"},
      {"7\xff" "8", "7"},                                            // a broken sequence ends the text
      {"9\xc0\xb9", "9"},                                            // an overlong one too
      {"\xed\xa0\x80" "1", ""},                                      // and a surrogate
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(pastedText(in), want) << in;

  // 200 euro signs of three bytes each make 600 bytes, well past the limit.
  const std::string euros = [] {
    std::string s;
    for (int i = 0; i < 200; ++i) s += "\xe2\x82\xac";
    return s;
  }();
  const std::string cut = pastedText(euros);
  EXPECT_LE(cut.size(), kMaxPastedText);
  EXPECT_EQ(cut.size() % 3, 0u) << "cut at a whole character";
  // 256 / 3 * 3 is 255 in integer arithmetic: as many whole characters as fit, not merely some
  // shorter cut.
  EXPECT_EQ(cut.size(), kMaxPastedText / 3 * 3);
}

TEST(PasteScript, HandsTheTextOverAsOneStringLiteral) {
  EXPECT_EQ(pasteScript("US$ 99"), R"(window.dispatchEvent(new CustomEvent("cambrel:paste", { detail: "US$ 99" })))");
  // Quotes in the text have to come out escaped, so that the text stays inside the literal and
  // cannot add code of its own.
  EXPECT_EQ(pasteScript(R"(1"), alert(1), (")"), R"(window.dispatchEvent(new CustomEvent("cambrel:paste", { detail: "1\"), alert(1), (\"" })))");
  // The euro sign turns into an ASCII escape and the backslash is doubled; the closing tag passes
  // through unchanged.
  EXPECT_EQ(pasteScript("\xe2\x82\xac</script>\\"), R"(window.dispatchEvent(new CustomEvent("cambrel:paste", { detail: "\u20ac</script>\\" })))");
}

TEST(WindowSizeAt, FollowsTheTextScaleRoundingUp) {
  WindowDefinition window;
  window.width = 420;
  window.height = 780;
  window.minWidth = 360;
  window.minHeight = 620;
  // The last three rows lie outside the accepted range and so give the sizes of scale 1.
  const std::pair<double, WindowSize> cases[] = {
      {1.0, {420, 780, 360, 620}},  {1.25, {525, 975, 450, 775}}, {1.5, {630, 1170, 540, 930}},
      {1.1, {462, 858, 396, 682}},  {0.0, {420, 780, 360, 620}},  {-2, {420, 780, 360, 620}},
      {1e9, {420, 780, 360, 620}},
  };
  for (const auto& [scale, want] : cases) EXPECT_EQ(windowSizeAt(window, scale), want) << scale;
  // One third has no exact binary form, yet the width must be 140 and not 141.
  EXPECT_EQ(windowSizeAt(window, 1.0 / 3).width, 140);
}

TEST(HeaderDrag, MovesOnlyOnceThePointerPassesTheThresholdWhileHeld) {
  HeaderDrag drag;
  EXPECT_FALSE(drag.moved(50, 50, 8)) << "no press, no move";
  drag.press(10, 10);
  // 4 across and 6 down is 16 + 36 = 52, not above 64.
  EXPECT_FALSE(drag.moved(14, 16, 8)) << "within the threshold: a click, maybe the first of two";
  // 9 across is 81, above 64, so the move starts here and the drag disarms.
  EXPECT_TRUE(drag.moved(19, 10, 8));
  EXPECT_EQ(std::make_pair(drag.pressX(), drag.pressY()), std::make_pair(10, 10)) << "the move starts from the press";
  EXPECT_FALSE(drag.moved(40, 40, 8)) << "started once";
  // A new press arms the drag again after a finished one; the release then disarms it without any
  // motion.
  drag.press(10, 10);
  drag.release();
  EXPECT_FALSE(drag.moved(100, 100, 8)) << "a released press moves nothing";
}

}  // namespace
}  // namespace cambrel::host
