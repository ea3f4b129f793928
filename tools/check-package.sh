#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it as a Debian user meets it: its files,
# Depends and configuration file, lintian's verdict, then installs it into this system with apt-get,
# starts the installed program as an ordinary user and sees it read the shared catalog through the
# link, then that user's own copy once they have one, checks the manual page and the command's
# options, and removes it again: a removal keeps the administrator's catalog, a purge leaves
# nothing behind.
#
#   tools/check-package.sh <build-dir>      (as root; the tolvane target built in <build-dir>)
#
# It changes the system: run it on a machine that is for testing, where Tolvane is not installed.
# The ordinary user is one it adds for the run and removes again (useradd, userdel). Needs cpack,
# dpkg-dev and file (to build the package), apt-get, man (man-db) and strace; lintian where it is
# installable.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd -P)
build_dir=$(cd "${1:?usage: $0 <build-dir>}" && pwd -P)

[ "$(id -u)" -eq 0 ] || { echo "check-package: run as root: it installs the package" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps file apt-get man strace useradd userdel; do
    command -v "$tool" >/dev/null || { echo "check-package: $tool is missing" >&2; exit 1; }
done
if dpkg-query -W -f='${db:Status-Status}' tolvane 2>/dev/null | grep -qv '^not-installed$'; then
    echo "check-package: tolvane is installed here already; this check would purge it" >&2
    exit 1
fi

version=$(sed -n 's/^project(Tolvane VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
deb="$build_dir/tolvane_${version}_$(dpkg --print-architecture).deb"
app_id=org.example.tolvane
catalog_link=/usr/lib/tolvane/datatype.dat
catalog=/etc/tolvane/datatype.dat

work=$(mktemp -d)
# The program runs as an ordinary user with a home of their own (the lock and their own catalog
# live there), made for this run outside $work.
user=tolvane-check-$$
home=$(mktemp -d /tmp/tolvane-home.XXXXXX)
useradd --no-create-home --home-dir "$home" --shell /usr/sbin/nologin --user-group "$user"
chown "$user:$user" "$home"
chmod 700 "$home"
program_pid=
installed=no
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
    fi
    wait 2>/dev/null || true
    # Whatever failed, the system is left without the package.
    if [ "$installed" = yes ]; then
        apt-get purge -y tolvane >/dev/null 2>&1 || true
    fi
    userdel "$user" >/dev/null 2>&1 || true
    rm -rf "$work" "$home"
}
trap cleanup EXIT

source "$source_dir/tools/checks.sh"

echo "== cpack -G DEB in $build_dir"
rm -f "$build_dir"/tolvane_*.deb
(cd "$build_dir" && cpack -G DEB)
[ -f "$deb" ] || { echo "check-package: no $deb" >&2; exit 1; }
pass "built ${deb##*/}"

echo "== the package's files"
dpkg-deb -c "$deb" | tee "$work/contents"
# Every entry but the folders, as "path" or "path -> target".
awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +\./, ""); print }' "$work/contents" |
    sort >"$work/files"
sort >"$work/expected" <<EOF
/etc/tolvane/datatype.dat
/usr/bin/tolvane -> ../lib/tolvane/tolvane
/usr/lib/tolvane/datatype.dat -> /etc/tolvane/datatype.dat
/usr/lib/tolvane/tolvane
/usr/share/applications/$app_id.desktop
/usr/share/doc/tolvane/changelog.gz
/usr/share/doc/tolvane/copyright
/usr/share/icons/hicolor/scalable/apps/$app_id.svg
/usr/share/man/man1/tolvane.1.gz
/usr/share/metainfo/$app_id.metainfo.xml
EOF
if diff -u "$work/expected" "$work/files"; then pass "exactly the expected files"; else fail "the files differ"; fi
dpkg-deb -x "$deb" "$work/unpacked"
cmp -s "$work/unpacked$catalog" "$source_dir/data/datatype.dat" &&
    pass "$catalog is the starter catalog" || fail "$catalog is not the starter catalog"
file -b "$work/unpacked/usr/lib/tolvane/tolvane" | grep -q ', stripped' &&
    pass "the program is stripped" || fail "the program is not stripped"

echo "== control"
dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-ipafont-gothic qt6-translations-l10n libqt6svg6 libqt6widgets6 libqt6core6 libc6; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" && pass "Depends: $needed" || fail "Depends lacks $needed"
done
recommends=$(dpkg-deb -f "$deb" Recommends)
grep -Eq "(^|, )qt6-wayland( |,|$)" <<<"$recommends" && pass "Recommends: qt6-wayland" ||
    fail "Recommends lacks qt6-wayland: $recommends"
conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)
[ "$conffiles" = "$catalog" ] && pass "conffiles: $catalog" || fail "conffiles: $conffiles"

echo "== lintian"
if command -v lintian >/dev/null; then
    # Errors fail the check; warnings and notes are shown for the record.
    if lintian --fail-on error --display-info "$deb" | tee "$work/lintian"; then pass "lintian: no errors"; else fail "lintian"; fi
    # Built with the flags dpkg-buildflags gives, every hardening feature included. Fortified calls
    # appear only where the compiler cannot prove a buffer large enough; a program whose every such
    # call is proven still gets lintian's note hardening-no-fortify-functions, so that one is shown,
    # not failed.
    for tag in hardening-no-bindnow hardening-no-relro; do
        grep -q "$tag" "$work/lintian" && fail "lintian: $tag" || pass "lintian: no $tag"
    done
else
    echo "lintian is not installed here: skipped"
fi

echo "== apt-get install"
installed=yes
(cd "$build_dir" && apt-get install -y "./${deb##*/}")
[ "$(dpkg-query -W -f='${db:Status-Status}' tolvane)" = installed ] && pass "installed" || fail "not installed"
[ "$(readlink /usr/bin/tolvane)" = ../lib/tolvane/tolvane ] && [ -x /usr/lib/tolvane/tolvane ] &&
    pass "/usr/bin/tolvane leads to the program" || fail "/usr/bin/tolvane"
[ "$(readlink "$catalog_link")" = "$catalog" ] && [ -f "$catalog" ] &&
    pass "$catalog_link leads to $catalog" || fail "$catalog_link"
dpkg-query -W -f='${Conffiles}\n' tolvane | grep -q "^ $catalog " &&
    pass "dpkg keeps $catalog as a configuration file" || fail "$catalog is no configuration file"

echo "== manual page"
found=$(man -w tolvane 2>&1) || true
if [ "$found" = /usr/share/man/man1/tolvane.1.gz ]; then
    pass "man -w tolvane: $found"
else
    fail "man -w tolvane: $found$(grep -hs 'path-exclude.*/man' /etc/dpkg/dpkg.cfg.d/* | sed 's/^/ (dpkg excludes: /; s/$/)/')"
fi

echo "== the installed program reads the shared catalog through the link"
# As an ordinary user, offscreen; -y names the file behind each descriptor, so the open shows
# where the link led, however the program names the file.
trace="$work/trace"
opened_through_link() { grep -E "= [0-9]+<$catalog>\$" "$1" | head -n 1 | sed 's/^[0-9]* *//'; }
QT_QPA_PLATFORM=offscreen strace -f -qq -y -e trace=open,openat -u "$user" -o "$trace" /usr/bin/tolvane \
    >"$work/stdout" 2>"$work/stderr" &
check_traced_start "$trace" $! "$work/stderr" "$catalog" opened_through_link
if [ -s "$work/stderr" ]; then
    echo "-- program's standard error:"
    cat "$work/stderr"
fi
[ ! -e "$home/.config/tolvane/datatype.dat" ] && pass "a start alone makes no copy of the catalog" ||
    fail "a start made $home/.config/tolvane/datatype.dat"

echo "== a user's own catalog is read in place of the shared one"
own="$home/.config/tolvane/datatype.dat"
install -d -m 700 -o "$user" -g "$user" "$home/.config" "$home/.config/tolvane"
printf '[Parameter]\r\nParameter=vMine\r\n[0]\r\nType=Worksheet\r\nPrefix=wks\r\nIsObject=1\r\n' >"$own"
chown "$user:$user" "$own"
chmod 600 "$own"
opened_own() { grep -E "= [0-9]+<$own>\$" "$1" | head -n 1 | sed 's/^[0-9]* *//'; }
QT_QPA_PLATFORM=offscreen strace -f -qq -y -e trace=open,openat -u "$user" -o "$trace.own" /usr/bin/tolvane \
    >"$work/stdout" 2>"$work/stderr" &
check_traced_start "$trace.own" $! "$work/stderr" "$own" opened_own
grep -qE "= [0-9]+<$catalog>\$" "$trace.own" && fail "the shared catalog was read as well" ||
    pass "the shared catalog was not read"

echo "== the command's options"
[ "$(/usr/bin/tolvane --version)" = "tolvane $version" ] && pass "tolvane --version" || fail "tolvane --version"
help=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/tolvane --help) && grep -q 'man tolvane' <<<"$help" &&
    grep -qF "$catalog_link" <<<"$help" && pass "tolvane --help without a display" || fail "tolvane --help: $help"
# Where the administrator edits the shared catalog, for the administrator who asks.
grep -qF "$catalog_link is a link to $catalog" <<<"$help" && pass "tolvane --help names $catalog behind the link" ||
    fail "tolvane --help does not name $catalog: $help"
status=0
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/tolvane 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] && [ "$(wc -l <<<"$said")" -eq 1 ] && pass "without a display: exit 1, one line: $said" ||
    fail "without a display: exit $status: $said"

echo "== a Wayland session"
# apt-get install took the recommended qt6-wayland. No compositor runs here: WAYLAND_DISPLAY names
# none, so beside an X display the program falls back to X, and alone it says in one line that it
# cannot open the window (no more that the plugin is missing). Both with a runtime directory of the
# user's, as a session gives one.
runtime="$home/run"
install -d -m 700 -o "$user" -g "$user" "$runtime"
if command -v Xvfb >/dev/null; then
    # -displayfd: the server takes a free display and writes its number once it is ready.
    Xvfb -displayfd 3 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=:$(head -n 1 "$work/display")
    as_user() { setpriv --reuid="$user" --regid="$user" --init-groups env -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        HOME="$home" XDG_RUNTIME_DIR="$runtime" "$@"; }
    as_user env WAYLAND_DISPLAY=tolvane-check-none DISPLAY="$display" /usr/bin/tolvane >"$work/wl-stdout" 2>"$work/wl-stderr" &
    wayland_pid=$!
    sleep 4
    if kill -0 "$wayland_pid" 2>/dev/null && ! grep -q 'Could not find the Qt platform plugin' "$work/wl-stderr"; then
        pass "WAYLAND_DISPLAY and DISPLAY: the window opens"
    else
        fail "WAYLAND_DISPLAY and DISPLAY: $(cat "$work/wl-stderr")"
    fi
    kill "$wayland_pid" 2>/dev/null || true
    wait "$wayland_pid" 2>/dev/null || true
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
else
    echo "Xvfb is not installed here: the case with both displays skipped"
fi
status=0
said=$(setpriv --reuid="$user" --regid="$user" --init-groups env -u DISPLAY -u QT_QPA_PLATFORM HOME="$home" \
    XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tolvane-check-none /usr/bin/tolvane 2>&1 >/dev/null) || status=$?
if [ "$status" -eq 1 ] && [ "$(wc -l <<<"$said")" -eq 1 ] && ! grep -q 'Could not find the Qt platform plugin' <<<"$said"; then
    pass "WAYLAND_DISPLAY alone, no compositor: exit 1, one line: $said"
else
    fail "WAYLAND_DISPLAY alone: exit $status: $said"
fi

echo "== the administrator's catalog survives a reinstall and a removal"
printf '[9]\r\nType=Kept\r\n' >>"$catalog"
cp "$catalog" "$work/changed"
dpkg -i "$deb" >/dev/null </dev/null
cmp -s "$catalog" "$work/changed" && pass "kept by a reinstall" || fail "a reinstall replaced $catalog"
apt-get remove -y tolvane
cmp -s "$catalog" "$work/changed" && pass "kept by apt-get remove" || fail "apt-get remove lost $catalog"
[ ! -e /usr/lib/tolvane ] && pass "the program is gone" || fail "/usr/lib/tolvane is left after removal"

echo "== apt-get purge"
apt-get purge -y tolvane
installed=no
dpkg-query -W -f='${db:Status-Status}' tolvane 2>/dev/null | grep -qv '^not-installed$' &&
    fail "dpkg still knows tolvane: $(dpkg-query -W -f='${db:Status-Abbrev}' tolvane)" || pass "dpkg knows tolvane no more"
left=
while read -r path; do
    [ -e "$path" ] || [ -L "$path" ] && left+=" $path"
done < <(sed 's/ -> .*//' "$work/files"; printf '%s\n' /etc/tolvane /usr/lib/tolvane /usr/share/doc/tolvane)
[ -z "$left" ] && pass "nothing of it is left" || fail "left behind:$left"

finish_checks check-package
echo "check-package: all checks passed"
