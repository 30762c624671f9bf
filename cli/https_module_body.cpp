// The body of cambrel-net.so: the shared HTTPS getter behind the one entry the terminal looks up.
#include "base/version.h"
#include "cli/https_module.h"
#include "net/https_get.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

int get(const char* url, const char* caBundle, unsigned long maxBytes, long timeoutMs, char** body,
        unsigned long* length) {
  using namespace cambrel::net;
  HttpsGetRequest request;
  request.url = url;
  request.headers = {"Accept: application/json"};
  request.userAgent = "cambrel/" + std::string(cambrel::kProgramVersion);
  if (caBundle) request.caBundle = caBundle;
  request.limits = HttpsLimits{maxBytes, timeoutMs, timeoutMs / 2, 3};
  auto response = httpsGet(request);
  std::string text;
  // Failure until a 2xx answer sets 0; a 404 leaves 1 and the text "HTTP 404".
  int status = 1;
  if (!response) {
    switch (response.error().failure) {
      case HttpsFailure::TooLarge: text = "the answer is too large"; break;
      case HttpsFailure::TimedOut: text = "timed out"; break;
      case HttpsFailure::CannotStart:
      case HttpsFailure::Cancelled:
      case HttpsFailure::Transport: text = response.error().message.empty() ? "no connection" : response.error().message;
    }
  } else if (response->status < 200 || response->status > 299) {
    text = "HTTP " + std::to_string(response->status);
  } else {
    text = std::move(response).value().body;
    status = 0;
  }
  *length = text.size();
  *body = static_cast<char*>(std::malloc(text.size() + 1));
  // The extra byte holds the closing zero and is not counted in `*length`. If the allocation
  // fails, `*body` is null while `*length` keeps the size, so the pointer has to be tested first,
  // as moduleGetter does.
  if (*body) std::memcpy(*body, text.c_str(), text.size() + 1);
  return status;
}

// Pairs with the malloc in `get`, so the buffer is freed by the library that allocated it; null is
// allowed.
void release(char* body) { std::free(body); }

const cambrel::cli::HttpsModule kModule{get, release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const cambrel::cli::HttpsModule* cambrelHttpsModule(
    const char* programVersion) {
  // Null is tested first because a string_view cannot be built from it.
  if (programVersion == nullptr || std::string_view(programVersion) != cambrel::kProgramVersion) return nullptr;
  return &kModule;
}

// dlsym gives an untyped pointer, so this check ties the entry's signature to the type openModule
// casts it to.
static_assert(std::is_same_v<decltype(&cambrelHttpsModule), cambrel::cli::HttpsModuleEntry>);
