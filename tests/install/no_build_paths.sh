#!/usr/bin/env bash
# No path of the machine the programs were built on is inside them: neither the programs of
# the build tree nor what an installation puts under its prefix (debug information included)
# name the source or the build folder. The build tree finds the source tree's resources
# through a link the build makes, not through a compiled-in path.
# usage: no_build_paths.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(realpath "$1")" source="$(realpath "$2")"
stage="$(mktemp -d "${TMPDIR:-/tmp}/hyx-paths-XXXXXX")"
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >"$stage/install.log" || {
    cat "$stage/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
}
programs=()
for p in hygrana hyxtool hyx-sim; do
    [ -x "$build/$p" ] && programs+=("$build/$p")
done
found=0
for f in "${programs[@]}" $(find "$stage/usr" -type f); do
    for path in "$source" "$build"; do
        if grep -qF "$path" "$f"; then
            echo "FAIL: ${f#"$stage"/} contains $path:" >&2
            strings "$f" | grep -F "$path" | sort -u | head -5 >&2
            found=1
        fi
    done
done
[ "$found" -eq 0 ] || exit 1
echo "no build path in ${#programs[@]} programs and the installed files"
