#!/bin/sh
# Writes the Debian changelog of the package, gzip-compressed, from the README's changelog: each
# "### VERSION (YYYY-MM-DD)" heading of the section "## Changelog" becomes an entry, each "- "
# item of it (with its continuation lines) a "  * " line wrapped at 80 columns.
#   make_changelog.sh README.md PACKAGE MAINTAINER OUT.gz
set -eu
readme=$1
package=$2
maintainer=$3
out=$4

text=$(awk -v package="$package" -v maintainer="$maintainer" '
  function flush_item() {
    if (item == "") return
    n = split(item, words, " ")
    line = "  *"
    for (i = 1; i <= n; ++i) {
      if (length(line) + 1 + length(words[i]) > 80 && line != "  *" && line != "   ") {
        print line
        line = "   "
      }
      line = line " " words[i]
    }
    print line
    item = ""
  }
  function flush_entry() {
    flush_item()
    if (version == "") return
    print ""
    cmd = "date -u -R -d " date
    cmd | getline stamp
    close(cmd)
    print " -- " maintainer "  " stamp
    version = ""
  }
  /^## / { inside = ($0 == "## Changelog"); if (!inside) flush_entry(); next }
  !inside { next }
  /^### / {
    flush_entry()
    if (match($0, /^### [0-9][0-9.]* \([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/) == 0) {
      print "make_changelog.sh: a heading is not \"### VERSION (YYYY-MM-DD)\": " $0 > "/dev/stderr"
      exit 1
    }
    version = $2
    date = substr($3, 2, 10)
    if (entries++) print ""
    print package " (" version ") unstable; urgency=medium"
    print ""
    next
  }
  /^- / { flush_item(); item = substr($0, 3); next }
  /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  /^$/ { flush_item(); next }
  END { flush_entry(); if (!entries) { print "make_changelog.sh: no changelog entries" > "/dev/stderr"; exit 1 } }
' "$readme")
printf '%s\n' "$text" | gzip -9n >"$out"
