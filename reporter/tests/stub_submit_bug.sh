# Stands in for submit_bug.sh in tests: records its arguments, its own path first, one per line,
# and, when the description comes on standard input ("-"), that input in the record file's
# ".description" twin; ends with the status the test asks for.
printf '%s\n' "$0" "$@" >>"$REPORTER_STUB_RECORD"
if [ "${4-}" = "-" ]; then cat >"$REPORTER_STUB_RECORD.description"; fi
exit "${REPORTER_STUB_EXIT:-0}"
