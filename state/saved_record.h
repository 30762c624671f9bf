// The saved record: the store's saved fields as compact JSON under "cambrel", and the reading of
// such a record back over the defaults. It neither reads nor writes storage itself (the store does),
// so that a record can be checked as text.
//
// Beyond a plain shallow merge, a saved field of the wrong form takes its default while the others
// are restored, and lists and maps keep their well-formed members, so that one damaged member does
// not cost the user the rest. The store's invariants hold for whatever text comes in.
#pragma once

#include "rates/json_writer.h"
#include "state/app_state.h"

#include <cstddef>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cambrel {

inline constexpr std::string_view kStateKey = "cambrel";
// Where a record the program cannot use is kept before the first save replaces it, so that a
// downgrade or a damaged write does not destroy the user's history and rates for good.
inline constexpr std::string_view kBackupKey = "cambrel.backup";
inline constexpr int kStateVersion = 1;
// A record longer than this is not read (the web view's storage holds 5 MiB for everything); a full
// one, with a hundred history entries over a long list, is far below it.
inline constexpr std::size_t kMaxRecordBytes = 4u << 20;
// The most members a saved list or map keeps (currencies, adjustments, the amounts of one entry).
inline constexpr std::size_t kMaxRecordEntries = 1000;
// The longest plain amount a record may hold: a double's range with its minor digits.
inline constexpr std::size_t kMaxAmountText = 400;
inline constexpr std::string_view kMigrationError =
    "State loaded from storage couldn't be migrated since no migrate function was provided";

// {"state":{"currencies":[…],"active":…,"expr":…,"rates":{…},"lastChecked":…,"keypadOpen":…,
// "adjustments":{…},"history":[…],"keepHistory":…,"haptics":…},"version":1}, with strings and
// numbers written as the page's JSON.stringify writes them, the members those of the state's fields
// visitor that the record keeps. The text of the shared fields (the list, the rates table, the
// adjustments and the history) is remembered by their identity, so a key press rebuilds only the
// small fields.
class StateWriter {
 public:
  std::string write(const AppState& state);

 private:
  struct Fragment {
    std::shared_ptr<const void> key;  // kept alive so that its address cannot name another object
    std::string text;
  };
  // One for each shared field, in the order of the state's fields visitor.
  std::array<Fragment, 4> shared_;
  std::size_t lastSize_ = 0;
};

enum class RestoreOutcome {
  Unreadable,    // not JSON: the defaults stay and fresh stays false
  NoState,       // nothing usable: the defaults with fresh true
  OtherVersion,  // the defaults with fresh true, and the console error
  Restored,      // the saved fields merged over the defaults, fresh true
};

struct RestoredRecord {
  RestoreOutcome outcome = RestoreOutcome::NoState;
  AppState state;
  // The stored text held something that this program cannot use and the next save would destroy.
  bool keepBackup = false;
  // How many saved fields were of their form and taken: what a record is worth against another.
  int restored = 0;
};

// `text` is what storage holds under kStateKey, none when it holds nothing.
RestoredRecord readRecord(const std::optional<std::string>& text, const AppState& defaults);

}  // namespace cambrel
