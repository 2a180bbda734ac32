#!/usr/bin/env bash
# Makes the .deb from the current build, unpacks it into a scratch folder and runs both programs
# from there, so that a missing install rule, a missing library dependency or a binary that only
# works from the build tree shows up here rather than on a user's machine.
# Usage: deb_test.sh BUILD_DIR PAKMOR_BINARY ZORBEL_BINARY PAKMORCTL_BINARY
#        (a binary given as "" is not built)
set -euo pipefail
build_dir=$1 pakmor_bin=$2 zorbel_bin=$3 pakmorctl_bin=$4
skip=77

for pair in "pakmor:$pakmor_bin" "zorbel:$zorbel_bin" "pakmorctl:$pakmorctl_bin"; do
  name=${pair%%:*} bin=${pair#*:}
  if [ -z "$bin" ] || [ ! -x "$bin" ]; then
    echo "SKIP: $name is not built (${bin:-no such target}); the package test needs both programs"
    exit $skip
  fi
done
for tool in cpack dpkg-deb dpkg-shlibdeps lintian update-mime-database update-desktop-database xdg-mime gio; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $skip; }
done

work=$(mktemp -d)
pakmor_pid=
cleanup() {
  if [ -n "$pakmor_pid" ]; then kill "$pakmor_pid" 2>/dev/null || true; wait "$pakmor_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Package what is built now, into the scratch folder (the build's own package stays untouched).
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
echo "package: $(basename "$deb")"

info=$(dpkg-deb -I "$deb")
grep -q '^ Section: science$' <<<"$info" || fail "no 'Section: science' in the control file"
depends=$(sed -n 's/^ Depends: //p' <<<"$info")
[ -n "$depends" ] || fail "no Depends line in the control file"
# Package names only, one a line: "libqt6gui6 (>= 6.1.2), libc6" gives libqt6gui6 and libc6.
depend_names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
  grep -Fqx "$lib" <<<"$depend_names" || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
expected=(usr/bin/pakmor usr/bin/pakmorctl usr/bin/zorbel usr/share/applications/pakmor.desktop
          usr/share/icons/hicolor/scalable/apps/pakmor.svg usr/share/mime/packages/tarsel-tools.xml
          usr/share/doc/tarsel-tools/copyright usr/share/doc/tarsel-tools/changelog.gz
          usr/share/man/man1/pakmor.1.gz usr/share/man/man1/pakmorctl.1.gz usr/share/man/man1/zorbel.1.gz
          usr/share/tarsel-tools/serve-web usr/share/tarsel-tools/web/index.html
          usr/share/tarsel-tools/web/zorbel.js usr/share/tarsel-tools/web/zorbel.wasm
          usr/share/tarsel-tools/web/zorbel.worker.js usr/share/tarsel-tools/web/converter_worker.js
          usr/share/tarsel-tools/web/editor.js usr/share/tarsel-tools/web/pakmor_editor.wasm
          usr/share/tarsel-tools/web/tarsel-tools.html)
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
for size in 48 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/pakmor.png
  [ -f "$png" ] || { echo "note: no ${size}px icon (built without rsvg-convert)"; continue; }
  # PNG header: width and height are big-endian words at bytes 16 and 20.
  dims=$(od -An -tu4 --endian=big -j16 -N8 "$png" | xargs)
  [ "$dims" = "$size $size" ] || fail "${size}px icon is $dims"
done
if command -v desktop-file-validate >/dev/null; then
  # Hints (two main categories, on purpose) are printed but do not fail; errors do.
  report=$(desktop-file-validate "$root/usr/share/applications/pakmor.desktop") \
    || fail "desktop entry is not valid: $report"
fi
grep -qx 'Exec=pakmor %f' "$root/usr/share/applications/pakmor.desktop" || fail "desktop entry does not run pakmor"

# Debian's own checks: warnings are printed, errors fail.
report=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges') || true
[ -z "$report" ] || echo "$report"
! grep -q '^E: ' <<<"$report" || fail "lintian reports errors"

# The desktop as a user's session sees it, before and after the package's files join the system's:
# the default application for plain text stays what it was, and input.dat gets the package's own
# type, whose default is Pakmor. Debian's triggers run the two update commands on install.
desktop=$work/desktop
mkdir -p "$desktop/share/applications" "$desktop/share/mime/packages" "$desktop/home"
session() {
  env -i PATH="$PATH" HOME="$desktop/home" XDG_DATA_HOME="$desktop/home/.local/share" \
    XDG_CONFIG_HOME="$desktop/home/.config" XDG_CONFIG_DIRS="$desktop/etc" \
    XDG_DATA_DIRS="$desktop/share:/usr/share" "$@" 2>/dev/null
}
text_default=$(session xdg-mime query default text/plain)
cp "$root/usr/share/applications/pakmor.desktop" "$desktop/share/applications/"
cp /usr/share/mime/packages/freedesktop.org.xml "$root/usr/share/mime/packages/tarsel-tools.xml" \
  "$desktop/share/mime/packages/"
update-mime-database "$desktop/share/mime"
update-desktop-database "$desktop/share/applications" 2>/dev/null
[ "$(session xdg-mime query default text/plain)" = "$text_default" ] \
  || fail "the package changes the default for text/plain to $(session xdg-mime query default text/plain)"
[ "$(session xdg-mime query default text/x-tarsel-parameters)" = pakmor.desktop ] \
  || fail "Pakmor is not the default for its own file type"
printf 'NUMREPS 10\r\n' >"$desktop/input.dat"
printf 'notes\n' >"$desktop/notes.txt"
type_of() { session gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
[ "$(type_of "$desktop/input.dat")" = text/x-tarsel-parameters ] || fail "input.dat is of type $(type_of "$desktop/input.dat")"
[ "$(type_of "$desktop/notes.txt")" = text/plain ] || fail "a notes file is of type $(type_of "$desktop/notes.txt")"
grep -qx 'text/x-tarsel-parameters text/plain' "$desktop/share/mime/subclasses" \
  || fail "the file type is no kind of plain text, so text editors would not offer themselves"

# zorbel from the package: type 1 on a small tabular matrix.
mkdir "$work/matrix"
printf 'PU,sp1,sp2\n1,5,0\n2,0,3.5\n' >"$work/matrix/tabular.csv"
status=0
(cd "$work/matrix" && "$root/usr/bin/zorbel" 1 tabular.csv relational.csv >zorbel.out 2>zorbel.err) || status=$?
[ "$status" -eq 0 ] || { cat "$work/matrix/zorbel.out" "$work/matrix/zorbel.err" >&2; fail "zorbel exited with $status"; }
[ -f "$work/matrix/relational.csv" ] || fail "zorbel wrote no output file"
[ "$(cat "$work/matrix/relational.csv")" = "$(printf 'species,pu,amount\n0,1,5\n0,2,3.500000')" ] \
  || fail "unexpected zorbel output: $(cat "$work/matrix/relational.csv")"

# pakmorctl from the package: the shipped example, changed and read back.
status=0
"$root/usr/bin/pakmorctl" set "$root/usr/share/doc/tarsel-tools/examples/input.dat" BLM=0.25 -o "$work/set.dat" \
  2>"$work/pakmorctl.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/pakmorctl.err" >&2; fail "pakmorctl set exited with $status"; }
shown=$("$root/usr/bin/pakmorctl" show "$work/set.dat" | grep '^BLM ') || fail "pakmorctl show printed no BLM line"
[ "$shown" = "BLM  2.50000000000000E-0001" ] || fail "unexpected pakmorctl show line: $shown"

# pakmor from the package: it has no command line, so it is judged by staying up on an input.dat.
# It reads the packaged example when there is one, else a small file of its own.
mkdir "$work/scenario"
example=$(find "$root/usr/share/doc" -name input.dat -print -quit)
if [ -n "$example" ]; then
  cp "$example" "$work/scenario/input.dat"
else
  printf 'NUMREPS 10\r\nBLM 1\r\n' >"$work/scenario/input.dat"
fi
(cd "$work/scenario" && exec env QT_QPA_PLATFORM=offscreen "$root/usr/bin/pakmor" >pakmor.log 2>&1) &
pakmor_pid=$!
for _ in $(seq 20); do
  sleep 0.1
  kill -0 "$pakmor_pid" 2>/dev/null || break
done
if ! kill -0 "$pakmor_pid" 2>/dev/null; then
  status=0; wait "$pakmor_pid" || status=$?; pakmor_pid=
  cat "$work/scenario/pakmor.log" >&2
  fail "pakmor ended on its own within 2 s (status $status)"
fi
kill "$pakmor_pid"; wait "$pakmor_pid" 2>/dev/null || true; pakmor_pid=
echo "ok: both programs run from the unpacked package"
