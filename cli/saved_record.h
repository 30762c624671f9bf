// The user's state as the window saved it, restored by the store's own restore from the record's
// text, with services that refuse every write, request and copy: whatever reads it this way (the
// terminal, the desktop's search) sees what the window would show and can change nothing.
#pragma once

#include "services/locale.h"
#include "state/app_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace cambrel::cli {

class SavedRecord {
 public:
  // `record` is the saved record's text, none before the window's first run; `locale` must outlive
  // this object.
  SavedRecord(std::optional<std::string> record, LocaleService& locale, std::int64_t nowMs);
  ~SavedRecord();
  SavedRecord(const SavedRecord&) = delete;
  SavedRecord& operator=(const SavedRecord&) = delete;

  const AppState& state() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace cambrel::cli
