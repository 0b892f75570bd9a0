#!/usr/bin/env bash
# The files installed beside the programs, checked in the source tree and as installed.
#   data_files_test.sh CASE SOURCE_DIR BUILD_DIR VERSION APP_ID QUENBRAX_CONVERT
# CASE:
#   man_pages      both manual pages lint clean (mandoc -T lint, every level); quenbrax-convert.1
#                  has an entry under OPTIONS for every option --help prints, and the program
#                  takes every option the page lists; both pages list the failure numbers of the
#                  README's table, and name the project's version.
#   man_text       both manual pages rendered as a reader sees them (mandoc -T utf8) keep the
#                  blanks between their words: known phrases, each spread over several roff
#                  macros, read with their blanks, and no word runs on for more than 40
#                  characters (words glued together by a font macro's arguments).
#   desktop_entry  the desktop entry and the metainfo validate (desktop-file-validate,
#                  appstreamcli validate --no-net); both carry the application id, the entry
#                  opens a workbook (%f) as an .xlsx handler, the metainfo's newest release and
#                  the README's newest changelog entry are the project's version.
#   install_tree   cmake --install into an empty folder lays out exactly the expected files,
#                  the icons at their sizes, and the manual pages and changelog as gzip files.
set -euo pipefail

case_name=$1
source_dir=$2
build_dir=$3
version=$4
app_id=$5
quenbrax_convert=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL ($case_name): $*" >&2
  failures=$((failures + 1))
}

data="$source_dir/data"
readme="$source_dir/README.md"

# The numbers of the README's failure table, one a line, sorted.
readme_failure_numbers() {
  awk '/^## Failures$/ { inside = 1; next } /^## / { inside = 0 }
       inside && /^\| [0-9]+ \|/ { print $2 }' "$readme" | sort -n
}

# The tags of the section $2 of the page $1: the words of the line after each .TP, with roff's
# escapes undone (the line .BR \-\-help ", " \-h gives --help and -h).
section_tags() {
  awk -v section="$2" '
    /^\.SH / { inside = (substr($0, 5) == section); next }
    inside && /^\.TP/ { tag = 1; next }
    inside && tag {
      tag = 0
      line = $0
      sub(/^\.[A-Z]+ /, "", line)
      gsub(/\\-/, "-", line)
      gsub(/"[^"]*"/, " ", line)
      n = split(line, words, " ")
      for (i = 1; i <= n; ++i) print words[i]
    }' "$1"
}

case "$case_name" in
  man_pages)
    for page in "$data/quenbrax.1" "$data/quenbrax-convert.1"; do
      lint=$(mandoc -T lint -W all "$page" 2>&1) || true
      [[ -z "$lint" ]] || fail "$(basename "$page") does not lint clean: $lint"
      grep -q "^\.TH [A-Z-]* 1 [0-9-]* \"Quenbrax $version\" " "$page" ||
        fail "$(basename "$page") does not name version $version in its .TH line"
      diff <(readme_failure_numbers) <(section_tags "$page" DIAGNOSTICS | sort -n) \
        >"$work/diff" || fail "$(basename "$page") lists other failure numbers than the README: $(cat "$work/diff")"
    done
    # The options --help prints: the words beginning with "-" in its usage lines.
    help=$("$quenbrax_convert" --help)
    printed=$(printf '%s\n' "$help" | awk '/^Usage:/ { inside = 1 } /^$/ { inside = 0 } inside' |
      tr ' []|' '\n\n\n\n' | grep '^-' | sort -u)
    [[ -n "$printed" ]] || fail "found no options in --help"
    listed=$(section_tags "$data/quenbrax-convert.1" OPTIONS | sort -u)
    for option in $printed; do
      grep -qxF -- "$option" <<<"$listed" || fail "quenbrax-convert.1 has no entry for $option"
    done
    for option in $listed; do
      [[ "$option" == -- ]] && continue
      # An option that needs more (a value, a workbook) may fail for that, but never as unknown.
      if ! "$quenbrax_convert" "$option" >/dev/null 2>"$work/option.err" &&
        grep -q "unknown option" "$work/option.err"; then
        fail "quenbrax-convert does not take the option $option that its page lists"
      fi
    done
    ;;
  man_text)
    # The page as text: overstrike (bold, underline) undone, every run of blanks and line breaks
    # one blank, so that a phrase is found wherever the renderer broke its lines.
    rendered() {
      mandoc -T utf8 "$data/$1" | perl -CSD -pe 's/.\x08//g' | tr -s ' \n' '  '
    }
    # Each line: the page, then a phrase it must hold as rendered.
    while IFS='|' read -r page phrase; do
      [[ -z "$page" ]] && continue
      rendered "$page" | grep -qF -- "$phrase" ||
        fail "$page does not read [$phrase] when rendered"
    done <<'PHRASES'
quenbrax-convert.1|whatever the locale (7.45, 1E-05); a text unchanged, a line break in it becoming one blank; a date in the user's short date form (LC_TIME); a truth value as TRUE or FALSE.
quenbrax-convert.1|at the end renamed to ID_identifier-row_row.phrq, where identifier is the text of column C of the row, or NoID when that cell is empty, each character that cannot stand in a file name
quenbrax-convert.1|formula (as HCO3) or unit (ug/l).
quenbrax-convert.1|So 12, " 1 2 ", 12abc, 1.2e1 and 11.5 all give row 12, and 12.5 gives 12 too.
quenbrax-convert.1|right after the database line (# Prazne vrstice / Empty rows left out: 25-30, # Vrstice z napako / Rows with an error value left out: 10 (#N/A in BO10)) and on standard error;
quenbrax-convert.1|Quenbrax: error N: description
quenbrax-convert.1|--below-limit choice What a value below the detection limit in an analyte column becomes
quenbrax-convert.1|an empty row, or none given, is failure 16, whose description says that no row was given
quenbrax.1|in the folder of the last workbook chosen, the current folder the first time; it shows workbooks (*.xlsx *.xlsm *.xls *.ods) or all files;
quenbrax.1|(see quenbrax-convert(1), --below-limit); the preview then shows beside each such value what is written in its place (<0.01 → 0.005)
quenbrax.1|“Odpri mapo / Open folder” opens the folder in the file manager, “Pretvori še / Convert another” starts a new run, and “Zapri / Close”, the default, ends the program.
quenbrax.1|with OK, which ends the program, and “Poskusi znova / Try again”, which starts a new run.
quenbrax.1|renamed to ID_identifier-row_row.phrq, the identifier being the text of column C
quenbrax.1|So 12, " 1 2 ", 12abc and 1.2e1 all give row 12.
quenbrax.1|LC_ALL, LC_TIME, LANG Choose the short date form in which date cells are written.
PHRASES
    for page in quenbrax.1 quenbrax-convert.1; do
      long=$(rendered "$page" | tr ' ' '\n' | awk 'length($0) > 40')
      [[ -z "$long" ]] || fail "$page runs words together when rendered: $long"
    done
    ;;
  desktop_entry)
    entry="$data/$app_id.desktop"
    metainfo="$data/$app_id.metainfo.xml"
    desktop-file-validate "$entry" || fail "the desktop entry does not validate"
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
      fail "the metainfo does not validate: $(cat "$work/appstream.txt")"
    grep -qx 'Exec=quenbrax %f' "$entry" || fail "the entry does not hand a workbook to quenbrax"
    grep -qx "Icon=$app_id" "$entry" || fail "the entry's icon is not $app_id"
    grep -q '^MimeType=.*application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;' \
      "$entry" || fail "the entry does not open .xlsx workbooks"
    grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
      fail "the metainfo does not launch $app_id.desktop"
    newest_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
    [[ "$newest_release" == "$version" ]] ||
      fail "the metainfo's newest release is $newest_release, not $version"
    newest_changelog=$(sed -n 's/^### \([0-9.]*\) (.*$/\1/p' "$readme" | head -n 1)
    [[ "$newest_changelog" == "$version" ]] ||
      fail "the README's newest changelog entry is $newest_changelog, not $version"
    ;;
  install_tree)
    prefix="$work/prefix"
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
    (cd "$prefix" && find . -type f | sed 's|^\./||' | sort) >"$work/installed"
    {
      echo bin/quenbrax
      echo bin/quenbrax-convert
      echo "share/applications/$app_id.desktop"
      echo share/doc/quenbrax/README.md
      echo share/doc/quenbrax/changelog.gz
      echo share/doc/quenbrax/copyright
      echo share/doc/quenbrax/docs/design.md
      echo share/doc/quenbrax/docs/performance.md
      echo share/doc/quenbrax/examples/vzorci.xlsx
      for size in 16 32 48 64 128 256; do
        echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
      done
      echo "share/icons/hicolor/scalable/apps/$app_id.svg"
      echo share/man/man1/quenbrax-convert.1.gz
      echo share/man/man1/quenbrax.1.gz
      echo "share/metainfo/$app_id.metainfo.xml"
    } | sort >"$work/expected"
    diff "$work/expected" "$work/installed" >"$work/diff" ||
      fail "the installed files differ from the expected ones: $(cat "$work/diff")"
    for size in 16 32 48 64 128 256; do
      icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
      [[ -f "$icon" ]] || continue
      file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
        fail "the $size-pixel icon is $(file -b "$icon")"
    done
    for page in quenbrax quenbrax-convert; do
      gz="$prefix/share/man/man1/$page.1.gz"
      [[ -f "$gz" ]] && cmp -s <(gzip -dc "$gz") "$data/$page.1" ||
        fail "$page.1.gz does not hold data/$page.1"
    done
    cmp -s "$prefix/share/doc/quenbrax/examples/vzorci.xlsx" "$source_dir/examples/vzorci.xlsx" ||
      fail "the example workbook is not examples/vzorci.xlsx"
    changelog="$prefix/share/doc/quenbrax/changelog.gz"
    gzip -dc "$changelog" | head -n 1 | grep -qx "quenbrax ($version) unstable; urgency=medium" ||
      fail "the changelog does not open with version $version"
    ;;
  *)
    fail "unknown case"
    ;;
esac
((failures == 0)) || exit 1
echo "PASS ($case_name)"
