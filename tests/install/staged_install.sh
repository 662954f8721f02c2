#!/usr/bin/env bash
# Installs the build into a staging prefix and runs the installed programs from there, with
# no hint to the source or build tree: hyxtool on an installed sample, the desktop program's
# screenshot run (it must find the installed help book), and the validators of the desktop
# entry, the AppStream metadata and the MIME types.
# usage: staged_install.sh BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail
build="$1" source="$2" app_id="$3"
stage="$(mktemp -d "${TMPDIR:-/tmp}/hyx-stage-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
prefix="$stage/usr"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$stage/install.log" || {
    cat "$stage/install.log" >&2
    fail "cmake --install"
}
# The install step ends with how to register the file types and where the udev rule goes.
grep -qF "update-mime-database $prefix/share/mime" "$stage/install.log" ||
    fail "the installation does not say how to register the file types"
grep -qF "/etc/udev/rules.d/" "$stage/install.log" ||
    fail "the installation does not say where the udev rule goes"
for f in bin/hygrana bin/hyxtool bin/hyx-sim \
    share/hygrana/resources/hyxdownloader.htb share/hygrana/samples/sample.hyx \
    share/doc/hygrana/README.md share/man/man1/hyxtool.1.gz share/man/man1/hyx-sim.1.gz \
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    share/mime/packages/hygrana.xml lib/udev/rules.d/60-hygrana-hyx.rules \
    share/icons/hicolor/48x48/apps/hygrana.png share/icons/hicolor/scalable/apps/hygrana.svg \
    share/icons/hicolor/48x48/mimetypes/application-x-hygrana-test.png; do
    [ -f "$prefix/$f" ] || fail "$f was not installed"
done

# The programs run with a clean environment: no resource folder given, a fresh home.
home="$stage/home"
mkdir -p "$home"
run() {
    env -u HYX_RESOURCE_DIR -u HYX_EXTRA_PORTS HOME="$home" XDG_DATA_HOME="$home/.local/share" \
        XDG_CONFIG_HOME="$home/.config" TMPDIR="$stage" "$@"
}
sample="$prefix/share/hygrana/samples/sample.hyx"
(cd "$stage" && run "$prefix/bin/hyxtool" info "$sample") >"$stage/info.txt" ||
    fail "installed hyxtool info"
grep -q "Sample DVS" "$stage/info.txt" || fail "hyxtool info printed: $(cat "$stage/info.txt")"
(cd "$stage" && run "$prefix/bin/hyx-sim" --help) | grep -q "pseudo-terminal" ||
    fail "installed hyx-sim --help"
man -l "$prefix/share/man/man1/hyxtool.1.gz" 2>&1 >/dev/null | grep . && fail "hyxtool.1 warnings"

# A temporary folder under the old fixed name left open to everyone does not stop the start:
# the program makes a fresh private folder of its own.
mkdir -p "$stage/hygrana-$(id -u)" && chmod 0777 "$stage/hygrana-$(id -u)"
shot="$stage/main-window.png"
(cd "$stage" && run xvfb-run -a -s "-screen 0 1280x1024x24" "$prefix/bin/hygrana" \
    --screenshot "$shot" "$sample") >"$stage/gui.txt" 2>&1 || {
    cat "$stage/gui.txt" >&2
    fail "installed hygrana --screenshot"
}
[ -s "$shot" ] || fail "no screenshot"
ls -d "$stage"/hygrana-?????? 2>/dev/null && fail "the temporary folder was left behind"
logs="$home/.local/share"
grep -rq "Help book" "$logs" || fail "the run log does not name the help book"
book="$(realpath "$prefix")/share/hygrana/resources/hyxdownloader.htb"
grep -rqF "Help book: $book" "$logs" ||
    fail "the help book was not taken from the staging prefix: $(grep -rh "elp book" "$logs")"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" >"$stage/desktop.txt" 2>&1 ||
    fail "desktop-file-validate: $(cat "$stage/desktop.txt")"
if [ -s "$stage/desktop.txt" ]; then fail "desktop-file-validate: $(cat "$stage/desktop.txt")"; fi
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
if command -v update-mime-database >/dev/null; then
    XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime" ||
        fail "update-mime-database"
    grep -q "application/x-hygrana-isotherm" "$prefix/share/mime/globs2" ||
        fail "the MIME types were not registered"
fi
echo "staged install in $prefix: programs, help book and desktop files OK"
