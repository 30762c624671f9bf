#include "rates/json_writer.h"

#include "rates/numbers.h"

namespace cambrel {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Runs of characters that need no escape are copied whole: nearly every text is one such run.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20) continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += "0123456789abcdef"[(c >> 4) & 0xF];
        out += "0123456789abcdef"[c & 0xF];
    }
  }
  out.append(text, run, std::string_view::npos);
  out += '"';
}

// JSON.stringify writes NaN and the infinities as null.
std::string jsonNumber(double x) { return std::isfinite(x) ? shortestNumeral(x) : "null"; }

}  // namespace cambrel
