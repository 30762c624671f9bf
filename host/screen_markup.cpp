#include "host/screen_markup.h"

#include "base/text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <memory>

namespace cambrel::host {
namespace {

// A screen nests some fifteen deep; anything deeper is left out rather than walked.
constexpr int kMaxDepth = 64;

enum class Kind {
  Block,   // closes an open <p> in the web view's parser, so never inside one
  Inline,  // phrasing content
  Void,    // no content, no end tag
  Svg,     // only inside <svg>, and nothing else is
};

struct ElementRule {
  std::string_view name;  // as written out (the parser gives lower case)
  Kind kind;
};

// No links (a, area), nothing that runs, loads or styles (script, style, link, iframe, object,
// embed, base, meta), no forms, no raw-text or template elements, no formatting elements whose
// misnesting the web view's parser repairs by moving elements about.
constexpr std::array<ElementRule, 22> kElements = {{
    {"div", Kind::Block},     {"p", Kind::Block},       {"ul", Kind::Block},      {"ol", Kind::Block},
    {"li", Kind::Block},      {"header", Kind::Block},  {"main", Kind::Block},    {"footer", Kind::Block},
    {"section", Kind::Block}, {"nav", Kind::Block},     {"span", Kind::Inline},   {"button", Kind::Inline},
    {"svg", Kind::Inline},    {"img", Kind::Void},      {"g", Kind::Svg},         {"path", Kind::Svg},
    {"circle", Kind::Svg},    {"rect", Kind::Svg},      {"line", Kind::Svg},      {"polyline", Kind::Svg},
    {"polygon", Kind::Svg},   {"ellipse", Kind::Svg},
}};

const ElementRule* ruleOf(std::string_view name) {
  for (const ElementRule& rule : kElements) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t\n\r\f");
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\n\r\f") - start + 1);
}

bool allOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

bool oneOf(std::string_view text, std::initializer_list<std::string_view> values) {
  return std::find(values.begin(), values.end(), text) != values.end();
}

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

// Lengths and keywords with no function in them: "2.25rem", "1fr", "hidden".
bool isPlainStyleValue(std::string_view value) { return allOf(value, "abcdefghijklmnopqrstuvwxyz0123456789.% -"); }

// The inline styles a drawn screen sets (a flag's box, the keypad's fold, the hidden age of the
// rates), written back as "name: value;". An amount's size is an attribute the stylesheet reads.
std::optional<std::string> cleanStyle(std::string_view style) {
  static constexpr std::array<std::string_view, 6> kProperties = {
      "width", "height", "visibility", "grid-template-rows", "min-height", "max-height"};
  std::string out;
  while (!style.empty()) {
    const std::size_t end = std::min(style.find(';'), style.size());
    const std::string_view declaration = style.substr(0, end);
    style.remove_prefix(std::min(end + 1, style.size()));
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = asciiLower(trim(declaration.substr(0, colon)));
    const std::string_view value = trim(declaration.substr(colon + 1));
    if (std::find(kProperties.begin(), kProperties.end(), name) == kProperties.end() || !isPlainStyleValue(value)) continue;
    if (!out.empty()) out += ' ';
    out += name + ": " + std::string(value) + ";";
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// The name to write an attribute under and its value, or none when it is not kept.
std::optional<std::pair<std::string, std::string>> cleanAttribute(std::string_view element, bool svg, std::string_view name,
                                                                   std::string_view value) {
  using Kept = std::pair<std::string, std::string>;
  const auto keep = [&](std::string_view as = {}) { return Kept(as.empty() ? name : as, value); };
  // Shared by both kinds.
  if (name == "class") return keep();
  if (name == "aria-hidden" && oneOf(value, {"true", "false"})) return keep();
  if (svg) {
    if (name == "xmlns") return value == "http://www.w3.org/2000/svg" ? std::optional(keep()) : std::nullopt;
    if (name == "viewbox" && element == "svg" && allOf(value, "0123456789.-, ")) return keep("viewBox");
    if (name == "d" && element == "path" && allOf(value, "MmLlHhVvCcSsQqTtAaZz0123456789.,-+eE ")) return keep();
    if (oneOf(name, {"width", "height", "x", "y", "cx", "cy", "r", "rx", "ry", "x1", "y1", "x2", "y2", "stroke-width",
                     "opacity", "fill-opacity", "stroke-opacity"}) &&
        allOf(value, "0123456789.-%")) {
      return keep();
    }
    if (name == "points" && allOf(value, "0123456789.,- ")) return keep();
    // Colours by keyword or hex only: a url() could name something to load.
    if (oneOf(name, {"fill", "stroke"}) &&
        (allOf(value, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ||
         (value.size() > 1 && value[0] == '#' && allOf(value.substr(1), "0123456789abcdefABCDEF")))) {
      return keep();
    }
    if (name == "stroke-linecap" && oneOf(value, {"butt", "round", "square"})) return keep();
    if (name == "stroke-linejoin" && oneOf(value, {"miter", "round", "bevel"})) return keep();
    if (oneOf(name, {"fill-rule", "clip-rule"}) && oneOf(value, {"nonzero", "evenodd"})) return keep();
    return std::nullopt;
  }
  if (oneOf(name, {"title", "aria-label", "alt"})) return keep();
  if (name.starts_with("data-") && allOf(name.substr(5), "abcdefghijklmnopqrstuvwxyz0123456789-")) return keep();
  if (oneOf(name, {"aria-pressed", "aria-expanded", "aria-checked", "aria-selected"}) &&
      oneOf(value, {"true", "false", "mixed"})) {
    return keep();
  }
  if (name == "role" && allOf(value, kLetters)) return keep();
  if (name == "dir" && oneOf(value, {"ltr", "rtl", "auto"})) return keep();
  if (name == "draggable" && oneOf(value, {"true", "false"})) return keep();
  if (name == "inert" || name == "hidden" || (name == "disabled" && element == "button")) return Kept(name, "");
  if (name == "type" && element == "button" && value == "button") return keep();
  if (name == "style") {
    if (auto style = cleanStyle(value)) return Kept(name, *style);
    return std::nullopt;
  }
  if (element == "img") {
    // The program's own pictures, by a path below the page: "./flags/us.svg".
    if (name == "src" && value.starts_with("./") && value.find("..") == std::string_view::npos &&
        allOf(value.substr(2), "abcdefghijklmnopqrstuvwxyz0123456789-_./")) {
      return keep();
    }
    if ((name == "width" || name == "height") && allOf(value, "0123456789")) return keep();
    if (name == "loading" && oneOf(value, {"lazy", "eager"})) return keep();
    if (name == "decoding" && oneOf(value, {"async", "sync", "auto"})) return keep();
  }
  return std::nullopt;
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute ? "&quot;" : "\""; break;
      default: out += c;
    }
  }
}

std::string_view nameOf(const xmlChar* name) { return name ? reinterpret_cast<const char*>(name) : ""; }

struct Context {
  std::string_view parent;  // the element written around this one
  bool inSvg = false;
  bool inParagraph = false;
  bool inButton = false;
  int depth = 0;
};

void writeChildren(std::string& out, xmlNode* node, const Context& context);

// The checks that keep the web view's parser from closing or moving anything: an <li> only right
// inside a list and lists holding only items, no block inside a <p>, no button inside a button, SVG
// shapes only inside <svg> and nothing else there.
bool fits(const ElementRule& rule, const Context& context) {
  if (context.depth >= kMaxDepth) return false;
  if (context.inSvg) return rule.kind == Kind::Svg;
  if (rule.kind == Kind::Svg) return false;
  const bool inList = context.parent == "ul" || context.parent == "ol";
  if ((rule.name == "li") != inList) return false;
  if (rule.kind == Kind::Block && context.inParagraph) return false;
  if (rule.name == "button" && context.inButton) return false;
  return true;
}

void writeElement(std::string& out, xmlNode* node, const Context& context) {
  const std::string name = asciiLower(nameOf(node->name));
  const ElementRule* rule = ruleOf(name);
  if (!rule || !fits(*rule, context)) return;
  const bool svg = rule->kind == Kind::Svg || rule->name == "svg";
  out += '<';
  out += rule->name;
  for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    const std::string attributeName = asciiLower(nameOf(attribute->name));
    std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlGetProp(node, attribute->name), xmlFree);
    auto kept = cleanAttribute(rule->name, svg, attributeName, nameOf(value.get()));
    if (!kept) continue;
    out += ' ';
    out += kept->first;
    out += "=\"";
    appendEscaped(out, kept->second, true);
    out += '"';
  }
  out += '>';
  if (rule->kind == Kind::Void) return;
  Context inner = context;
  inner.parent = rule->name;
  inner.inSvg = svg;
  inner.inParagraph = context.inParagraph || rule->name == "p";
  inner.inButton = context.inButton || rule->name == "button";
  inner.depth = context.depth + 1;
  writeChildren(out, node->children, inner);
  out += "</";
  out += rule->name;
  out += '>';
}

void writeChildren(std::string& out, xmlNode* node, const Context& context) {
  const bool inList = context.parent == "ul" || context.parent == "ol";
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      writeElement(out, node, context);
    } else if (node->type == XML_TEXT_NODE && node->content) {
      const std::string_view text = nameOf(node->content);
      // A list holds items only; its spaces are kept.
      if (inList && text.find_first_not_of(" \t\n\r\f") != std::string_view::npos) continue;
      appendEscaped(out, text, false);
    }
    // Comments, CDATA, processing instructions and anything else are left out.
  }
}

xmlNode* childNamed(xmlNode* node, std::string_view name) {
  for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && nameOf(child->name) == name) return child;
  }
  return nullptr;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The parser compares each attribute of a tag with all before it: 30 000 in one tag hold it for
// seconds. A screen's tags have a dozen at most, so a tag with more than kMaxAttributes is refused
// before parsing. The scan reads tags as the parser does, near enough: a miscount costs time only.
constexpr int kMaxAttributes = 256;

bool withinAttributeLimit(std::string_view markup) {
  std::size_t i = 0;
  const std::size_t n = markup.size();
  while ((i = markup.find('<', i)) != std::string_view::npos) {
    ++i;
    if (i >= n || !((markup[i] >= 'a' && markup[i] <= 'z') || (markup[i] >= 'A' && markup[i] <= 'Z'))) continue;
    while (i < n && !isSpace(markup[i]) && markup[i] != '>' && markup[i] != '/') ++i;
    int count = 0;
    for (;;) {
      while (i < n && (isSpace(markup[i]) || markup[i] == '/')) ++i;
      if (i >= n || markup[i] == '>') break;
      if (++count > kMaxAttributes) return false;
      ++i;  // the name's first character, whatever it is
      while (i < n && !isSpace(markup[i]) && markup[i] != '>' && markup[i] != '=' && markup[i] != '/') ++i;
      while (i < n && isSpace(markup[i])) ++i;
      if (i >= n || markup[i] != '=') continue;
      ++i;
      while (i < n && isSpace(markup[i])) ++i;
      if (i < n && (markup[i] == '"' || markup[i] == '\'')) {
        const std::size_t close = markup.find(markup[i], i + 1);
        i = close == std::string_view::npos ? n : close + 1;
      } else {
        while (i < n && !isSpace(markup[i]) && markup[i] != '>') ++i;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> cleanScreenMarkup(std::string_view markup) {
  if (markup.size() > kMaxScreenMarkupBytes || markup.find('\0') != std::string_view::npos) return std::nullopt;
  if (toValidUtf8(markup) != markup || !withinAttributeLimit(markup)) return std::nullopt;
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | HTML_PARSE_NODEFDTD |
                      HTML_PARSE_IGNORE_ENC;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(
      htmlReadMemory(markup.data(), static_cast<int>(markup.size()), nullptr, "UTF-8", options), xmlFreeDoc);
  if (!document) return std::nullopt;
  // The parser puts the fragment into a body of its own; what it sent to the head is no screen.
  xmlNode* body = childNamed(childNamed(reinterpret_cast<xmlNode*>(document.get()), "html"), "body");
  std::string out;
  if (body) writeChildren(out, body->children, Context{"body"});
  if (toValidUtf8(out) != out) return std::nullopt;
  return out;
}

}  // namespace cambrel::host
