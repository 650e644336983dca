#!/usr/bin/env bash
# Builds the Debian package from the build folder into a temporary folder and checks it with
# lintian: no error, and the run-time (dlopen) libraries among its dependencies.
# Usage: check-package.sh <build folder>
set -uo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(ls "$work"/tovrin_*.deb)
failures=0
depends=$(dpkg-deb -f "$deb" Depends)
for package in libpulse0 libsecret-1-0 libavcodec libavformat libswresample libavutil libqt6pdf6; do
  case ", $depends" in *", $package"*) ;; *) echo "FAIL: Depends lacks $package"; failures=$((failures + 1)) ;; esac
done
# Each dependency names a package of this distribution: the machine that builds and tests the
# application has every one of them installed (of alternatives, one).
IFS=',' read -ra clauses <<<"$depends"
for clause in "${clauses[@]}"; do
  found=""
  IFS='|' read -ra choices <<<"$clause"
  for choice in "${choices[@]}"; do
    name=$(echo "$choice" | sed -e 's/(.*)//' -e 's/[[:space:]]//g')
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then found=$name; fi
  done
  [ -n "$found" ] || { echo "FAIL: no installed package answers the dependency '${clause# }'"; failures=$((failures + 1)); }
done
[ "$(dpkg-deb -c "$deb" | awk '{print $6}' | grep '^\./usr/bin/.' )" = ./usr/bin/tovrin ] \
  || { echo "FAIL: /usr/bin holds more than the launcher"; failures=$((failures + 1)); }
! dpkg-deb -c "$deb" | grep -q 'tovrin-localbackend' \
  || { echo "FAIL: the stand-in server ships in the user's package"; failures=$((failures + 1)); }
# The private modules are no shared libraries of the system: no maintainer script runs ldconfig.
dpkg-deb -e "$deb" "$work/control"
if grep -qs ldconfig "$work"/control/*; then
  echo "FAIL: the package's scripts run ldconfig: $(cd "$work/control" && grep -ls ldconfig ./*)"
  failures=$((failures + 1))
fi
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "FAIL: lintian reports errors"; failures=$((failures + 1)); }
# The distribution's hardening, as lintian reads it (its informational tags too).
hardening=$(lintian -I "$deb" 2>/dev/null | grep -E ': hardening-')
[ -z "$hardening" ] || { echo "FAIL: lintian's hardening tags:"; echo "$hardening"; failures=$((failures + 1)); }
[ $failures -eq 0 ] || exit 1
echo "package checked: $(basename "$deb")"
