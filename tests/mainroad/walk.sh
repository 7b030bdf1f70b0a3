#!/usr/bin/env bash
# The main road as one test: a fresh demonstration folder seeded as scripts/run seeds
# it, the walk through the real windows on a virtual display, every step reached and
# passed, and the PDF printed through the print window: three pages, the total of
# incomes the window showed, a clean structure. Screenshots and the walk's log stay in
# OUT. Exit code 77 (skip) without a virtual display or the PDF tools.
#   walk.sh SEED WALK MODULE OUT
set -euo pipefail
seed=$1 walk=$2 module=$3 out=$4
top=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run pdfinfo pdftotext qpdf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed (scripts/setup installs it): the main road is skipped"
    exit 77
  fi
done

demo=$(mktemp -d "${TMPDIR:-/tmp}/fz-mainroad.XXXXXX")
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/config" "$demo/data" "$demo/home" "$demo/shared"
export XDG_CONFIG_HOME="$demo/config"
export FZ_REGISTRY_DIR="$demo/config/formularze"
export XDG_DATA_HOME="$demo/data"
export XDG_DATA_DIRS="$demo/shared"
export HOME="$demo/home"
QT_QPA_PLATFORM=offscreen "$seed" "$demo" "$module" >/dev/null

rm -rf "$out"
mkdir -p "$out"
log="$out/walk.log"
set +e
bash "$top/scripts/xvfb-launch" "$walk" "$out" >"$log" 2>&1
rc=$?
set -e
cat "$log"
[ "$rc" -eq 77 ] && exit 77

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
for step in "start programu" "nowy dokument z wyboru formularzy" "zapis" "otwarcie zapisanego zeznania" \
  "przełącznik i obliczenie" "wpisywanie" "wydruk do PDF"; do
  grep -q "^krok \"$step\"" "$log" || fail "the step \"$step\" was not reached"
done
[ "$rc" -eq 0 ] || fail "the walk ended with $rc"

pdf="$out/PDR-1.pdf"
if [ ! -s "$pdf" ]; then
  fail "no PDF printed: $pdf"
else
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  [ "$pages" = 3 ] || fail "the PDF has ${pages:-no} pages, not 3"
  total=$(sed -n 's/^suma przychodów w PDF: //p' "$log")
  # The PDF draws every character at its place: compared without blanks.
  squeeze() { tr -d ' \t\n\f\r\302\240'; }
  if [ -z "$total" ]; then
    fail "the walk named no total"
  elif ! pdftotext -layout "$pdf" - | squeeze | grep -qF "$(printf '%s' "$total" | squeeze)"; then
    fail "the total $total is not in the PDF's text"
  fi
  qpdf --check "$pdf" >"$out/qpdf-check.txt" 2>&1 || fail "qpdf --check: $(tail -3 "$out/qpdf-check.txt")"
fi
exit "$failed"
