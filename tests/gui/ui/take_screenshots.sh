#!/usr/bin/env bash
# Takes the pictures of the setup's windows in one locale under Wine and
# turns them into PNG files beside the BMPs.
# Usage: take_screenshots.sh <wine-run> <nxui_screenshots.exe> <out dir> <tag> <locale>
set -euo pipefail
wine_run=$1 exe=$2 out=$3 tag=$4 locale=$5
mkdir -p "$out"
out=$(cd "$out" && pwd)
LC_ALL=$locale LANG=$locale "$wine_run" "$exe" "Z:${out//\//\\}" "$tag"
for bmp in "$out"/*-"$tag".bmp; do
  convert "$bmp" "${bmp%.bmp}.png"
done
ls "$out"/*-"$tag".png
