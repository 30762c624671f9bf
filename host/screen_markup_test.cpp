/*
 * Runs cleanScreenMarkup over markup held in strings and compares the result with exact text, in
 * three groups: a drawn screen that has to come back unchanged, inputs that lose what is not
 * allowed, and inputs that give no result at all. An empty string means the text parsed and
 * nothing in it was kept, while nullopt means it was refused, and the tables keep the two apart.
 * The cases carry no state from one to the next, so their order does not matter.
 */
#include "host/screen_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace cambrel::host {
namespace {

// A row, a keypad key and an icon as the page draws them: written back exactly.
constexpr std::string_view kDrawn =
    R"(<div class="flex h-full flex-col" data-open=""><header class="px-4" data-drag-region=""><p class="text-xs" )"
    R"(data-status="" style="visibility: hidden;">Rates from 3 hours ago</p></header><main class="min-h-0"><ul )"
    R"(class="space-y-2"><li data-code="USD" data-active="" class="rounded-xl"><button type="button" )"
    R"(aria-pressed="true" aria-label="US Dollar" class="flex"><span class="size-9" style="width: 2.25rem; height: )"
    R"(2.25rem;"><img src="./flags/us.svg" alt="" draggable="false" loading="lazy" class="size-full"></span><span )"
    R"(dir="ltr" data-value="" data-size="1" title="1,250.00">1,250.00</span></button></li></ul>)"
    R"(</main><div inert="" class="grid" style="grid-template-rows: 0fr;"><button type="button" data-key="7" )"
    R"(title="Seven">7</button><svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" )"
    R"(fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" )"
    R"(aria-hidden="true" class="lucide"><path d="m12 19-7-7 7-7"></path><circle cx="12" cy="12" r="3"></circle>)"
    R"(<rect x="3" y="3" width="18" height="18" rx="2"></rect></svg></div></div>)";

// The comparison is byte for byte, so the order of attributes, the quotes of empty values and the
// semicolon that ends an inline style all count. The second pass matters because a snapshot is
// cleaned when it is written and again when it is read: if cleaning changed its own output, the
// screen shown would differ from the one stored.
TEST(ScreenMarkup, WritesBackWhatThePageDrawsUnchanged) {
  EXPECT_EQ(cleanScreenMarkup(kDrawn), kDrawn);
  // What it writes, read again, is what it wrote.
  EXPECT_EQ(cleanScreenMarkup(*cleanScreenMarkup(kDrawn)), kDrawn);
}

// Whatever the page sends, what comes out is balanced markup without links, handlers, ids, outside
// styles or anything that runs or loads.
TEST(ScreenMarkup, KeepsOnlyTheAllowedElementsAttributesAndStyles) {
  // An element that is not allowed goes with all it holds, as the link and its x do in the first
  // case. A refused attribute leaves its element standing: all four pictures stay, three of them
  // without a source.
  struct {
    const char* what;
    std::string_view in;
    std::string_view want;
  } cases[] = {
      {"an early close of the root and a full-window link",
       R"(</div><a href="https://x.example" style="position:fixed;inset:0">x</a><div>after</div>)", "<div>after</div>"},
      {"closes beyond the root, a handler", R"m(</div></div><div style="position:fixed;inset:0" onclick="x()">y</div>)m",
       "<div>y</div>"},
      {"a comment hiding markup", R"(<p>a<!-- </div><a href=x> -->b</p>)", "<p>ab</p>"},
      {"CDATA", "<p><![CDATA[</div><a href=x>]]>b</p>", "<p>&lt;![CDATA[</p>"},
      {"unclosed tags", "<div><span>unclosed<div>deeper", "<div><span>unclosed<div>deeper</div></span></div>"},
      {"a template", "<template><div>t</div></template><div>after</div>", "<div>after</div>"},
      {"HTML inside SVG", "<svg><foreignObject><div>x</div></foreignObject></svg>", "<svg></svg>"},
      {"style, link and script inside SVG",
       R"(<svg><style>*{}</style><a href="x"><path d="M0 0"></path></a><script>x</script></svg>)", "<svg></svg>"},
      {"a block breaking out of SVG", "<svg></p><div>out</div></svg>", "<svg></svg>"},
      {"a colour that loads", R"m(<svg><path d="M0 0" fill="url(https://x)"></path></svg>)m", R"(<svg><path d="M0 0"></path></svg>)"},
      {"MathML", "<math><mi><div>m</div></mi></math>", ""},
      {"the page's own ids, handlers", R"(<div id="root" onmouseover="x">z</div>)", "<div>z</div>"},
      {"pictures from elsewhere",
       R"(<img src="https://x.example/a.png"><img src="./flags/../../x"><img src="javascript:x"><img src="./flags/us.svg" onerror="x">)",
       R"(<img><img><img><img src="./flags/us.svg">)"},
      {"text is escaped again", "<p>1 &lt; 2 &amp;&amp; 3 &quot;q&quot;</p>", R"(<p>1 &lt; 2 &amp;&amp; 3 "q"</p>)"},
      {"an attribute value that would close the tag", R"(<div data-x="&quot;><script>">q</div>)",
       R"(<div data-x="&quot;&gt;&lt;script&gt;">q</div>)"},
      {"raw text elements", "<noscript><div>n</div></noscript><textarea></div></textarea><title></div></title>", ""},
      {"a list holds items only, an item sits in a list", "<ul><div>x</div><li>a</li>text</ul><li>stray</li>",
       "<ul><li>a</li></ul>"},
      {"no block in a paragraph", "<p><div>block</div></p>", "<p></p><div>block</div>"},
      {"no button in a button", "<button><button>x</button></button>", "<button></button>"},
      {"styles beyond the list", R"m(<div style="background:url(https://x.example/)">s</div><div style="width:expression(x)">e</div>)m"
       R"(<span style="font-size: 9rem">f</span>)",
       "<div>s</div><div>e</div><span>f</span>"},
      {"a document's encoding", R"(<meta charset="iso-8859-1"><p>é</p>)", "<p>é</p>"},
      {"frames, objects, forms", R"(<iframe srcdoc="<p>x"></iframe><object data=x></object><embed src=x><form><input></form>)", ""},
      {"a body of its own", R"(<body onload="x"><p>b</p></body>)", "<p>b</p>"},
      {"headings and formatting elements", "<h1><h2>x</h2></h1><b><div>y</div></b>", ""},
      {"a button that submits", R"(<button type="submit" formaction="https://x.example">s</button>)", "<button>s</button>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The optional itself is compared, without a dereference. Nullopt equals no string, not even
    // an empty one, so a refusal fails the case where the wanted text is empty too.
    EXPECT_EQ(cleanScreenMarkup(c.in), c.want);
  }
}

TEST(ScreenMarkup, RefusesWhatCannotBeMarkupOrWouldHoldTheStart) {
  std::string flood = "<div";
  for (int i = 0; i < 30000; ++i) flood += " a" + std::to_string(i) + "=\"\"";
  flood += ">x</div>";
  // Whole rows are added until the text reaches 4 MiB, sixteen times the limit.
  std::string fourMiB;
  while (fourMiB.size() < (4u << 20)) fourMiB += R"(<div class="row"><span>1,234.50</span></div>)";
  // The run of x is 262145 bytes, one more than 256 * 1024, and plain ASCII, so its length is what
  // is tested. The NUL case passes its length of 8, since a string made from the bare literal
  // would end at the NUL. In the UTF-8 case C3 opens a two-byte character that the next byte
  // cannot finish.
  struct {
    const char* what;
    // Owned text, not a view as in the table above: a view of a string built inside the
    // initializer would dangle by the time the loop reads it.
    std::string in;
  } cases[] = {
      {"4 MiB", fourMiB},
      {"just over the limit", std::string(kMaxScreenMarkupBytes + 1, 'x')},
      {"a NUL", std::string("<p>\0</p>", 8)},
      {"not UTF-8", "<p>\xC3</p>"},
      {"thirty thousand attributes in one tag", flood},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cleanScreenMarkup(c.in), std::nullopt);
  }
  // Nesting deeper than any screen is cut off, not walked.
  std::string deep;
  // 40000 tags of 5 bytes make 200000 bytes, under the limit of 262144, so the size check lets
  // them through and the depth is what gets tested.
  for (int i = 0; i < 40000; ++i) deep += "<div>";
  const auto cut = cleanScreenMarkup(deep);
  // Stops the test on a refusal, as the next line dereferences the result.
  ASSERT_TRUE(cut);
  // An empty div takes 11 bytes with its closing tag, so fewer than 1000 bytes leaves room for at
  // most 90 nested levels of the 40000.
  EXPECT_LT(cut->size(), 1000u);
}

}  // namespace
}  // namespace cambrel::host
