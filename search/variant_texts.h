// The texts of a GVariant array of strings ("as"), as the bus hands a search's terms and result ids.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace cambrel::search {

inline std::vector<std::string> variantTexts(GVariant* array) {
  std::vector<std::string> out;
  GVariantIter iter;
  const gchar* text = nullptr;
  g_variant_iter_init(&iter, array);
  while (g_variant_iter_next(&iter, "&s", &text)) out.emplace_back(text);
  return out;
}

}  // namespace cambrel::search
