#!/usr/bin/env bash
# Installs the Debian packages the show needs to build and play ("play"), to build
# its web page ("web"), or to run every test ("test", the web page's included), only
# those missing; uses sudo when not root.
# "--list play", "--list web" and "--list test" print one list, a name a line, and
# install nothing ("test" without the web page's).
set -euo pipefail

play_packages=(build-essential cmake ninja-build pkg-config libsdl2-dev libx11-dev libpulse-dev libopenmpt-dev libpng-dev)
# Emscripten for the page (it brings Node.js, which also runs the page's tests), Binaryen
# and terser to make the page small.
web_packages=(emscripten binaryen node-acorn terser zip)
# Chromium for the browser test; exFAT through FUSE for the capture test on a file
# system without hard links; the ffmpeg command line for the capture benchmark.
test_packages=(chromium googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool strace imagemagick x11-utils libxext-dev xmp openmpt123 sox
               libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev zlib1g-dev
               dpkg-dev file lintian desktop-file-utils appstream man-db inotify-tools evilwm pulseaudio
               exfatprogs exfat-fuse fuse3 ffmpeg)

if [ "${1:-}" = "--list" ]; then
  case "${2:-}" in
    play) printf '%s\n' "${play_packages[@]}" ;;
    web) printf '%s\n' "${web_packages[@]}" ;;
    test) printf '%s\n' "${test_packages[@]}" ;;
    *) echo "usage: $0 [play|web|test] | --list play|web|test" >&2; exit 2 ;;
  esac
  exit 0
fi

packages=("${play_packages[@]}")
case "${1:-play}" in
  web) packages+=("${web_packages[@]}") ;;
  test) packages+=("${web_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
