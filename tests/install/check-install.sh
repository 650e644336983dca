#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a packager and the desktop would:
# the expected files, nothing but the application in bin/, the desktop entry and the AppStream
# metainfo valid, and --help/--version answered without a display or a home folder touched.
# Usage: check-install.sh <build folder> <project version>
set -uo pipefail
build=$1
version=$2
id=app.tovrin.Tovrin
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrin-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

expected=(
  bin/tovrin
  libexec/tovrin-secrets
  "share/$id/bundle.ini"
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  "share/icons/hicolor/scalable/apps/$id.svg"
  "share/icons/hicolor/symbolic/apps/$id-symbolic.svg"
  "share/icons/hicolor/symbolic/apps/$id-recording-symbolic.svg"
  share/man/man1/tovrin.1.gz
  share/doc/tovrin/copyright
  share/doc/tovrin/changelog.gz
  lib/tovrin/qml/Tovrin/WebView/qmldir
  lib/tovrin/qml/Tovrin/WebView/libtovrin_webview.so
  lib/tovrin/modules/libtovrin_clicksound.so
  lib/tovrin/modules/libtovrin_pdf.so
  lib/tovrin/modules/libtovrin_svg.so
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for path in "${expected[@]}"; do
  [ -e "$prefix/$path" ] || fail "missing $path"
done
# The stand-in server is not part of what a user installs.
[ ! -e "$prefix/libexec/tovrin-localbackend" ] || fail "the stand-in server is installed with the application"
for program in bin/tovrin libexec/tovrin-secrets; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
done
# Each PNG is the size its folder names.
for size in 16 48 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  got=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$got" = "${size}x${size}" ] || fail "$png is $got"
done

bin_contents=$(ls -A "$prefix/bin")
[ "$bin_contents" = tovrin ] || fail "bin/ holds more than the application: $(echo $bin_contents)"
for old in bin/bundle.ini bin/tovrin-app libexec/tovrin-app share/applications/tovrin.desktop; do
  [ ! -e "$prefix/$old" ] || fail "$old is still installed"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx "MimeType=x-scheme-handler/vantoq.native;x-scheme-handler/tovrin;" "$prefix/share/applications/$id.desktop" \
  || fail "the desktop entry lost its URL schemes"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not name the icon $id"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# The software centre and the menu file the application under the same categories.
entry_categories=$(sed -n 's/^Categories=//p' "$prefix/share/applications/$id.desktop" | tr ';' '\n' | sed '/^$/d' | sort)
metainfo_categories=$(sed -n 's:.*<category>\(.*\)</category>.*:\1:p' "$prefix/share/metainfo/$id.metainfo.xml" | sort)
[ -n "$entry_categories" ] && [ "$entry_categories" = "$metainfo_categories" ] \
  || fail "the metainfo's categories ($(echo $metainfo_categories)) differ from the entry's ($(echo $entry_categories))"
zcat "$prefix/share/man/man1/tovrin.1.gz" | grep -qF -- '\-\-version' || fail "the man page has no --version"

# --help, --version and an unknown option: no display, an empty home; nothing may be written there.
home=$work/home
mkdir -p "$home"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime-missing" "$@"
}
build_number=$(sed -n 's/^CFBundleVersion=//p' "$prefix/share/$id/bundle.ini")
for launcher in "$prefix/bin/tovrin" "$build/bin/tovrin"; do
  out=$(run "$launcher" --version 2>&1); status=$?
  [ $status -eq 0 ] || fail "$launcher --version exited $status: $out"
  [ "$out" = "Tovrin $version ($build_number)" ] || fail "$launcher --version printed: $out"
  out=$(run "$launcher" --help 2>&1); status=$?
  [ $status -eq 0 ] || fail "$launcher --help exited $status"
  case $out in "Usage: tovrin "*--version*) ;; *) fail "$launcher --help printed: $out" ;; esac
  # An unknown option is answered with the help text and status 2, before any display is opened.
  out=$(run "$launcher" --bogus 2>&1 >/dev/null); status=$?
  [ $status -eq 2 ] || fail "$launcher --bogus exited $status: $out"
  case $out in *"unknown option '--bogus'"*"Usage: tovrin "*) ;; *) fail "$launcher --bogus printed: $out" ;; esac
done
[ -z "$(ls -A "$home")" ] || fail "--help/--version wrote into the home folder: $(cd "$home" && find . | head)"

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "installed tree checked: ${#expected[@]} paths"
