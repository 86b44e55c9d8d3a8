#!/bin/sh
# Files a bug report into the user's private outbox, $XDG_DATA_HOME/ryxbugreporter/outbox, one
# folder per report. It sends nothing anywhere: whatever delivers the outbox takes it from there.
#
# Arguments after the script's own path: version, e-mail, source, description, attachment path
# (may be empty), build number, issue type, reproducibility. Exit status 0: the report is filed.

set -u
umask 077

fail() {
    printf 'submit_bug.sh: %s\n' "$1" >&2
    exit 1
}

[ "$#" -eq 8 ] || fail "expected 8 arguments, got $#"
version=$1
email=$2
origin=$3
description=$4
attachment=$5
build=$6
issue_type=$7
reproducible=$8

# An unset, empty or relative XDG_DATA_HOME means ~/.local/share.
data_home=${XDG_DATA_HOME:-}
case $data_home in
    /*) ;;
    *)
        [ -n "${HOME:-}" ] || fail "neither XDG_DATA_HOME nor HOME is set"
        data_home=$HOME/.local/share
        ;;
esac
outbox=$data_home/ryxbugreporter/outbox
mkdir -p -- "$outbox" || fail "cannot create $outbox"
chmod 700 -- "$data_home/ryxbugreporter" "$outbox" || fail "cannot make $outbox private"

# The report is put together in a hidden folder and renamed into place, so the outbox never
# holds half a report.
partial=$(mktemp -d -- "$outbox/.partial.XXXXXX") || fail "cannot create a folder in $outbox"
trap 'rm -rf -- "$partial"' EXIT
trap 'exit 1' HUP INT TERM

{
    printf 'Version: %s\n' "$version"
    printf 'Build number: %s\n' "$build"
    printf 'E-mail: %s\n' "$email"
    printf 'Source: %s\n' "$origin"
    printf 'Issue type: %s\n' "$issue_type"
    printf 'Reproducible: %s\n' "$reproducible"
    printf 'Attachment: %s\n' "$attachment"
    printf 'Filed: %s\n' "$(date -u '+%Y-%m-%dT%H:%M:%SZ')"
} >"$partial/report.txt" || fail "cannot write the report"
printf '%s' "$description" >"$partial/description.txt" || fail "cannot write the description"

if [ -n "$attachment" ]; then
    if [ -f "$attachment" ] || [ -d "$attachment" ]; then
        mkdir -- "$partial/attachment" || fail "cannot create the attachment folder"
        cp -R -- "$attachment" "$partial/attachment/" || fail "cannot copy the attachment"
    else
        fail "the attachment is neither a regular file nor a folder: $attachment"
    fi
fi

filed=$outbox/report-$(date -u '+%Y%m%dT%H%M%SZ')-${partial##*.}
mv -T -- "$partial" "$filed" || fail "cannot file the report"
trap - EXIT
printf 'Report filed in %s\n' "$filed"
exit 0
