#!/usr/bin/env bash
# The release round trip with a throw-away key: `make release` signs the package and writes its
# manifest; minisign and the project's own verifier accept it; the package unpacks into a scratch root
# with the expected files and a valid desktop entry; lintian finds no errors.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0
failures=0
check() {
  local what=$1; shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok - $what"; passes=$((passes + 1))
  else
    echo "not ok - $what"; sed 's/^/#   /' "$work/out"; failures=$((failures + 1))
  fi
}

minisign -G -W -p "$work/release.pub" -s "$work/release.key" >/dev/null
version=$(sed -n 's/^project(cambrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "make release refuses a version the program is not" bash -c "! make --no-print-directory release VERSION=9.9.9 MINISIGN_KEY='$work/release.key'"
make --no-print-directory release VERSION="$version" MINISIGN_KEY="$work/release.key" NOTES="Test release" >"$work/release.log" 2>&1 \
  || { cat "$work/release.log"; exit 1; }

out=build/release
deb=$out/cambrel_${version}_amd64.deb
check "minisign -V accepts the signature" minisign -V -q -p "$work/release.pub" -m "$deb" -x "$deb.minisig"
check "the signature is prehashed" bash -c "minisign -V -H -q -p '$work/release.pub' -m '$deb' -x '$deb.minisig'"
check "the trusted comment names the version and the file" \
  grep -qP "^trusted comment: timestamp:\d+\tfile:cambrel_${version}_amd64.deb\tversion:${version}$" "$deb.minisig"
check "the project's verifier accepts the release" build/native/tools/cambrel-verify-release "$deb" "$out/latest.json" "$work/release.pub"
check "the manifest has the updater's shape" node -e '
  const m = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
  const entry = m.platforms["linux-x86_64-deb"];
  if (m.version !== process.argv[2] || m.notes !== "Test release") throw new Error("version or notes");
  if (!/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(m.pub_date)) throw new Error("pub_date " + m.pub_date);
  if (!/^https:\/\/.+\/downloads\/cambrel\/cambrel_.+_amd64\.deb$/.test(entry.url)) throw new Error("url " + entry.url);
  if (!Buffer.from(entry.signature, "base64").toString().startsWith("untrusted comment:")) throw new Error("signature");
' "$out/latest.json" "$version"
# A signature over other bytes is refused by the project's verifier.
cp "$deb" "$work/tampered.deb" && printf 'x' >>"$work/tampered.deb"
check "the project's verifier refuses tampered bytes" bash -c "! build/native/tools/cambrel-verify-release '$work/tampered.deb' '$out/latest.json' '$work/release.pub'"

dpkg -x "$deb" "$work/root"
check "the package installs the executable" test -x "$work/root/usr/bin/cambrel"
check "the package installs the update helper where the updater starts it" test -x "$work/root/usr/lib/cambrel/cambrel-install-update"
check "the package installs the updater's module where the program opens it" \
  test -f "$work/root/usr/lib/cambrel/cambrel-updater.so"
check "the package installs the terminal's network module where the program opens it" \
  test -f "$work/root/usr/lib/cambrel/cambrel-net.so"
check "the program does not load the updater's libraries at start" bash -c \
  "! ldd '$work/root/usr/bin/cambrel' | grep -E '^\s*lib(curl|zip|ssh2|ldap)'"
check "the package installs the window's module where the program opens it" \
  test -f "$work/root/usr/lib/cambrel/cambrel-window.so"
check "the program loads neither the toolkit nor the web view until a window is wanted" bash -c \
  "! ldd '$work/root/usr/bin/cambrel' | grep -E '^\s*lib(gtk|gdk|webkit2gtk|javascriptcoregtk|soup|curl|zip|sqlite3|brotli)'"
for size in 16 24 32 48 64 128 256; do
  check "the ${size}px icon is a ${size}×${size} PNG" bash -c \
    "file '$work/root/usr/share/icons/hicolor/${size}x${size}/apps/cambrel.png' | grep -q 'PNG image data, $size x $size'"
done
# The desktop's search: the bus starts the service its file names, and both shells' files name that service.
identifier=$(sed -n 's/^CAMBREL_IDENTIFIER:STRING=//p' build/native/CMakeCache.txt)
search_files_agree() {
  local service=$work/root/usr/share/dbus-1/services/$identifier.SearchProvider.service
  local ini=$work/root/usr/share/gnome-shell/search-providers/$identifier.search-provider.ini
  local runner=$work/root/usr/share/krunner/dbusplugins/$identifier.desktop
  local exec
  exec=$(sed -n 's/^Exec=//p' "$service")
  [ -x "$work/root$exec" ] || { echo "the service file starts $exec, which the package does not hold"; return 1; }
  grep -qx "Name=$identifier.SearchProvider" "$service" && grep -qx "BusName=$identifier.SearchProvider" "$ini" &&
    grep -qx "DesktopId=cambrel.desktop" "$ini" && grep -qx "Version=2" "$ini" &&
    grep -qx "ObjectPath=/${identifier//.//}/SearchProvider" "$ini" &&
    grep -qx "X-Plasma-DBusRunner-Service=$identifier.SearchProvider" "$runner" &&
    grep -qx "X-Plasma-DBusRunner-Path=/${identifier//.//}/SearchProvider/Runner" "$runner" &&
    grep -qx "X-Plasma-API=DBus" "$runner"
}
check "the search service, GNOME Shell's provider file and KRunner's runner file name one service" search_files_agree
check "the search service loads neither the toolkit nor the web view" bash -c \
  "! ldd '$work/root/usr/lib/cambrel/cambrel-search-provider' | grep -E '^\s*lib(gtk|gdk|webkit2gtk|javascriptcoregtk|soup|curl|zip)'"
check "the package installs the flags the search results show" test -s "$work/root/usr/share/cambrel/flags/eu.svg"
check "the unpacked program starts, shows its window and closes with status 0" \
  node tests/release/start_unpacked.mjs "$work/root/usr/bin/cambrel"

# The terminal side of the same executable: no display, a fresh user, nothing written.
fresh=$work/fresh
mkdir -p "$fresh"
terminal() { env -i HOME="$fresh" PATH=/usr/bin:/bin LANG=en_US.UTF-8 "$work/root/usr/bin/cambrel" "$@"; }
answers_version() { [ "$(terminal --version)" = "cambrel $version" ]; }
fresh_calc() {
  local out
  out=$(terminal calc 100) || return 1
  printf '%s\n' "$out"
  [ "$(sed -n 1p <<<"$out")" = "100.00 USD" ] &&
    [ "$(sed -n '1,4s/.* //p' <<<"$out" | tr '\n' ' ')" = "USD EUR GBP JPY " ] &&
    sed -n 5p <<<"$out" | grep -q '^Rates from .* ago · ' && [ -z "$(ls -A "$fresh")" ]
}
refuses_unknown_option() {
  local status=0
  terminal --bogus >"$work/bogus.out" 2>"$work/bogus.err" || status=$?
  [ "$status" = 2 ] && [ ! -s "$work/bogus.out" ] && grep -q '^Usage: cambrel' "$work/bogus.err"
}
man=$work/root/usr/share/man/man1/cambrel.1.gz
man_documents_all() {
  local text word
  text=$(zcat "$man") || return 1
  for word in calc rates from to json codes help version 'EXIT STATUS' LC_NUMERIC state.json; do
    grep -q -- "$word" <<<"$text" || { echo "the man page lacks $word"; return 1; }
  done
}
man_renders_cleanly() { [ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null)" ]; }
check "the unpacked program answers --version without a display" answers_version
check "cambrel calc 100 on a fresh install prints the four default currencies and the rates' age" fresh_calc
check "an unknown option gives status 2 and the usage on standard error" refuses_unknown_option
check "the package installs the bash completion" test -s "$work/root/usr/share/bash-completion/completions/cambrel"
check "the packaged completion offers the commands, options and currency codes" \
  tests/release/completion.sh "$work/root/usr/share/bash-completion/completions/cambrel" "$work/root/usr/bin"
check "the package installs the man page, which documents the commands and every option" man_documents_all
check "the man page has no formatting warnings" man_renders_cleanly
desktop=$work/root/usr/share/applications/cambrel.desktop
check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
check "the desktop entry names Cambrel, its comment, categories, command and icon" bash -c "
  grep -qx 'Name=Cambrel' '$desktop' && grep -qx 'Comment=Cambrel currency calculator' '$desktop' &&
  grep -qx 'Categories=Utility;Calculator;' '$desktop' && grep -qx 'Exec=cambrel' '$desktop' && grep -qx 'Icon=cambrel' '$desktop'"
metainfo=$work/root/usr/share/metainfo/$identifier.metainfo.xml
check "appstreamcli validates the metainfo" appstreamcli validate --no-net "$metainfo"
metainfo_complete() {
  local word
  for word in "<id>$identifier</id>" '<launchable type="desktop-id">cambrel.desktop</launchable>' '<binary>cambrel</binary>' \
              "<dbus type=\"user\">$identifier.SearchProvider</dbus>" "<release version=\"$version\"" '<content_rating type="oars-1.1"/>' \
              '<screenshot type="default">' '<category>Calculator</category>'; do
    grep -qF -- "$word" "$metainfo" || { echo "the metainfo lacks $word"; return 1; }
  done
  for word in currency exchange converter money calculator; do
    grep -qF "<keyword>$word</keyword>" "$metainfo" || { echo "the metainfo lacks the keyword $word"; return 1; }
    grep -q "^Keywords=.*\b$word;" "$desktop" || { echo "the desktop entry lacks the keyword $word"; return 1; }
  done
  # Every screenshot of the README, in its order.
  diff <(grep -o 'docs/screenshots/[a-z-]*\.png' README.md | awk '!seen[$0]++' | sed 's#docs/screenshots/##') \
       <(grep -o 'screenshots/[a-z-]*\.png</image>' "$metainfo" | sed 's#screenshots/##; s#</image>##')
}
check "the metainfo names the program, its desktop entry, binary, search service, releases and keywords" metainfo_complete

# The relay's own package: unpacked into a scratch root that holds systemd's own units, its units
# verify, its user and output folder are made there by systemd's tools, and lintian finds nothing.
relay_deb=$out/cambrel-relay_${version}_amd64.deb
check "make release builds and signs the relay's package" minisign -V -q -p "$work/release.pub" -m "$relay_deb" -x "$relay_deb.minisig"
relay_root=$work/relay-root
mkdir -p "$relay_root/lib/systemd"
cp -r /lib/systemd/system "$relay_root/lib/systemd/"
dpkg -x "$relay_deb" "$relay_root"
units=$relay_root/lib/systemd/system
check "the relay's package holds the relay, its units, user, folder and example configuration" bash -c "
  test -x '$relay_root/usr/bin/cambrel-relay' && test -s '$units/cambrel-relay.service' && test -s '$units/cambrel-relay.timer' &&
  test -s '$units/cambrel-relay-serve.service' && test -s '$relay_root/usr/lib/sysusers.d/cambrel-relay.conf' &&
  test -s '$relay_root/usr/lib/tmpfiles.d/cambrel-relay.conf' && test -s '$relay_root/etc/cambrel-relay/relay.example.json' &&
  dpkg-deb --ctrl-tarfile '$relay_deb' | tar -xO ./conffiles | grep -qx /etc/cambrel-relay/relay.example.json"
verify_units() { MANPATH=$relay_root/usr/share/man systemd-analyze verify --root="$relay_root" "$@"; }
check "systemd-analyze verify accepts the relay's service, timer and serve service" \
  verify_units "$units/cambrel-relay.service" "$units/cambrel-relay.timer" "$units/cambrel-relay-serve.service"
broken_unit_refused() {
  sed 's#^ExecStart=/usr/bin/#ExecStart=/usr/bin/no-such-#' "$units/cambrel-relay.service" >"$units/cambrel-relay-broken.service"
  ! verify_units "$units/cambrel-relay-broken.service"
  local refused=$?
  rm -f "$units/cambrel-relay-broken.service"
  return $refused
}
check "systemd-analyze verify refuses a service whose command is missing (the check can fail)" broken_unit_refused
check "the timer starts the round's service and is wanted by timers.target" bash -c "
  grep -qx 'WantedBy=timers.target' '$units/cambrel-relay.timer' &&
  grep -qx 'ExecStart=/usr/bin/cambrel-relay fetch --config /etc/cambrel-relay/relay.json --out /srv/rates' '$units/cambrel-relay.service' &&
  grep -qx 'User=cambrel-relay' '$units/cambrel-relay.service'"
user_and_folder() {
  systemd-sysusers --root="$relay_root" >/dev/null && systemd-tmpfiles --create --root="$relay_root" &&
    grep -q '^cambrel-relay:x:[0-9]*:[0-9]*:.*:/usr/sbin/nologin$' "$relay_root/etc/passwd" &&
    [ "$(stat -c %u "$relay_root/srv/rates")" = "$(grep '^cambrel-relay:' "$relay_root/etc/passwd" | cut -d: -f3)" ]
}
check "systemd-sysusers and systemd-tmpfiles make the relay's user and its output folder" user_and_folder
check "the README's units are the package's files" bash -c "
  for unit in cambrel-relay.service cambrel-relay.timer cambrel-relay-serve.service; do
    grep -q \"packaging/relay/\$unit\" README.md || exit 1
  done"
check "lintian reports nothing but the copyright notice on the relay's package" bash -c \
  "! lintian --tag-display-limit 0 '$relay_deb' 2>/dev/null | grep -v 'copyright-without-copyright-notice' | grep -E '^[EW]:'"

check "the package states its version, maintainer, homepage and WebKitGTK dependency" bash -c "
  dpkg-deb -f '$deb' Version | grep -qx '$version' && dpkg-deb -f '$deb' Maintainer | grep -q . &&
  dpkg-deb -f '$deb' Homepage | grep -q '^https://' && dpkg-deb -f '$deb' Depends | grep -q libwebkit2gtk-4.1-0"
for input in 32x32.png 128x128.png 128x128@2x.png; do
  check "the packaging input icons/$input exists" test -s "build/native/packaging/icons/$input"
done
check "the Windows icon group holds the six PNG images" bash -c \
  "file build/native/packaging/icons/icon.ico | grep -q 'MS Windows icon resource - 6 icons'"
check "the Windows version resource names the product and version" bash -c \
  "grep -q 'VALUE \"ProductName\", \"Cambrel\"' build/native/packaging/windows/cambrel.rc &&
   grep -q 'VALUE \"FileVersion\", \"$version\"' build/native/packaging/windows/cambrel.rc"
check "lintian reports no errors" bash -c "! lintian --no-tag-display-limit '$deb' 2>/dev/null | grep '^E:'"

# The licence list names every package the shipped program contains.
licences=ui/dist/licenses.txt
check "the package carries the licence list" test -s "$work/root/usr/share/doc/cambrel/licenses.txt"
declare -A library=(
  [libsodium]=libsodium [libcurl]=libcurl [libzip]=libzip [libbrotlidec]=Brotli [libsqlite3]=SQLite
  [libwebkit2gtk-4.1]=WebKitGTK [libjavascriptcoregtk-4.1]=WebKitGTK [libgtk-3]=GTK [libgdk-3]=GTK
  [libsoup-3.0]=libsoup [libgio-2.0]=GLib [libgobject-2.0]=GLib [libglib-2.0]=GLib
  [libicuuc]=ICU [libicui18n]=ICU [libfmt]="{fmt}" [libxml2]=libxml2
)
# The C and C++ runtimes are the operating system's own, not shipped with the program.
runtime="libc libm libstdc++ libgcc_s ld-linux-x86-64"
for soname in $(readelf -d build/native/host/cambrel build/native/lib/cambrel/cambrel-window.so build/native/lib/cambrel/cambrel-updater.so \
                  build/native/lib/cambrel/cambrel-net.so build/native/lib/cambrel/cambrel-search-provider |
                sed -n 's/.*Shared library: \[\(.*\)\.so.*/\1/p' | sort -u); do
  case " $runtime " in *" $soname "*) continue ;; esac
  name=${library[$soname]:-}
  check "the linked $soname is a known shipped library" test -n "$name"
  [ -n "$name" ] && check "the licence list names $name (linked as $soname)" grep -q "^$name [^ ]* (" "$licences"
done
for name in "Boost.Multiprecision" "{fmt}" "JSON for Modern C++" "Emscripten"; do
  check "the licence list names $name (compiled in)" grep -qF -- "$name " "$licences"
done
for package in $(node -e 'console.log(Object.keys(require("./package.json").dependencies).join(" "))'); do
  check "the licence list names the npm package $package" grep -q "^$package [^ ]* (" "$licences"
done

echo "release: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
