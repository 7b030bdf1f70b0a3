#!/usr/bin/env bash
# The install as a user makes it: `cmake --install` into the user's own prefix
# (~/.local of a fresh HOME) puts the program, its desktop entry, the one-file store's
# type, the icons and the sample form module into the XDG folders and brings the
# prefix's MIME and desktop databases up to date, so that the type is known by name
# and by content and opens with the program. Exit code 77 (skip) without the desktop
# tools.
#   install.sh CMAKE BUILD WORK
set -euo pipefail
cmake=$1 build=$2 work=$3
for tool in update-mime-database update-desktop-database desktop-file-validate gio xdg-mime; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/setup installs it): the install check is skipped"
    exit 77
  fi
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
export HOME="$work/home"
mkdir -p "$HOME"
prefix="$HOME/.local"
log=$("$cmake" --install "$build" --prefix "$prefix" 2>&1) || fail "the install failed: $log"
data="$prefix/share"
for f in bin/formularze share/applications/formularze.desktop share/mime/packages/formularze-fendzuv.xml \
  share/icons/hicolor/scalable/apps/formularze.svg share/icons/hicolor/48x48/apps/formularze.png \
  share/icons/hicolor/16x16/apps/formularze.png share/icons/hicolor/256x256/apps/formularze.png \
  share/formularze/sample-forms/PDR1.Q3M share/formularze/sample-forms/PDR1.KOR; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/formularze" ] || fail "the program is not executable"
desktop-file-validate "$data/applications/formularze.desktop" || fail "the installed desktop entry does not validate"
# The PNG icon is the size its folder says.
head -c 24 "$data/icons/hicolor/48x48/apps/formularze.png" | od -An -tx1 | tr -d ' \n' | grep -q '0000003000000030$' ||
  fail "the 48x48 icon is not 48x48"

# The install updated the caches of the user's prefix itself.
echo "$log" | grep -q "Updated: update-mime-database" || fail "the MIME database was not updated: $log"
[ -s "$data/mime/application/x-fendzuv.xml" ] || fail "the MIME database does not hold the type"
grep -q '^application/x-fendzuv=.*formularze.desktop' "$data/applications/mimeinfo.cache" ||
  fail "the desktop database does not name the program for the type"

# The type by name, and by content alone: a store with the byte order mark its writer
# puts first, and one without, neither named .FENDZUV.
export XDG_DATA_HOME="$data" XDG_DATA_DIRS=/usr/share XDG_CONFIG_HOME="$HOME/.config"
files="$work/files"
mkdir -p "$files"
printf '\xef\xbb\xbf[DocList]\r\nD1=PDR-1\r\n[Doc_D1]\r\nSymbol=PDR-1\r\n' >"$files/zeznanie.FENDZUV"
printf '\xef\xbb\xbf[DocList]\r\nD1=PDR-1\r\n[Doc_D1]\r\nSymbol=PDR-1\r\n' >"$files/zeznanie-bez-nazwy"
printf '[DocList]\r\nD1=PDR-1\r\n' >"$files/stary-zapis"
printf '[Inna]\r\nD1=PDR-1\r\n' >"$files/inny.ini"
type_of() { gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'; }
for f in zeznanie.FENDZUV zeznanie-bez-nazwy stary-zapis; do
  [ "$(type_of "$files/$f")" = application/x-fendzuv ] || fail "$f is $(type_of "$files/$f"), not application/x-fendzuv"
done
[ "$(type_of "$files/inny.ini")" != application/x-fendzuv ] || fail "any INI text is taken for a store"
[ "$(xdg-mime query default application/x-fendzuv)" = formularze.desktop ] ||
  fail "xdg-mime names no program for the type"
echo "installed into $prefix: the type is known by name and by content and opens with formularze.desktop"
