// The checked-in ECB history (relay/testdata/ecb-history.xml) served over HTTPS on loopback, and the
// ECB as a relay source that reads it, for tests of the backfill and of what reads its files.
#pragma once

#include "relay/config.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace cambrel::testing {

// A served folder holding the history at `name`.
inline std::unique_ptr<ServedFolder> servedEcbHistory(const std::string& prefix, const std::string& name) {
  auto served = std::make_unique<ServedFolder>(prefix);
  served->write(name, readFile(std::filesystem::path(CAMBREL_SOURCE_DIR) / "relay/testdata/ecb-history.xml"));
  return served;
}

// The ECB as a source whose full history is `name` under the folder, its daily file beside it.
inline relay::SourceConfig ecbSource(const ServedFolder& served, const std::string& name) {
  relay::SourceConfig ecb;
  ecb.name = "European Central Bank";
  ecb.kind = relay::SourceKind::EcbXml;
  ecb.url = served.url("/files/" + (std::filesystem::path(name).parent_path() / "daily.xml").string());
  ecb.historyUrl = served.url("/files/" + name);
  return ecb;
}

}  // namespace cambrel::testing
