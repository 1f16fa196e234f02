#!/usr/bin/env bash
# Gives a portable folder that holds no data yet the sample book (data/sample: a few categories
# and entries, GBK text with CR LF line ends, as the program writes them), so that the first start
# shows what the bar does. A folder holding either data file is left exactly as it is.
# Usage: scripts/sample-book.sh FOLDER
set -euo pipefail
folder=${1:?usage: scripts/sample-book.sh FOLDER}
sample="$(cd "$(dirname "$0")/.." && pwd)/data/sample"

# -e is false for a dangling link, -L catches that too: a link in its place is the user's.
for name in eadress.ead urlmail.ead; do
    if [[ -e $folder/$name || -L $folder/$name ]]; then
        exit 0
    fi
done
mkdir -p "$folder"
cp -n "$sample/eadress.ead" "$sample/urlmail.ead" "$folder/"
