#!/usr/bin/env bash
# Every pakmorctl example of the README and of the manual page, run as shown in a copy of
# examples/: the README's session in order, each command's output (standard output and error)
# against the lines under it; the manual page's commands in order, each ending with status 0.
# Usage: examples_test.sh README MANPAGE EXAMPLES_DIR BIN_DIR
set -uo pipefail
readme=$(realpath "$1") manpage=$(realpath "$2") examples=$(realpath "$3") bin=$(realpath "$4")
export PATH="$bin:$PATH" LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

fresh_copy() {
  rm -rf "$work/examples"
  cp -r "$examples" "$work/examples"
}

# ---- README: the "$ " lines of the pakmorctl section, each followed by what it prints ----
# A session: "cd examples/scenario" is taken in the copy; the commands run one shell each.
fresh_copy
cd "$work" || exit 1
section=$(awk '/^## pakmorctl/ { on = 1; next } /^## / { on = 0 } on' "$readme")
commands=0
run_readme_command() {
  local command=$1 expected=$2 got
  commands=$((commands + 1))
  if [[ $command == "cd "* ]]; then
    cd "${command#cd }" || fail "README: $command"
    return
  fi
  got=$(bash -c "$command" 2>&1)
  [[ $got == "$expected" ]] || fail "README: \$ $command
--- shown:
$expected
--- got:
$got"
}
command='' expected='' in_example=0
while IFS= read -r line; do
  if [[ $line == '    $ '* ]]; then
    ((in_example)) && run_readme_command "$command" "$expected"
    command=${line#    \$ } expected='' in_example=1
  elif ((in_example)) && [[ $line == '    '* ]]; then
    expected+=${expected:+$'\n'}${line#    }
  else
    ((in_example)) && run_readme_command "$command" "$expected"
    in_example=0
  fi
done <<<"$section"
((in_example)) && run_readme_command "$command" "$expected"
((commands >= 5)) || fail "README: only $commands examples found"

# ---- the manual page: the command lines of the EXAMPLES section, in examples/scenario ----
fresh_copy
cd "$work/examples/scenario" || exit 1
man_commands=0
while IFS= read -r command; do
  man_commands=$((man_commands + 1))
  out=$(bash -c "$command" 2>&1) || fail "manual page: $command ended with status $?: $out"
done < <(awk '/^\.SH EXAMPLES/ { on = 1; next } /^\.SH / { on = 0 }
              on && /^\.nf/ { block = 1; next } on && /^\.fi/ { block = 0 } block' "$manpage" | sed 's/\\-/-/g')
((man_commands >= 4)) || fail "manual page: only $man_commands examples found"

((failures == 0)) || exit 1
echo "$commands README examples and $man_commands manual page examples ran as shown"
