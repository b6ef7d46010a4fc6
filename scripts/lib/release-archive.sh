# Sourced by scripts/package: turns a staged folder into archives whose bytes depend only on
# the files' contents, never on when, where or by whom they were made.
#   release_sums DIR                  writes DIR/SHA256SUMS for every other file below DIR
#   release_fix_metadata DIR EPOCH    modes 0755 for folders and files named executable by
#                                     RELEASE_EXECUTABLES (paths below DIR), 0644 for the
#                                     rest; every time set to EPOCH
#   release_zip PARENT NAME OUT       zips PARENT/NAME as NAME/... into OUT
#   release_tar_gz PARENT NAME OUT EPOCH   the same as a gzip-compressed tar
#   release_buildinfo                 the Debian packages of the tools that made the files
# Entries go in byte order of their paths, with no owners, no extra time fields and no
# directory entries in the zip.

RELEASE_EXECUTABLES=()

release_sorted_files() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

release_sums() {
    local dir=$1
    rm -f "$dir/SHA256SUMS"
    local list
    list=$(release_sorted_files "$dir")
    (cd "$dir" && printf '%s\n' "$list" | tr '\n' '\0' | xargs -0 sha256sum --) >"$dir/SHA256SUMS.tmp"
    mv "$dir/SHA256SUMS.tmp" "$dir/SHA256SUMS"
}

release_fix_metadata() {
    local dir=$1 epoch=$2 path
    find "$dir" -type d -exec chmod 0755 {} +
    find "$dir" -type f -exec chmod 0644 {} +
    for path in "${RELEASE_EXECUTABLES[@]}"; do
        if [ -f "$dir/$path" ]; then
            chmod 0755 "$dir/$path"
        fi
    done
    find "$dir" -exec touch -h -d "@$epoch" {} +
}

release_zip() {
    local parent=$1 name=$2 out=$3
    rm -f "$out"
    # -X leaves out the Unix extra fields (owner, access and change times); zip keeps its
    # times as local time, so the zone is fixed. -D: no directory entries.
    (cd "$parent" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 -@ "$out")
}

release_tar_gz() {
    local parent=$1 name=$2 out=$3 epoch=$4
    (cd "$parent" && LC_ALL=C tar --create --format=gnu --sort=name --mtime="@$epoch" \
        --owner=0 --group=0 --numeric-owner "$name") | gzip -n -9 >"$out"
}

# The package that installed a file: tried as named, then through its links, and without
# /usr for packages that list it under /bin or /lib.
release_package_of() {
    local real candidate
    real=$(readlink -f "$1")
    for candidate in "$1" "$real" "${real#/usr}"; do
        if dpkg-query -S "$candidate" >/dev/null 2>&1; then
            dpkg-query -S "$candidate" | head -n 1 | sed 's/: .*//; s/, /\n/g'
            return
        fi
    done
}

release_buildinfo() {
    local packages=() tool file
    for tool in cmake make gcc g++ ld i686-w64-mingw32-gcc-posix i686-w64-mingw32-g++-posix \
                i686-w64-mingw32-ld i686-w64-mingw32-windres zip tar gzip; do
        file=$(command -v "$tool") && packages+=("$(release_package_of "$(readlink -f "$file")")")
    done
    # The libraries linked in and the headers compiled against.
    for file in "$(i686-w64-mingw32-g++-posix -print-file-name=libstdc++.a)" \
                "$(i686-w64-mingw32-gcc-posix -print-file-name=libkernel32.a)" \
                "$(i686-w64-mingw32-gcc-posix -print-file-name=libwinpthread.a)" \
                /usr/i686-w64-mingw32/lib/nsis/libpluginapi-x86-unicode.a \
                "$(g++ -print-file-name=libstdc++.so)" "$(gcc -print-file-name=libc.so)"; do
        packages+=("$(release_package_of "$file")")
    done
    printf '%s\n' "${packages[@]}" | grep . | LC_ALL=C sort -u |
        xargs dpkg-query -W -f='${binary:Package} ${Version}\n'
}
