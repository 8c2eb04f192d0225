#!/usr/bin/env bash
# Shows that the show configures and builds with nothing but the play packages,
# on a machine that has the test packages too: in a private mount namespace every
# file of the packages only the tests need is taken away (an overlay holding a
# whiteout for each, so that to CMake, pkg-config and the compiler the file does
# not exist), and the program is then configured and built in fresh build
# directories, once with the Unix Makefiles generator (everything the play
# packages allow) and once with the release preset's Ninja (what scripts/play.sh
# builds). Run as root, after scripts/install-packages.sh test.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
jobs=${JOBS:-$(nproc)}

say() { echo "check-play-path: $*"; }
fail() { echo "check-play-path: $*" >&2; exit 1; }

# ---- inside the namespace ------------------------------------------------------
if [ "${1:-}" = "--inside" ]; then
    work=$2
    # One overlay per top-level directory that holds a hidden file.
    mount -t tmpfs quillmoor-hide "$work/overlay"
    while read -r top; do
        upper="$work/overlay/$top.upper"
        mkdir -p "$upper" "$work/overlay/$top.work"
        while read -r path; do
            mkdir -p "$upper$(dirname "${path#/"$top"}")"
            mknod "$upper${path#/"$top"}" c 0 0
        done < <(grep "^/$top/" "$work/hidden")
        mount -t overlay overlay -o "lowerdir=/$top,upperdir=$upper,workdir=$work/overlay/$top.work" "/$top"
    done < <(cut -d/ -f2 "$work/hidden" | sort -u)
    while read -r path; do
        if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is still visible"; fi
    done < "$work/hidden"
    if pkg-config --exists gtest; then fail "pkg-config still finds gtest"; fi
    say "$(wc -l < "$work/hidden") files of $(wc -w < "$work/packages") packages hidden: $(tr '\n' ' ' < "$work/packages")"

    cd "$work"
    cmake -S "$source_dir" -B "$work/make" -G "Unix Makefiles" > "$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; fail "configuring with Unix Makefiles failed"; }
    grep -F -- "-- Not built:" "$work/configure.log" || fail "configure did not say what it leaves out"
    cmake --build "$work/make" -j "$jobs" > "$work/build.log" 2>&1 ||
        { tail -n 40 "$work/build.log"; fail "building with Unix Makefiles failed"; }
    for program in quillmoor-intro quillmoor-headless asset-convert; do
        [ -x "$work/make/$program" ] || fail "$program was not built"
    done
    "$work/make/quillmoor-headless" --png-dir "$work/pictures" --refresh 140 > /dev/null 2>&1 ||
        fail "quillmoor-headless did not run"
    [ -s "$work/pictures/refresh-000140.png" ] || fail "quillmoor-headless wrote no picture"
    say "Unix Makefiles: configured, built and ran"

    (cd "$source_dir" && cmake --preset release -B "$work/ninja" > "$work/preset.log" 2>&1) ||
        { cat "$work/preset.log"; fail "configuring the release preset failed"; }
    cmake --build "$work/ninja" -j "$jobs" --target quillmoor-intro > "$work/ninja.log" 2>&1 ||
        { tail -n 40 "$work/ninja.log"; fail "building quillmoor-intro with Ninja failed"; }
    say "release preset (Ninja): quillmoor-intro built"

    # Asked for, the tests make their missing packages an error.
    if cmake -S "$source_dir" -B "$work/asked" -DQUILLMOOR_TESTS=ON > "$work/asked.log" 2>&1; then
        fail "-DQUILLMOOR_TESTS=ON configured without the test packages"
    fi
    grep -q "Could NOT find GTest" "$work/asked.log" || { cat "$work/asked.log"; fail "no clear reason given"; }
    say "-DQUILLMOOR_TESTS=ON: refused, naming GTest"
    exit 0
fi

# ---- outside: what to hide, then the namespace ---------------------------------
[ "$(id -u)" -eq 0 ] || fail "needs root (it mounts in a private namespace)"
command -v unshare > /dev/null || fail "unshare (util-linux) is missing"

# Installed packages a list needs, with everything they depend on (every
# installed alternative, and the installed providers of a virtual package).
closure() {
    dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Pre-Depends}, ${Depends}\t${Provides}\n' |
        awk -F'\t' -v roots="$*" '
            function bare(name) { gsub(/\([^)]*\)|:[a-z0-9]+|[ ]/, "", name); return name }
            $1 == "installed" {
                installed[$2] = 1
                deps[$2] = $3
                n = split($4, provided, ",")
                for (i = 1; i <= n; i++) if ((name = bare(provided[i])) != "") providers[name] = providers[name] " " $2
            }
            END {
                n = split(roots, queue, " ")
                for (i = 1; i <= n; i++) seen[queue[i]] = 1
                for (head = 1; head <= n; head++) {
                    package = queue[head]
                    if (!(package in installed)) continue
                    print package
                    m = split(deps[package], clauses, /[,|]/)
                    for (j = 1; j <= m; j++) {
                        name = bare(clauses[j])
                        k = split(((name in installed) ? name : "") " " providers[name], found, " ")
                        for (l = 1; l <= k; l++)
                            if (found[l] != "" && !(found[l] in seen)) { seen[found[l]] = 1; queue[++n] = found[l] }
                    }
                }
            }' | sort -u
}
# Each package's files and links (not directories), with merged /usr's aliases
# (/bin, /lib, ...) resolved, so that a path names one entry however it is listed.
aliases=()
for top in bin sbin lib lib32 lib64 libx32; do
    if [ -L "/$top" ]; then aliases+=(-e "s|^/$top/|$(readlink -f "/$top")/|"); fi
done
files_of() {
    { dpkg -L "$@" 2> /dev/null || true; } | sed "${aliases[@]}" -e 's|/$||' | while read -r path; do
        if [ -L "$path" ] || { [ -e "$path" ] && [ ! -d "$path" ]; }; then echo "$path"; fi
    done | sort -u
}

work=$(mktemp -d /tmp/quillmoor-play-path-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/overlay"

mapfile -t play < <(scripts/install-packages.sh --list play)
mapfile -t tests < <(scripts/install-packages.sh --list test)
for p in "${play[@]}" "${tests[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" ||
        fail "$p is not installed; run scripts/install-packages.sh test first"
done
# What a fresh machine has (the required and important packages) and what playing
# needs stays; what only the tests bring in goes.
mapfile -t base < <(dpkg-query -W -f='${db:Status-Status} ${Package} ${Priority} ${Essential}\n' |
    awk '$1 == "installed" && ($3 == "required" || $3 == "important" || $4 == "yes") { print $2 }')
closure "${play[@]}" "${base[@]}" > "$work/kept"
closure "${tests[@]}" | comm -23 - "$work/kept" > "$work/packages"
[ -s "$work/packages" ] || fail "no package is needed by the tests alone"
mapfile -t kept < "$work/kept"
mapfile -t hidden_packages < "$work/packages"
files_of "${kept[@]}" > "$work/kept-files"
files_of "${hidden_packages[@]}" | comm -23 - "$work/kept-files" > "$work/hidden"
grep -q '/gtest/gtest.h$' "$work/hidden" || fail "GoogleTest's headers are not among the hidden files"

# A private mount namespace needs / to be a mount point; inside a plain chroot it
# is not, and nothing can be hidden there without touching the outer system.
if ! mountpoint -q /; then
    say "skipped: / is not a mount point (a chroot?), so the test packages cannot be hidden here"
    exit 0
fi
unshare --mount --propagation private "$source_dir/scripts/check-play-path.sh" --inside "$work"
