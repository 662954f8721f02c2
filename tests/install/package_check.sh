#!/usr/bin/env bash
# Makes the .deb with cpack into a scratch folder and checks it as Debian's archive would:
# lintian with no error and no warning, the control fields, the documents a package carries,
# and hardening-check on the packaged programs.
# usage: package_check.sh BUILD_DIR VERSION
set -euo pipefail
build="$1" version="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/hyx-deb-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out") \
    >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack"
}
deb="$(ls "$scratch"/out/hygrana_"$version"_*.deb)"
echo "package: $deb"

# The control fields.
dpkg-deb -f "$deb" >"$scratch/control"
cat "$scratch/control"
grep -q "^Homepage: https\?://" "$scratch/control" || fail "no Homepage field"
grep -q "^Maintainer: .*<[^>]*@[^>]*>" "$scratch/control" || fail "no maintainer address"
grep -qi "^Maintainer: .*\.invalid>" "$scratch/control" && fail "the maintainer address is .invalid"
[ "$(sed -n '/^Description:/,$p' "$scratch/control" | grep -c '^ ')" -ge 4 ] ||
    fail "the description has no wrapped long text"

# The documents: the copyright file in the machine-readable format, the release notes with an
# entry for this version.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
doc="$root/usr/share/doc/hygrana"
head -1 "$doc/copyright" | grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not machine-readable"
zcat "$doc/changelog.gz" | sed -n 1p | grep -q "^hygrana ($version) " ||
    fail "the newest entry of changelog.gz is not $version"

# lintian: every error and warning fails; the informational tags are shown.
lintian --info --display-info --fail-on error,warning "$deb" >"$scratch/lintian.txt" 2>&1 ||
    lintianStatus=$?
cat "$scratch/lintian.txt"
if grep -q "^[EW]: " "$scratch/lintian.txt" || [ "${lintianStatus:-0}" -ne 0 ]; then
    fail "lintian reports errors or warnings"
fi

# The packaged programs are hardened. Control-flow protection is left out of the check: the
# programs are compiled with it, but it only shows when every linked object has it, and
# Debian 12's C start-up files (crt1.o, crti.o) are built without.
hardening-check --nocfprotection "$root"/usr/bin/* || fail "hardening-check"
echo "package $deb: lintian clean and hardened"
