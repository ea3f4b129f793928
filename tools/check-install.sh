#!/usr/bin/env bash
# Installs a built tree into a fresh temporary prefix and checks what a desktop user gets: the
# program folder with the program and its starter catalog side by side, the command link, a valid
# desktop entry, icon and AppStream metainfo, and that the installed program starts and reads the
# catalog beside itself; the manual page; and that nothing was written outside the prefix.
#
#   tools/check-install.sh <build-dir>
#
# Needs desktop-file-validate (desktop-file-utils), appstreamcli (appstream), man (man-db) and
# strace.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
build_dir=${1:?usage: $0 <build-dir>}
app_id=org.example.tolvane

for tool in desktop-file-validate appstreamcli man strace cmake; do
    command -v "$tool" >/dev/null || { echo "check-install: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A prefix with a blank in it, as a home directory may have.
prefix="$(cd "$work" && pwd -P)/install root"
source "$source_dir/tools/checks.sh"

echo "== cmake --install into $prefix"
cmake --install "$build_dir" --prefix "$prefix"

program_dir="$prefix/lib/tolvane"
program="$program_dir/tolvane"
catalog="$program_dir/datatype.dat"
link="$prefix/bin/tolvane"
desktop="$prefix/share/applications/$app_id.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/$app_id.svg"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
manpage="$prefix/share/man/man1/tolvane.1.gz"

echo "== installed tree"
[ -f "$program" ] && [ -x "$program" ] && pass "program in its folder" || fail "no executable $program"
if cmp -s "$catalog" "$source_dir/data/datatype.dat"; then
    pass "starter catalog beside the program"
else
    fail "$catalog missing or not the starter catalog"
fi
# Only the Debian package makes it a link into /etc.
[ ! -L "$catalog" ] && pass "the catalog is a file of the program folder" || fail "$catalog is a link"
extra=$(find "$program_dir" -mindepth 1 ! -name tolvane ! -name datatype.dat)
[ -z "$extra" ] && pass "program folder holds only the program and its catalog" || fail "unexpected: $extra"
if [ -L "$link" ] && [ "$(readlink -f "$link")" = "$(readlink -f "$program")" ]; then
    pass "bin/tolvane leads to the program"
else
    fail "$link is not a link to $program"
fi
for file in "$desktop" "$icon" "$metainfo"; do
    [ -f "$file" ] && pass "${file#"$prefix"/}" || fail "missing $file"
done
grep -q '<svg' "$icon" && pass "icon is SVG" || fail "$icon is not SVG"
outside=$(grep -Fv "$prefix/" "$build_dir/install_manifest.txt" || true)
[ -z "$outside" ] && pass "nothing installed outside the prefix" || fail "installed outside the prefix: $outside"

echo "== desktop entry"
if desktop-file-validate "$desktop"; then pass "desktop-file-validate"; else fail "desktop-file-validate"; fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "\"$link\"" ] && pass "Exec runs the installed link" || fail "Exec=$exec_line"
[ "$(sed -n 's/^TryExec=//p' "$desktop")" = "$link" ] && pass "TryExec" || fail "TryExec does not name $link"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id" ] && pass "Icon names the installed icon" || fail "Icon"

echo "== AppStream metainfo"
if appstreamcli validate --no-net "$metainfo"; then pass "appstreamcli validate"; else fail "appstreamcli validate"; fi
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" &&
    pass "launchable is the desktop entry" || fail "launchable"
version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$metainfo" && pass "release $version" || fail "no release $version"

echo "== manual page"
[ -f "$manpage" ] && pass "${manpage#"$prefix"/}" || fail "missing $manpage"
man_warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$manpage" 2>&1 >/dev/null)
[ -z "$man_warnings" ] && pass "man -l renders it without warnings" || fail "man -l: $man_warnings"
found=$(MANPATH="$prefix/share/man" man -w tolvane 2>&1)
[ "$found" = "$manpage" ] && pass "man -w finds it in the prefix" || fail "man -w tolvane: $found"

echo "== the installed program starts and reads the catalog beside itself"
# Offscreen, started through the link as the desktop entry starts it. Its lock is its own: an
# instance running from another folder does not make this one end at once.
mkdir -m 700 "$work/runtime"
trace="$work/trace"
opened_beside_program() {
    grep -E '^[0-9]+ +open(at)?\(' "$1" | grep -F "\"$catalog\"" | grep -E '= [0-9]+$' | head -n 1 | sed 's/^[0-9]* *//'
}
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" \
    strace -f -qq -e trace=%file -o "$trace" "$link" >"$work/stdout" 2>"$work/stderr" &
check_traced_start "$trace" $! "$work/stderr" "$catalog" opened_beside_program
if grep -F "datatype.dat" "$trace" | grep -Fv "\"$catalog\"" | grep -q .; then
    fail "the program looked for a catalog elsewhere: $(grep -F datatype.dat "$trace" | grep -Fv "\"$catalog\"")"
fi
if [ -s "$work/stderr" ]; then
    echo "-- program's standard error:"
    cat "$work/stderr"
fi

finish_checks check-install
echo "check-install: all checks passed"
