/*
 * Takes an address through checks that narrow step by step: length, scheme, control characters,
 * then the grammar of that scheme. Web and tel addresses that pass come back byte for byte, while
 * a mail link is put together again from its recipients and the headers that are kept. The grammar
 * checks share madeOf, which judges the raw text and leaves escapes undecoded; decoding serves
 * just to compare mail header names. No state is kept between calls.
 */
#include "host/url_to_open.h"

#include <array>
#include <cctype>
#include <optional>

namespace cambrel::host {

namespace {

constexpr std::string_view kRefused = "Not allowed to open url: ";

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// c must be a hex digit: 'F' becomes 'f' - 'a' + 10 = 15.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (std::tolower(static_cast<unsigned char>(c)) - 'a') + 10;
}

bool isUnreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// Every character is unreserved, a sub-delimiter, one of `extra` or part of a "%XX" escape.
bool madeOf(std::string_view text, std::string_view extra) {
  // Empty text passes, so callers that need content test for it themselves.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: in "a%4" the escape starts at 1 and 1 + 2 reaches
      // the size 3, so it is refused.
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
      i += 2;
    } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Path, query and fragment characters of a generic URI ("pchar" plus "/" and "?").
bool isTail(std::string_view text) { return madeOf(text, ":@/?"); }

bool validAuthority(std::string_view authority) {
  const std::size_t at = authority.find('@');
  if (at != std::string_view::npos) {
    if (authority.rfind('@') != at || !madeOf(authority.substr(0, at), ":")) return false;
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority, port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : authority.substr(1, close - 1)) {
      if (!isHex(c) && c != ':' && c != '.') return false;
    }
    host = authority.substr(0, close + 1);
    port = authority.substr(close + 1);
    if (!port.empty() && !port.starts_with(':')) return false;
    if (!port.empty()) port.remove_prefix(1);
  } else {
    // Split at the first colon: a second one ends up in the port and fails the digit test, as in
    // "a:1:2".
    const std::size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (host.empty() || !madeOf(host, "")) return false;
  }
  // An empty port passes, so "example.com:" is accepted.
  for (char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// "//authority" then path, query and fragment.
bool validWebRest(std::string_view rest) {
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const std::size_t end = rest.find_first_of("/?#");
  // For "///path" the authority is empty and refused. A backslash does not end the authority, so
  // "example.com\@evil.example" keeps it there and fails.
  if (!validAuthority(rest.substr(0, end))) return false;
  if (end == std::string_view::npos) return true;
  std::string_view tail = rest.substr(end);
  const std::size_t hash = tail.find('#');
  if (hash != std::string_view::npos) {
    // isTail does not take '#', so a second one in the fragment fails here.
    if (!isTail(tail.substr(hash + 1))) return false;
    tail = tail.substr(0, hash);
  }
  return isTail(tail);
}

// Lower case, so that header names compare as mail programs compare them.
std::string decodedLower(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  // Lowered after decoding, so "%53ubject" too becomes "subject".
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A mail program acts on any header of the link (attach, bcc, in-reply-to...); keep only these.
constexpr std::array<std::string_view, 3> kMailHeaders = {"subject", "body", "cc"};

std::optional<std::string> safeMailto(std::string_view rest) {
  if (rest.find('#') != std::string_view::npos) return std::nullopt;
  const std::size_t question = rest.find('?');
  const std::string_view to = rest.substr(0, question);
  if (!madeOf(to, ":@")) return std::nullopt;
  std::string out = "mailto:" + std::string(to);
  if (question == std::string_view::npos) return out;
  std::string_view query = rest.substr(question + 1);
  // The whole query is checked before any header is dropped, so a bad character in an unwanted
  // header still refuses the link.
  if (!isTail(query)) return std::nullopt;
  // Stays '?' until a header is kept: "attach=x&subject=Hi&cc=b" gives "?subject=Hi&cc=b".
  char separator = '?';
  while (true) {
    const std::size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    const std::size_t eq = field.find('=');
    if (eq != std::string_view::npos) {
      // Compared decoded, so "%61ttach" is the attach header it would become in the mail program.
      const std::string name = decodedLower(field.substr(0, eq));
      for (std::string_view kept : kMailHeaders) {
        if (name != kept) continue;
        out += separator;
        // The name is written in its plain spelling and the value copied from '=' on with its
        // escapes, so "%26" does not turn into a separator.
        out += kept;
        out += field.substr(eq);
        separator = '&';
      }
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

bool hasControlCharacter(std::string_view url) {
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F in UTF-8.
    if (c == 0xC2 && i + 1 < url.size() && static_cast<unsigned char>(url[i + 1]) <= 0x9F &&
        static_cast<unsigned char>(url[i + 1]) >= 0x80) {
      return true;
    }
  }
  return false;
}

// "http, https, mailto or tel".
std::string schemeNames() {
  std::string names;
  for (std::size_t i = 0; i < kOpenerSchemes.size(); ++i) {
    // With four schemes, ", " goes before the second and third and " or " before the last.
    if (i > 0) names += i + 1 == kOpenerSchemes.size() ? " or " : ", ";
    names += kOpenerSchemes[i].name;
  }
  return names;
}

}  // namespace

bool inOpenerScope(std::string_view url) {
  for (const OpenerScheme& scheme : kOpenerSchemes) {
    if (url.starts_with(scheme.name) && url.substr(scheme.name.size()).starts_with(scheme.withAuthority ? "://" : ":")) {
      return true;
    }
  }
  return false;
}

Result<std::string> urlToOpen(std::string_view url) {
  if (url.size() > kMaxOpenUrlLength) {
    return Error{std::string(kRefused) + "longer than " + std::to_string(kMaxOpenUrlLength) + " characters"};
  }
  if (!inOpenerScope(url)) return Error{"Not allowed to open url " + std::string(url)};
  if (hasControlCharacter(url)) return Error{std::string(kRefused) + "it holds control characters"};
  const Error malformed{std::string(kRefused) + "it is not an absolute " + schemeNames() + " address"};
  if (url.starts_with("mailto:")) {
    std::optional<std::string> mail = safeMailto(url.substr(7));
    if (!mail) return malformed;
    return std::move(*mail);
  }
  if (url.starts_with("tel:")) {
    const std::string_view number = url.substr(4);
    if (number.empty() || !madeOf(number, ":@/?")) return malformed;
    return std::string(url);
  }
  // The scope leaves http and https here, so there is a colon to find.
  const std::size_t colon = url.find(':');
  if (!validWebRest(url.substr(colon + 1))) return malformed;
  return std::string(url);
}

}  // namespace cambrel::host
