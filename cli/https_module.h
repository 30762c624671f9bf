// The terminal's HTTPS getter, in a module opened only when an answer needs the relay (a past day,
// a series): the terminal's start then loads neither libcurl nor what it loads. The module is
// lib/cambrel/cambrel-net.so one folder above the running executable's, in the build tree as when
// installed, and hands its getter only to a program of its own version.
#pragma once

#include "cli/past_files.h"

#include <optional>
#include <string>

namespace cambrel::cli {

// The module's one C entry: GET `url` (HTTPS only, at most `maxBytes`, `timeoutMs`), trusting
// `caBundle` instead of the system's when not null. 0 and the body in `*body` (freed by the module's
// `release`), or non-zero and the failure's words in `*body`.
struct HttpsModule {
  int (*get)(const char* url, const char* caBundle, unsigned long maxBytes, long timeoutMs, char** body,
             unsigned long* length);
  void (*release)(char* body);
};
using HttpsModuleEntry = const HttpsModule* (*)(const char* programVersion);
inline constexpr const char* kHttpsModuleEntry = "cambrelHttpsModule";

// A getter that opens the module on its first call (every call fails with the reason when it
// cannot be opened).
HttpsGetter moduleGetter(std::optional<std::string> caBundle);

}  // namespace cambrel::cli
