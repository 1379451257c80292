#!/usr/bin/env bash
# Installs the Debian packages the project needs, listed one per line in
# scripts/packages/<list>.txt. Does nothing when every package is already
# there, so the make targets can call it every time.
#   install-deps.sh run     build.txt + qt.txt: building and running the program
#   install-deps.sh test    the above + test.txt: tests, benchmarks, checks
#   install-deps.sh data    data.txt: regenerating the data tables
#   install-deps.sh deb     build.txt + qt.txt + deb.txt: building the Debian package
#   install-deps.sh         every list
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

lists=()
for purpose in "${@:-all}"; do
  case $purpose in
    run) lists+=(build qt) ;;
    test) lists+=(build qt test) ;;
    data) lists+=(data) ;;
    deb) lists+=(build qt deb) ;;
    all) for f in "$here"/packages/*.txt; do lists+=("$(basename "$f" .txt)"); done ;;
    *) echo "install-deps.sh: unknown list '$purpose' (run, test, data, deb or none for all)" >&2; exit 2 ;;
  esac
done
files=()
for l in "${lists[@]}"; do files+=("$here/packages/$l.txt"); done

wanted=$(cat "${files[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
missing=()
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# NodeSource's nodejs carries npm and conflicts with Debian's npm package.
if printf '%s\n' $wanted | grep -qx nodejs && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# A stale package index makes installs fail on a fresh machine; refresh once.
$sudo apt-get update -qq || true
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
