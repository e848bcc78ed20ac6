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

out=$(TAGMARO_WINE_RETRY=1 "$run" /no/such/program.exe 2>&1)
rc=$?
echo "$out"
check "a program Wine cannot start fails" '[ "$rc" -ne 0 ]'
check "a program Wine cannot start is started three times" \
  '[ "$(grep -c "starting it again" <<<"$out")" -eq 2 ]'

start=$(date +%s)
out=$(timeout 10 "$run" "$probe" streamed-before-the-end 600000 0 2>&1)
took=$(( $(date +%s) - start ))
check "output printed before a timeout reaches the caller" 'grep -q streamed-before-the-end <<<"$out"'
check "a stopped wine-run lets go of its caller" '[ "$took" -lt 30 ]'

exit "$failed"
