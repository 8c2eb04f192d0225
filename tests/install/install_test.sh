#!/usr/bin/env bash
# Installs a release build as a user would and checks what arrives:
#  1. `cmake --install` into a staging prefix: exactly the expected files, the
#     desktop entry and metainfo valid, every manual page rendering without a
#     warning and naming every option its program accepts, the icons RGBA PNGs of
#     their sizes, and the installed programs running from an empty directory;
#  2. the Debian packages from CPack, "quillmoor" (the show, without the FFmpeg
#     libraries) and, when the recorder is built, "quillmoor-capture" (depending
#     on it): their fields, their files and their modes, stripped programs,
#     lintian without errors or warnings;
#  3. as root on Debian only: each package installed with apt-get, its programs
#     run, then purged, and nothing of it left behind.
#
#   tests/install/install_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: install_test.sh BUILD_DIR}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
app_id=io.github.quillmoor.quillmoor
icon_sizes=(16 32 48 64 128 256)
programs=(quillmoor-intro quillmoor-headless)
show_programs=("${programs[@]}")
packages=(quillmoor)
if [ -x "$build/quillmoor-capture" ]; then programs+=(quillmoor-capture); packages+=(quillmoor-capture); fi

work=$(mktemp -d /tmp/quillmoor-install-XXXXXX)
installed_package=no
cleanup() {
  if [ "$installed_package" = yes ]; then
    echo "install test: purging the packages after a failure"
    for package in quillmoor-capture quillmoor; do
      DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=900 "$package" >/dev/null 2>&1 || true
    done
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
  provided=$(grep -o '<binary>[^<]*</binary>' "$metainfo" | sed 's/<[^>]*>//g' | sort | xargs)
  [ "$provided" = "$(printf '%s\n' "${programs[@]}" | sort | xargs)" ] ||
    fail "the metainfo provides '$provided', the programs installed are '${programs[*]}'"
  ! grep -Eq '^[EW]:' <<<"$output" || fail "appstreamcli validate: $output"
  release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
  [ "$release" = "$version" ] || fail "the metainfo's newest release is $release, the project's version $version"
  # Viewers and distributors are warned of the flashes, and told of the gentle way.
  sed -n '/<description>/,/<\/description>/p' "$metainfo" | tr -s ' \n' ' ' |
    grep -q 'Photosensitivity warning: .*flash more than three times a second.*--gentle' ||
    fail "the metainfo's description carries no photosensitivity warning naming --gentle"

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
    grep -q "^\.SH PHOTOSENSITIVITY WARNING" "$work/page.roff" && grep -q -- "--gentle" "$work/page.roff" ||
      fail "$page has no photosensitivity warning naming --gentle"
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

# --- 2. the Debian packages -------------------------------------------------------
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$work/cpack.log")"
declare -A deb
for package in "${packages[@]}"; do
  debs=("$work"/package/"$package"_*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single ${package}_*.deb: ${debs[*]}"
  deb[$package]=${debs[0]}
done
made=$(cd "$work/package" && ls ./*.deb | wc -l)
[ "$made" = ${#packages[@]} ] || fail "cpack made $made packages, not ${#packages[@]}: $(ls "$work/package")"

field() { dpkg-deb -f "${deb[$1]}" "$2"; }
for package in "${packages[@]}"; do
  [ "$(field "$package" Package)" = "$package" ] || fail "package name $(field "$package" Package), not $package"
  [[ "$(field "$package" Version)" == "$version"-* ]] || fail "$package version $(field "$package" Version), the project's $version"
  [ "$(field "$package" Architecture)" = "$(dpkg --print-architecture)" ] || fail "$package architecture $(field "$package" Architecture)"
  [ "$(field "$package" Section)" = games ] || fail "$package section $(field "$package" Section)"
  [[ "$(field "$package" Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "$package maintainer '$(field "$package" Maintainer)'"
  [ "$(field "$package" Description | wc -l)" -ge 3 ] || fail "$package has no long description"
done
depends=$(field quillmoor Depends)
for library in libc6 libsdl2-2.0-0 libopenmpt0 libpng16-16; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
! grep -Eq 'libav|libsw' <<<"$depends" || fail "the show's package depends on the FFmpeg libraries: $depends"
if [ -n "${deb[quillmoor-capture]:-}" ]; then
  capture_depends=$(field quillmoor-capture Depends)
  grep -Fq "quillmoor (= $(field quillmoor Version))" <<<"$capture_depends" ||
    fail "quillmoor-capture does not depend on quillmoor $(field quillmoor Version): $capture_depends"
  for library in libavformat libavcodec libswresample; do
    grep -q "$library" <<<"$capture_depends" || fail "quillmoor-capture's Depends lacks $library: $capture_depends"
  done
fi

# The recorder's package: its program, its page, Debian's files in a folder of its own.
capture_files() {
  echo usr/games/quillmoor-capture
  echo usr/share/man/man6/quillmoor-capture.6.gz
  echo usr/share/doc/quillmoor-capture/copyright
  echo usr/share/doc/quillmoor-capture/changelog.Debian.gz
  echo usr/share/lintian/overrides/quillmoor-capture
}
(expected_files games; echo share/doc/quillmoor/copyright; echo share/doc/quillmoor/changelog.Debian.gz
 echo share/lintian/overrides/quillmoor) | sed 's|^|usr/|' >"$work/expected-all"
if [ -n "${deb[quillmoor-capture]:-}" ]; then capture_files >>"$work/expected-all"; fi
sort -u "$work/expected-all" >"$work/expected-deb"
capture_files | sort >"$work/expected-quillmoor-capture"
grep -vxFf "$work/expected-quillmoor-capture" "$work/expected-deb" >"$work/expected-quillmoor"
for package in "${packages[@]}"; do
  dpkg-deb -x "${deb[$package]}" "$work/extract-$package"
  dpkg-deb -x "${deb[$package]}" "$work/extract"
  check_tree "$work/extract-$package" "$work/expected-$package"
  # Owners and modes: root, directories and programs 0755, every other file 0644.
  dpkg-deb -c "${deb[$package]}" | awk '
    $2 != "root/root" { print "owner", $2, $6 }
    /^d/ && $1 != "drwxr-xr-x" { print "mode", $1, $6 }
    /^-/ && $6 ~ /^\.\/usr\/games\// && $1 != "-rwxr-xr-x" { print "mode", $1, $6 }
    /^-/ && $6 !~ /^\.\/usr\/games\// && $1 != "-rw-r--r--" { print "mode", $1, $6 }' >"$work/modes"
  [ ! -s "$work/modes" ] || fail "$package entries with the wrong owner or mode: $(cat "$work/modes")"
  changelog=$(zcat "$work/extract/usr/share/doc/$package/changelog.Debian.gz" | head -1)
  [[ "$changelog" == "quillmoor ($(field "$package" Version)) "* ]] || fail "$package's Debian changelog starts '$changelog'"
  head -1 "$work/extract/usr/share/doc/$package/copyright" |
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$package's copyright file is not in Debian's format"
done
check_tree "$work/extract" "$work/expected-deb"
for program in "${programs[@]}"; do
  ! readelf -S "$work/extract/usr/games/$program" | grep -Eq '\.symtab|\.debug_' ||
    fail "usr/games/$program is not stripped"
done
check_data "$work/extract/usr" games

for package in "${packages[@]}"; do
  note "package $(basename "${deb[$package]}"): $(stat -c %s "${deb[$package]}") bytes, Installed-Size $(field "$package" Installed-Size) KiB"
  note "Depends: $(field "$package" Depends)"
  note "lintian:"
  lintian_status=0
  lintian --fail-on error,warning -I --pedantic "${deb[$package]}" >"$work/lintian.log" 2>&1 || lintian_status=$?
  grep -v 'running with root privileges' "$work/lintian.log" || true
  [ "$lintian_status" = 0 ] || fail "lintian found errors or warnings in $package"
done

# --- 3. installed with apt-get and purged (root on Debian only) --------------------
if [ "$(id -u)" != 0 ] || [ ! -f /etc/debian_version ] || ! command -v apt-get >/dev/null; then
  note "skipped: installing the packages needs root on Debian"
  exit 0
fi
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    fail "$package is installed already; remove it (apt-get purge $package) and run again"
  fi
done
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=900 "$@" >"$work/apt.log" 2>&1; }
# Installs package $1 and checks that every file of its own is there.
install_package() {
  apt_get install --no-install-recommends "${deb[$1]}" || fail "apt-get install $1: $(cat "$work/apt.log")"
  dpkg -L "$1" | sort >"$work/listed-$1"
  for file in $(sed 's|^|/|' "$work/expected-$1"); do
    grep -qx "$file" "$work/listed-$1" && [ -f "$file" ] || fail "$file of $1 is not installed"
  done
}
# Purges package $1 and checks that nothing it listed is left.
purge_package() {
  apt_get purge "$1" || fail "apt-get purge $1: $(cat "$work/apt.log")"
  ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed' || fail "$1 is still installed"
  while read -r path; do
    [ "$path" != /. ] && [ -e "$path" ] || continue
    # Only a directory that other packages own too may stay.
    if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    fail "$path is left after purging $1$([ -d "$path" ] && echo ", holding: $(ls -A "$path")")"
  done <"$work/listed-$1"
}

installed_package=yes
install_package quillmoor
(programs=("${show_programs[@]}"); check_programs /usr/games) || exit 1
[ "$(man -w quillmoor-intro)" = /usr/share/man/man6/quillmoor-intro.6.gz ] ||
  fail "man does not find quillmoor-intro: $(man -w quillmoor-intro 2>&1)"
if [ -n "${deb[quillmoor-capture]:-}" ]; then
  install_package quillmoor-capture
  check_programs /usr/games
  [ "$(man -w quillmoor-capture)" = /usr/share/man/man6/quillmoor-capture.6.gz ] ||
    fail "man does not find quillmoor-capture: $(man -w quillmoor-capture 2>&1)"
  purge_package quillmoor-capture
  dpkg-query -W -f='${Status}' quillmoor 2>/dev/null | grep -q 'ok installed' ||
    fail "purging quillmoor-capture took quillmoor with it"
  (programs=("${show_programs[@]}"); check_programs /usr/games) || exit 1
  note "apt-get install, run and purge of quillmoor-capture: $(wc -l <"$work/listed-quillmoor-capture") paths listed, none left behind"
fi
purge_package quillmoor
installed_package=no
note "apt-get install, run and purge of quillmoor: $(wc -l <"$work/listed-quillmoor") paths listed, none left behind"
