#!/bin/sh
# Writes the handout the tests that only read it share: PROGRAM --handout
# FOLDER/parent/kit, with its outputs and status beside in FOLDER.
program=$1
folder=$2
rm -rf "$folder" && mkdir -p "$folder/parent" || exit 1
"$program" --handout "$folder/parent/kit" >"$folder/out" 2>"$folder/err"
status=$?
echo "$status" >"$folder/status"
exit "$status"
