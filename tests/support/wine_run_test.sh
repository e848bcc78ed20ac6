#!/usr/bin/env bash
# wine-run itself: a program that ran is run once, one that Wine could not
# start is started again, and output reaches the caller while the program
# runs.  Usage: wine_run_test.sh <wine-run> <probe.exe>
set -u
run=$1
probe=$2
failed=0
check() {  # what condition
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}

out=$(TAGMARO_WINE_RETRY=1 "$run" "$probe" ran-and-failed 0 3 2>&1)
rc=$?
echo "$out"
check "a program that ran and failed keeps its exit code" '[ "$rc" -eq 3 ]'
check "a program that ran and failed is run once" \
  '[ "$(grep -c ran-and-failed <<<"$out")" -eq 1 ] && ! grep -q "starting it again" <<<"$out"'

out=$(TAGMARO_WINE_RETRY=1 "$run" "$probe" "" 0 1 2>&1)
rc=$?
check "a program that failed silently is not taken for a start failure" \
  '[ "$rc" -eq 1 ] && ! grep -q "starting it again" <<<"$out"'

out=$(TAGMARO_WINE_RETRY=1 TAGMARO_WINE_PRINTS_FIRST=1 "$run" "$probe" "" 0 1 2>&1)
rc=$?
check "a test program that failed before printing anything is started three times and named" \
  '[ "$rc" -eq 1 ] && [ "$(grep -c "starting it again" <<<"$out")" -eq 2 ] && grep -q "printed nothing" <<<"$out"'

out=$(TAGMARO_WINE_RETRY=1 "$run" /no/such/program.exe 2>&1)
rc=$?
echo "$out"
check "a program Wine cannot start fails" '[ "$rc" -ne 0 ]'
check "a program Wine cannot start is started three times" \
  '[ "$(grep -c "starting it again" <<<"$out")" -eq 2 ]'

start=$(date +%s)
# The bound leaves a loaded machine time to start Wine before the probe prints.
out=$(timeout 30 "$run" "$probe" streamed-before-the-end 600000 0 2>&1)
took=$(( $(date +%s) - start ))
check "output printed before a timeout reaches the caller" 'grep -q streamed-before-the-end <<<"$out"'
check "a stopped wine-run lets go of its caller" '[ "$took" -lt 60 ]'

# Isolated programs: each has a prefix of its own, and what one writes to
# its registry reaches neither another program nor the build's prefix (b's
# prefix is copied from the build's after a has ended).
key='HKCU\Software\TagmaroIsolation'
TAGMARO_ISOLATE=iso_a "$run" reg add "$key" /v v /d from_a /f >/dev/null 2>&1
b=$(TAGMARO_ISOLATE=iso_b "$run" reg query "$key" 2>&1)
check "an isolated program's registry reaches neither another program nor the build's prefix" '! grep -q from_a <<<"$b"'

# Two isolated programs at once, each on a screen of its own; one stopped
# by a signal (as a timeout stops it) leaves nothing behind.
scratch=$(mktemp -d)
TAGMARO_ISOLATE=iso_c "$run" "$probe" env:DISPLAY 120000 0 >"$scratch/c.out" 2>&1 &
c=$!
for _ in $(seq 1200); do [ -s "$scratch/c.out" ] && break; sleep 0.05; done
display_c=$(head -n 1 "$scratch/c.out" | tr -d '\r')
display_d=$(TAGMARO_ISOLATE=iso_d "$run" "$probe" env:DISPLAY 0 0 2>/dev/null | head -n 1 | tr -d '\r')
kill -TERM "$c"
wait "$c"
echo "displays: c=$display_c d=$display_d"
check "isolated programs running together have X displays of their own" \
  '[ -n "$display_c" ] && [ -n "$display_d" ] && [ "$display_c" != "$display_d" ] && [ "$display_c" != "${DISPLAY:-}" ]'
check "isolated runs, ended or stopped, leave no prefix copy or display behind" \
  '[ -z "$(ls -A "$(dirname "$run")/isolated" 2>/dev/null | grep -E "^iso_[a-d]")" ]'
rm -rf "$scratch"

exit "$failed"
