#include "rates/json_input.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cambrel {
namespace {

using Json = nlohmann::ordered_json;

// A SAX handler that builds the value itself. The parser it is given to keeps its own stack, so no
// text nests the C++ stack; the depth limit keeps whatever later walks the value safe as well.
class Builder {
 public:
  explicit Builder(std::size_t maxDepth) : maxDepth_(maxDepth) {}

  Json take() { return std::move(root_); }

  bool null() { return put(nullptr); }
  bool boolean(bool b) { return put(b); }
  bool number_integer(Json::number_integer_t n) { return put(n); }
  bool number_unsigned(Json::number_unsigned_t n) { return put(n); }
  bool number_float(Json::number_float_t x, const std::string&) { return put(x); }
  bool string(std::string& s) { return put(std::move(s)); }
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    Frame& frame = frames_.back();
    auto& members = static_cast<std::vector<std::pair<const std::string, Json>>&>(
        frame.value->get_ref<Json::object_t&>());
    const auto [at, added] = frame.index.try_emplace(name, members.size());
    if (added) members.emplace_back(std::move(name), nullptr);
    frame.pending = &members[at->second].second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Frame {
    Json* value;
    std::unordered_map<std::string, std::size_t> index;  // objects only
    Json* pending = nullptr;                             // the member the next value fills
  };

  // Where the next value goes. Pointers into a container stay valid: a container grows only while
  // it is the innermost one, and then nothing points into its children.
  Json* slot() {
    if (frames_.empty()) return &root_;
    Frame& frame = frames_.back();
    if (frame.value->is_array()) {
      auto& items = frame.value->get_ref<Json::array_t&>();
      items.emplace_back();
      return &items.back();
    }
    return frame.pending;
  }

  template <class V>
  bool put(V&& v) {
    *slot() = Json(std::forward<V>(v));
    return true;
  }

  bool open(Json empty) {
    if (frames_.size() >= maxDepth_) return false;
    Json* at = slot();
    *at = std::move(empty);
    frames_.push_back(Frame{at, {}, nullptr});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  std::size_t maxDepth_;
  Json root_;
  std::vector<Frame> frames_;
};

}  // namespace

std::optional<Json> parseJsonInput(std::string_view text, JsonBounds bounds) {
  if (text.size() > bounds.maxBytes) return std::nullopt;
  Builder builder(bounds.maxDepth);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) return std::nullopt;
  return builder.take();
}

}  // namespace cambrel
