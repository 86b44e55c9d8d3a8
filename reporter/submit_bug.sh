#!/bin/sh
# Files a bug report into the user's private outbox, $XDG_DATA_HOME/ryxbugreporter/outbox, one
# folder per report. It sends nothing anywhere: whatever delivers the outbox takes it from there.
#
# Arguments after the script's own path: version, e-mail, source, description, attachment path
# (may be empty), build number, issue type, reproducibility. A description of "-" is read from
# standard input (the reporter hands it so, as a command line is readable by every user while the
# script runs). Exit status 0: the report is filed.
#
# report.txt holds one line per field: a line break, carriage return or backslash in a field is
# written as \n, \r or \\, so that no field adds lines of its own. Links inside an attached folder
# are left out (their content would be lost and their target could lie anywhere) and named there.

set -u
umask 077

fail() {
    printf 'submit_bug.sh: %s\n' "$1" >&2
    exit 1
}

# Writes its argument as one line's text: backslashes, line feeds and carriage returns escaped.
ONE_LINE='H;${x;s/\\/\\\\/g;s/\n/\\n/g;s/\r/\\r/g;s/^\\n//;s/\.$//;p;}'
export ONE_LINE
one_line() {
    # The dot keeps a trailing line feed from being taken for the end of the input.
    printf '%s.' "$1" | LC_ALL=C sed -n "$ONE_LINE"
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
# holds half a report. Each run holds its folder locked while it lives; what a run that was
# killed left (a ".partial." folder nobody holds) goes before a new one is made. The outbox is
# held while leftovers are looked for and while a new folder is made and locked, so that no
# run's folder is ever taken for a leftover.
if command -v flock >/dev/null 2>&1; then
    exec 8<"$outbox" || fail "cannot open $outbox"
    flock -x 8 || fail "cannot hold $outbox"
    for left in "$outbox"/.partial.*; do
        [ -d "$left" ] && [ ! -L "$left" ] || continue
        if flock -n "$left" true; then
            rm -rf -- "$left" || fail "cannot remove what a stopped run left: $left"
        fi
    done
fi
partial=$(mktemp -d -- "$outbox/.partial.XXXXXX") || fail "cannot create a folder in $outbox"
trap 'rm -rf -- "$partial"' EXIT
trap 'exit 1' HUP INT TERM
if command -v flock >/dev/null 2>&1; then
    exec 9<"$partial" && flock -x 9 || fail "cannot hold $partial"
    exec 8<&-
fi

{
    printf 'Version: %s\n' "$(one_line "$version")"
    printf 'Build number: %s\n' "$(one_line "$build")"
    printf 'E-mail: %s\n' "$(one_line "$email")"
    printf 'Source: %s\n' "$(one_line "$origin")"
    printf 'Issue type: %s\n' "$(one_line "$issue_type")"
    printf 'Reproducible: %s\n' "$(one_line "$reproducible")"
    printf 'Attachment: %s\n' "$(one_line "$attachment")"
    printf 'Filed: %s\n' "$(date -u '+%Y-%m-%dT%H:%M:%SZ')"
} >"$partial/report.txt" || fail "cannot write the report"
if [ "$description" = "-" ]; then
    cat >"$partial/description.txt" || fail "cannot write the description"
else
    printf '%s' "$description" >"$partial/description.txt" || fail "cannot write the description"
fi

if [ -n "$attachment" ]; then
    if [ -f "$attachment" ] || [ -d "$attachment" ]; then
        mkdir -- "$partial/attachment" || fail "cannot create the attachment folder"
        # -H: an attachment that is itself a link is copied as what it names.
        cp -R -H -- "$attachment" "$partial/attachment/" || fail "cannot copy the attachment"
        # Links inside a folder are copied as links: each is removed and named in the report.
        find "$partial/attachment" -type l -exec sh -c '
            for link; do
                printf "Left out, a link: %s\n" "$(printf "%s." "${link#"$0"/}" | LC_ALL=C sed -n "$ONE_LINE")"
                rm -f -- "$link" || exit 1
            done' "$partial/attachment" {} + >>"$partial/report.txt" ||
            fail "cannot leave the links out of the attachment"
    else
        fail "the attachment is neither a regular file nor a folder: $attachment"
    fi
fi

filed=$outbox/report-$(date -u '+%Y%m%dT%H%M%SZ')-${partial##*.}
mv -T -- "$partial" "$filed" || fail "cannot file the report"
trap - EXIT
# Filed: a confirmation nobody can read (its reader gone, a full disk) must not make it a failure,
# which the reporter would answer by having the user send the report again, nor an error message
# beside a report that was filed.
trap '' PIPE
printf 'Report filed in %s\n' "$filed" 2>/dev/null || true
exit 0
