/*
 * Walks an ECB history as a stream of XML nodes and gathers it into one table per day. A dated
 * Cube opens a day, the Cubes one level below it add currency and rate as text, and its end hands
 * them to ecbDayTable. Days that fail go to the skipped list with a reason, while broken XML
 * refuses the whole body. The days are sorted and freed of duplicates only once the stream has
 * ended cleanly.
 */
#include "relay/ecb_history.h"

#include "rates/civil_day.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace cambrel::relay {
namespace {

constexpr const char* kEcbNamespace = "http://www.ecb.int/vocabulary/2002-08-01/eurofxref";

struct ReaderFree {
  void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// A missing attribute and an empty one both give "". libxml2 hands over a copy, which has to be
// released with xmlFree.
std::string attribute(xmlTextReader* reader, const char* name) {
  xmlChar* value = xmlTextReaderGetAttribute(reader, reinterpret_cast<const xmlChar*>(name));
  if (!value) return {};
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

bool named(const xmlChar* text, const char* want) {
  return text && std::strcmp(reinterpret_cast<const char*>(text), want) == 0;
}

// The day being read. `depth` is that of its Cube: in the usual file the Envelope is at 0, the
// grouping Cube at 1, the day at 2 and its rates at 3.
struct OpenDay {
  std::string time;
  int depth = 0;
  std::vector<std::pair<std::string, std::string>> rates;
};

}  // namespace

Result<EcbHistory> parseEcbHistory(std::string_view body) {
  if (body.empty()) return Error{"the answer is empty"};
  // Streamed rather than built as a tree: the full history is some 200 000 elements. No network, no
  // entities, no DTD: the answer is data from outside.
  std::unique_ptr<xmlTextReader, ReaderFree> reader(
      xmlReaderForMemory(body.data(), static_cast<int>(body.size()), "ecb-history.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!reader) return Error{"the answer is not XML"};
  EcbHistory out;
  std::optional<OpenDay> open;
  bool sawRoot = false;
  const auto close = [&] {
    const auto day = parseIsoDay(open->time);
    // A bad date becomes an error Result here, so it is skipped along the same path as a table
    // that ecbDayTable refuses.
    auto table = day ? ecbDayTable(open->time, open->rates) : Result<UpstreamTable>(Error{"the rates' time is not a date"});
    if (!table) {
      out.skipped.push_back((open->time.empty() ? "?" : open->time) + ": " + table.error().message);
    } else {
      out.days.push_back({*day, std::move(table).value()});
    }
    open.reset();
  };
  int status = 0;
  while ((status = xmlTextReaderRead(reader.get())) == 1) {
    const int type = xmlTextReaderNodeType(reader.get());
    const int depth = xmlTextReaderDepth(reader.get());
    if (type == XML_READER_TYPE_END_ELEMENT) {
      // Everything inside the day lies deeper, so the first end tag at this depth is the day's
      // own.
      if (open && depth == open->depth) close();
      continue;
    }
    if (type != XML_READER_TYPE_ELEMENT) continue;
    if (!sawRoot) {
      // The local name leaves out the prefix, so gesmes:Envelope matches. An HTML page is refused
      // at its first element.
      if (!named(xmlTextReaderConstLocalName(reader.get()), "Envelope")) {
        return Error{"the answer is not the reference rates envelope"};
      }
      sawRoot = true;
      continue;
    }
    if (!named(xmlTextReaderConstLocalName(reader.get()), "Cube") ||
        !named(xmlTextReaderConstNamespaceUri(reader.get()), kEcbNamespace)) {
      continue;
    }
    std::string time = attribute(reader.get(), "time");
    if (!time.empty() || xmlTextReaderHasAttributes(reader.get()) == 0) {
      // A dated cube opens a day; a bare one only groups days.
      if (time.empty()) continue;
      // Days side by side have closed at their end tags; only a dated cube inside another finds
      // one still open.
      if (open) close();
      open = OpenDay{std::move(time), depth, {}};
      // The reader reports no end element for <Cube time='…'/>, so such a day must be closed here.
      if (xmlTextReaderIsEmptyElement(reader.get())) close();
      continue;
    }
    if (open && depth == open->depth + 1) {
      open->rates.emplace_back(attribute(reader.get(), "currency"), attribute(reader.get(), "rate"));
    }
  }
  // Read gives 0 at a clean end and a negative value on an error. Days gathered before the error
  // are dropped with it.
  if (status != 0) return Error{"the answer is not well-formed XML"};
  if (!sawRoot) return Error{"the answer is not the reference rates envelope"};
  if (open) close();
  // The sort must be stable: equal days keep the file's order, which decides the listing that
  // survives below.
  std::stable_sort(out.days.begin(), out.days.end(), [](const DatedTable& a, const DatedTable& b) { return a.day < b.day; });
  // A day listed twice keeps its first listing, the file's newest word on it.
  std::vector<DatedTable> unique;
  unique.reserve(out.days.size());
  for (DatedTable& d : out.days) {
    if (!unique.empty() && unique.back().day == d.day) {
      out.skipped.push_back(isoDay(d.day) + ": listed twice, the first kept");
      continue;
    }
    unique.push_back(std::move(d));
  }
  out.days = std::move(unique);
  // Also reached when every dated day was skipped.
  if (out.days.empty()) return Error{"the answer has no dated rates"};
  return out;
}

}  // namespace cambrel::relay
