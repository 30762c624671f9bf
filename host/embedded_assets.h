// The interface build, embedded at build time by tools/embed_assets.
#pragma once

#include "host/asset_table.h"

namespace cambrel::host {

const AssetTable& embeddedAssets();

}  // namespace cambrel::host
