#!/usr/bin/env bash
# Builds the Debian packages (the program and the relay), signs them with minisign (prehashed, the trusted comment naming the version
# and the file) and writes the update manifest latest.json beside it, ready to upload under
# /downloads/cambrel/ on the maker's site.
#
#   make release VERSION=0.2.0 MINISIGN_KEY=/path/to/minisign.key [NOTES="What changed"]
#
# The secret key comes from MINISIGN_KEY (a path) or CAMBREL_MINISIGN_KEY (a path, from the
# environment); it is never read from the source tree. Output: build/release/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

version=${VERSION:-}
key=${MINISIGN_KEY:-${CAMBREL_MINISIGN_KEY:-}}
notes=${NOTES:-"Cambrel $version"}
[ -n "$version" ] || { echo "release: give the version, e.g. make release VERSION=0.2.0" >&2; exit 2; }
[ -n "$key" ] || { echo "release: give the minisign secret key: MINISIGN_KEY=/path/to/key" >&2; exit 2; }
[ -f "$key" ] || { echo "release: no key file at $key" >&2; exit 2; }
case "$(realpath "$key")" in
  "$root"/*) echo "release: the secret key must not live in the source tree" >&2; exit 2 ;;
esac

project_version=$(sed -n 's/^project(cambrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "release: the program is version $project_version, not $version" >&2
  exit 2
fi

make --no-print-directory build
(cd build/native && cpack -G DEB >/dev/null)
deb=build/native/package/cambrel_${version}_amd64.deb
relay_deb=build/native/package/cambrel-relay_${version}_amd64.deb
for made in "$deb" "$relay_deb"; do
  [ -f "$made" ] || { echo "release: cpack made no $made" >&2; exit 1; }
done

out=build/release
rm -rf "$out"
mkdir -p "$out"
name=$(basename "$deb")
cp "$deb" "$out/$name"
cp "$relay_deb" "$out/"
for signed in "$name" "$(basename "$relay_deb")"; do
  minisign -S -s "$key" -m "$out/$signed" -x "$out/$signed.minisig" \
    -t "$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$signed" "$version")"
done

site=$(sed -n 's/^CAMBREL_MAKER_SITE:STRING=//p' build/native/CMakeCache.txt)
node - "$out" "$name" "$version" "$notes" "${site%/}" <<'JS'
const [out, name, version, notes, site] = process.argv.slice(2);
const fs = require('node:fs');
const signature = Buffer.from(fs.readFileSync(`${out}/${name}.minisig`, 'utf8')).toString('base64');
const manifest = {
  version,
  notes,
  pub_date: new Date().toISOString().replace(/\.\d{3}Z$/, 'Z'),
  platforms: { 'linux-x86_64-deb': { url: `${site}/downloads/cambrel/${name}`, signature } },
};
fs.writeFileSync(`${out}/latest.json`, JSON.stringify(manifest, null, 2) + '\n');
JS
echo "release: $out/$name, $out/$name.minisig and $out/latest.json; the relay's $out/$(basename "$relay_deb") and its signature"
