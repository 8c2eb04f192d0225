#!/usr/bin/env bash
# Installs a release build as a user would and checks what arrives:
#  1. `cmake --install` into a staging prefix: exactly the expected files, the
#     desktop entry and metainfo valid, every manual page rendering without a
#     warning and naming every option its program accepts, the icons RGBA PNGs of
#     their sizes, and the installed programs running from an empty directory;
#  2. the Debian package from CPack: its fields, its files and their modes,
#     stripped programs, lintian without errors or warnings;
#  3. as root on Debian only: the package installed with apt-get, its programs
#     run, then purged, and nothing of it left behind.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=io.github.quillmoor.quillmoor
icon_sizes=(16 32 48 64 128 256)
programs=(quillmoor-intro quillmoor-headless)
if [ -x "$build/quillmoor-capture" ]; then programs+=(quillmoor-capture); fi

work=$(mktemp -d /tmp/quillmoor-install-XXXXXX)
installed_package=no
cleanup() {
  if [ "$installed_package" = yes ]; then
    echo "install test: purging the package after a failure"
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=900 quillmoor >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "install test: FAILED: $*" >&2
  exit 1
}
note() { echo "install test: $*"; }

# The files an install holds, relative to its prefix; programs in $1/.
expected_files() {
  local bindir=$1 program size
  for program in "${programs[@]}"; do
    echo "$bindir/$program"
    echo "share/man/man6/$program.6.gz"
  done
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
  echo share/doc/quillmoor/README.md
  echo share/doc/quillmoor/LICENSE
}

# Compares the files under $1 with the sorted list in $2.
check_tree() {
  local root=$1 expected=$2
  (cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/found"
  diff -u "$expected" "$work/found" >"$work/tree.diff" ||
    fail "$root does not hold exactly the expected files (- missing, + unexpected):
$(cat "$work/tree.diff")"
}

# The options a program reports in its --help: every program takes --help (and
# without it quillmoor-intro would open its window), and a help that fails or names
# no option is a failure, not an empty list that leaves nothing to compare.
reported_options() {
  local program=$1 help
  help=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" --help 2>&1) ||
    fail "$program --help failed: $help"
  grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u | grep . ||
    fail "$program --help names no option: $help"
}

# A PNG's width, height and colour type from its header.
png_header() {
  od -An -tu1 -j16 -N10 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8, $10 }'
}

# The data files under a prefix: desktop entry, metainfo, icons, manual pages.
check_data() {
  local root=$1 bindir=$2 page program option options size
  local desktop=$root/share/applications/$app_id.desktop
  local metainfo=$root/share/metainfo/$app_id.metainfo.xml

  output=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $output"
  [ -z "$output" ] || fail "desktop-file-validate: $output"
  grep -qx "Exec=quillmoor-intro" "$desktop" || fail "the desktop entry does not start quillmoor-intro"
  grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"

  output=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $output"
  ! grep -Eq '^[EW]:' <<<"$output" || fail "appstreamcli validate: $output"
  release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
  [ "$release" = "$version" ] || fail "the metainfo's newest release is $release, the project's version $version"

  for size in "${icon_sizes[@]}"; do
    header=$(png_header "$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    [ "$header" = "$size $size 6" ] || fail "the ${size}x${size} icon has width, height, colour type $header (6 is RGBA)"
  done

  for program in "${programs[@]}"; do
    page=$root/share/man/man6/$program.6.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
    zcat "$page" | sed 's/\\-/-/g' >"$work/page.roff"
    grep -q "^\.SH NAME" "$work/page.roff" || fail "$page has no NAME section"
    options=$(reported_options "$root/$bindir/$program") || exit 1  # its reason is printed
    for option in $options; do
      grep -q -- "$option\b" "$work/page.roff" || fail "$program reports $option, its manual page does not describe it"
    done
  done
}

# Runs the programs installed in $1 as a user would, from an empty directory.
check_programs() {
  local bindir=$1 program line
  for program in "${programs[@]}"; do
    line=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bindir/$program" --version) ||
      fail "$bindir/$program --version failed"
    [ "$(wc -l <<<"$line")" = 1 ] && grep -q -- "$version" <<<"$line" ||
      fail "$bindir/$program --version printed '$line', not one line with $version"
  done

  local empty=$work/empty
  rm -rf "$empty" && mkdir "$empty"
  (cd "$empty" && timeout 300 "$bindir/quillmoor-headless" --scenes --wav music.wav >"$work/out" 2>"$work/err") ||
    fail "$bindir/quillmoor-headless ended with status $?: $(tail -3 "$work/err")"
  grep -q "ended with status 0 after" "$work/err" || fail "the headless show did not end normally: $(tail -3 "$work/err")"
  [ "$(grep -c '^refresh [0-9]* (' "$work/err")" -ge 10 ] || fail "the headless show printed no scene log"
  [ -s "$work/out" ] || fail "the headless show printed no slogan"
  [ "$(head -c 4 "$empty/music.wav")" = RIFF ] && [ "$(stat -c %s "$empty/music.wav")" -gt 10000000 ] ||
    fail "the headless show wrote no whole WAV file"
  [ "$(ls -A "$empty")" = music.wav ] || fail "the headless show left files behind: $(ls -A "$empty")"
}

# --- 1. cmake --install into a staging prefix -----------------------------------
stage=$work/stage
cmake --install "$build" --prefix "$stage" >/dev/null
expected_files bin | sort >"$work/expected"
check_tree "$stage" "$work/expected"
check_data "$stage" bin
check_programs "$stage/bin"
note "cmake --install: $(wc -l <"$work/expected") files, all present and valid"

# --- 2. the Debian package ---------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
debs=("$work"/package/quillmoor_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quillmoor_*.deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillmoor ] || fail "package name $(field Package)"
[[ "$(field Version)" == "$version"-* ]] || fail "package version $(field Version), the project's $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
[ "$(field Section)" = games ] || fail "section $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "maintainer '$(field Maintainer)'"
depends=$(field Depends)
for library in libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ -n "$(field Description)" ] || fail "no description"

(expected_files games; echo share/doc/quillmoor/copyright; echo share/doc/quillmoor/changelog.Debian.gz
 echo share/lintian/overrides/quillmoor) | sed 's|^|usr/|' | sort >"$work/expected-deb"
dpkg-deb -x "$deb" "$work/extract"
check_tree "$work/extract" "$work/expected-deb"
# Owners and modes: root, directories and programs 0755, every other file 0644.
dpkg-deb -c "$deb" | awk '
  $2 != "root/root" { print "owner", $2, $6 }
  /^d/ && $1 != "drwxr-xr-x" { print "mode", $1, $6 }
  /^-/ && $6 ~ /^\.\/usr\/games\// && $1 != "-rwxr-xr-x" { print "mode", $1, $6 }
  /^-/ && $6 !~ /^\.\/usr\/games\// && $1 != "-rw-r--r--" { print "mode", $1, $6 }' >"$work/modes"
[ ! -s "$work/modes" ] || fail "package entries with the wrong owner or mode: $(cat "$work/modes")"
for program in "${programs[@]}"; do
  ! readelf -S "$work/extract/usr/games/$program" | grep -Eq '\.symtab|\.debug_' ||
    fail "usr/games/$program is not stripped"
done
check_data "$work/extract/usr" games
changelog=$(zcat "$work/extract/usr/share/doc/quillmoor/changelog.Debian.gz" | head -1)
[[ "$changelog" == "quillmoor ($(field Version)) "* ]] || fail "the Debian changelog starts '$changelog'"
head -1 "$work/extract/usr/share/doc/quillmoor/copyright" |
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in Debian's format"

note "package $(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(field Installed-Size) KiB"
note "Depends: $depends"
note "lintian:"
lintian_status=0
lintian --fail-on error,warning -I --pedantic "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" = 0 ] || fail "lintian found errors or warnings"

# --- 3. installed with apt-get and purged (root on Debian only) --------------------
if [ "$(id -u)" != 0 ] || [ ! -f /etc/debian_version ] || ! command -v apt-get >/dev/null; then
  note "skipped: installing the package needs root on Debian"
  exit 0
fi
if dpkg-query -W -f='${Status}' quillmoor 2>/dev/null | grep -q 'ok installed'; then
  fail "quillmoor is installed already; remove it (apt-get purge quillmoor) and run again"
fi
installed_package=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=900 \
  "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install: $(cat "$work/apt.log")"
dpkg -L quillmoor | sort >"$work/listed"
for file in $(sed 's|^|/|' "$work/expected-deb"); do
  grep -qx "$file" "$work/listed" && [ -f "$file" ] || fail "$file is not installed"
done
check_programs /usr/games
[ "$(man -w quillmoor-intro)" = /usr/share/man/man6/quillmoor-intro.6.gz ] ||
  fail "man does not find quillmoor-intro: $(man -w quillmoor-intro 2>&1)"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=900 quillmoor >"$work/apt.log" 2>&1 ||
  fail "apt-get purge: $(cat "$work/apt.log")"
installed_package=no
! dpkg-query -W -f='${Status}' quillmoor 2>/dev/null | grep -q 'ok installed' || fail "quillmoor is still installed"
while read -r path; do
  [ "$path" != /. ] && [ -e "$path" ] || continue
  # Only a directory that other packages own too may stay.
  if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  fail "$path is left after the purge$([ -d "$path" ] && echo ", holding: $(ls -A "$path")")"
done <"$work/listed"
note "apt-get install, run and purge: $(wc -l <"$work/listed") paths listed, none left behind"
