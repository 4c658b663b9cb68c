#!/usr/bin/env bash
# Installs the build in ./build (or $PROBEX_BUILD_DIR) into a scratch root as
# the package does (prefix /usr, DESTDIR), makes the Debian package from the
# same build folder, and checks both: every file is there, the desktop entry
# and the AppStream metadata validate, probex answers --version without a
# display, and the package carries its name, version and dependencies.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${PROBEX_BUILD_DIR:-$here/build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

fail() { echo "check-package: $*" >&2; exit 1; }

DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

app=com.veltor.Probex
files=(usr/bin/probex usr/bin/probex-sim
       usr/share/applications/$app.desktop
       usr/share/metainfo/$app.metainfo.xml
       usr/share/icons/hicolor/scalable/apps/$app.svg
       usr/share/man/man1/probex.1.gz usr/share/man/man1/probex-sim.1.gz
       usr/lib/udev/rules.d/70-probex-no-modemmanager.rules
       usr/share/doc/probex/copyright usr/share/doc/probex/changelog.gz)
if [ -d "$here/tools/probex-decode" ]; then
  files+=(usr/bin/probex-decode usr/share/man/man1/probex-decode.1.gz)
fi
if [ -d "$here/tools/probex-calib" ]; then
  files+=(usr/bin/probex-calib usr/share/man/man1/probex-calib.1.gz)
fi
for f in "${files[@]}"; do
  [ -s "$root/$f" ] || fail "$f is missing from the installation"
done
for page in "$root"/usr/share/man/man1/*.gz "$root"/usr/share/doc/probex/changelog.gz; do
  gzip -t "$page" || fail "$page is not a valid gzip file"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/probex/copyright" || fail "the copyright file is not in Debian's format"
zcat "$root/usr/share/doc/probex/changelog.gz" | sed -n 1p | grep -q '^probex (0\.91) ' \
  || fail "the changelog does not start with this version"

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >/dev/null \
  || fail "the AppStream metadata does not validate"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/probex" --version)
[ "$version" = "Veltor Probex 0.91" ] || fail "probex --version printed '$version'"

(cd "$build" && cpack -G DEB -B "$scratch/deb" >/dev/null)
debs=("$scratch"/deb/probex_0.91_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no probex_0.91_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = probex ] || fail "the package is not named probex"
[ "$(dpkg-deb -f "$deb" Version)" = 0.91 ] || fail "the package version is not 0.91"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package has no maintainer"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libqt6serialport6 libqt6widgets6 libc6 fonts-noto-core qt6-translations-l10n; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in "${files[@]}"; do
  grep -q " \./$f\$" <<<"$contents" || fail "$f is missing from the package"
done
echo "check-package: $(basename "$deb") and the installation hold every file; desktop entry and metadata valid"
