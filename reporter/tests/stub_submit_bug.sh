# Stands in for submit_bug.sh in tests: records its arguments, its own path first, one per line,
# and ends with the status the test asks for.
printf '%s\n' "$0" "$@" >>"$REPORTER_STUB_RECORD"
exit "${REPORTER_STUB_EXIT:-0}"
