#!/bin/sh
# The web page warns of the show's flashes on its title card and offers the gentle
# presentation there, on by default when the browser reports that its user prefers
# reduced motion, handed to the show as it starts. The page's files are served as
# they are in platform/web/page/, so these are what a browser gets.
# Usage: tests/web/page_warning_test.sh SOURCE_DIR
set -u
page=${1:?usage: page_warning_test.sh SOURCE_DIR}/platform/web/page
failed=0
check() {  # FILE PATTERN WHAT (the file's lines read as one, so a sentence may wrap)
    if tr -s ' \n' ' ' <"$page/$1" | grep -Eq -- "$2"; then
        echo "ok: $3"
    else
        echo "FAIL: $3 ($1 has no /$2/)"
        failed=1
    fi
}
check index.html 'Photosensitivity warning: .*flash more than three times a second' "the title card warns of the flashes"
check index.html '<input type="checkbox" id="gentle">' "the title card has the gentle switch"
check gentle-card.js "matchMedia\('\(prefers-reduced-motion: reduce\)'\)" "the switch follows prefers-reduced-motion"
check gentle-card.js '_WebSetGentle\(on \? 1 : 0\)' "the switch's state goes to the show"
check quillmoor-page.js 'QuillmoorGentle\.begin\(\);' "the page hands the switch over as the show starts"
exit $failed
