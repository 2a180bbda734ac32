#!/usr/bin/env bash
# Makes the Windows zip from the Windows build, unpacks it into a scratch folder and runs the
# zorbel.exe and pakmorctl.exe found there under Wine on the examples it carries, so that a file
# missing from the zip, or a program that needs a DLL the zip lacks, shows up here.
# Usage: zip_test.sh WINDOWS_BUILD_DIR ZIP_NAME   (WINE64 names Wine's loader)
set -euo pipefail
build_dir=$1 top=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
zip_dir=$(sed -n 's/^ZORBEL_ZIP_DIR:PATH=//p' "$build_dir/CMakeCache.txt" 2>/dev/null) || true
[ -n "$zip_dir" ] || fail "$build_dir is no Windows build (make windows)"
zip=$zip_dir/$top.zip

cmake --build "$build_dir" --target windows_zip >/dev/null || fail "the zip could not be built"
[ -f "$zip" ] || fail "no zip at $zip"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
root=$work/$top
for f in Pakmor.exe pakmorctl.exe zorbel.exe README.txt tarsel-tools.html man/pakmor.txt man/pakmorctl.txt man/zorbel.txt \
         examples/scenario/input.dat examples/scenario/input/puvspr2.dat examples/scenario/output/README \
         examples/matrix/README.md examples/matrix/tabular.csv examples/matrix/relational.csv \
         examples/matrix/habitat_m2.csv examples/matrix/habitat.csv examples/matrix/spname_habitat.csv; do
  [ -f "$root/$f" ] || fail "the zip lacks $top/$f"
done
extra=$(cd "$work" && find . -mindepth 1 -maxdepth 1 ! -name "$top")
[ -z "$extra" ] || fail "the zip holds more than its one folder: $extra"

# Each program one file: nothing but the system's own DLLs is imported.
imports=
for exe in Pakmor.exe pakmorctl.exe zorbel.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$root/$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $dlls; do
    case $dll in
      kernel32.dll|msvcrt.dll|advapi32.dll|shell32.dll|user32.dll|ucrtbase.dll|api-ms-win-*) ;;
      comctl32.dll|comdlg32.dll|gdi32.dll) [ "$exe" = Pakmor.exe ] || fail "$exe needs $dll" ;;
      *) fail "$exe needs $dll, which Windows does not carry" ;;
    esac
  done
  imports="$imports $exe: $(echo $dlls)"
done
subsystem=$(x86_64-w64-mingw32-objdump -p "$root/Pakmor.exe" | sed -n 's/^Subsystem\s*//p')
[[ $subsystem == *"Windows GUI"* ]] || fail "Pakmor.exe is no window program ($subsystem)"
# The texts are Windows' own: every line ends in CR LF.
for f in README.txt man/pakmor.txt man/pakmorctl.txt man/zorbel.txt; do
  if grep -qE $'(^|[^\r])$' "$root/$f"; then fail "$f has a line without CR LF"; fi
done

# The README's first examples, from the unpacked folder, give the shipped results.
cd "$root"
run() { "$WINE64" zorbel.exe "$@" >"$work/stdout" 2>"$work/stderr" || fail "zorbel.exe $* ended with status $?: $(cat "$work/stdout" "$work/stderr")"; }
run 1 'examples\matrix\tabular.csv' relational.csv
cmp -s relational.csv examples/matrix/relational.csv || fail "type 1 on the example differs from examples/matrix/relational.csv"
run 5 'examples\matrix\habitat_m2.csv' habitat.csv 1
cmp -s habitat.csv examples/matrix/habitat.csv || fail "type 5 on the example differs from examples/matrix/habitat.csv"
cmp -s spname_habitat.csv examples/matrix/spname_habitat.csv || fail "type 5's species name file differs"
# pakmorctl shows the scenario it carries.
"$WINE64" pakmorctl.exe show 'examples\scenario\input.dat' >"$work/stdout" 2>"$work/stderr" ||
  fail "pakmorctl.exe show ended with status $?: $(cat "$work/stderr")"
grep -q '^NUMREPS ' "$work/stdout" || fail "pakmorctl.exe show printed no NUMREPS"
echo "zip: $top.zip, $(wc -c <"$zip") bytes; imports:$imports"
