// Result<T, E> holds either a value or an error; failures travel as values, never as exceptions,
// because exceptions cannot cross into the page's WebAssembly build.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace cambrel {

// The plain error of the project: a message meant for a log line or a test, not for the user.
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

template <class T, class E = Error>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit on purpose
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit on purpose

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const& { return std::get<0>(v_); }
  T& value() & { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  const T& operator*() const& { return value(); }
  const T* operator->() const { return &value(); }

  const E& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

}  // namespace cambrel
