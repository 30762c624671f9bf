// Services gathers the platform services one core instance runs with; the owner (the page module or
// a test) keeps them alive for as long as the core uses them.
#pragma once

#include "services/clipboard.h"
#include "services/clock.h"
#include "services/console.h"
#include "services/http.h"
#include "services/locale.h"
#include "services/storage.h"

namespace cambrel {

struct Services {
  Storage& storage;
  HttpClient& http;
  Clock& clock;
  Clipboard& clipboard;
  Console& console;
  LocaleService& locale;
};

}  // namespace cambrel
