# Sourced by the scripts that run Windows programs: starts what Wine needs for one run and
# stops it again at exit.
#   wine_session_start BUILD_DIR   X display (Xvfb on a free number when DISPLAY is unset),
#                                  the build's Wine prefix, a persistent wineserver, booted
#                                  to the end and checked whole (repaired once if not)
#   wine_session_stop              stops the wineserver and the Xvfb we started
# The prefix lives in BUILD_DIR/wineprefix, never in the user's home.

ih_xvfb_pid=""
ih_wine_prefix=""

wine_session_start() {
    local build_dir=$1
    if [ -z "${DISPLAY:-}" ]; then
        local n=90
        while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do
            n=$((n + 1))
        done
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
        ih_xvfb_pid=$!
        export DISPLAY=":$n"
        local tries=0
        until [ -e "/tmp/.X11-unix/X$n" ]; do
            tries=$((tries + 1))
            if [ $tries -gt 100 ] || ! kill -0 "$ih_xvfb_pid" 2>/dev/null; then
                echo "wine-session: Xvfb did not start on :$n" >&2
                return 1
            fi
            sleep 0.1
        done
    fi

    ih_wine_prefix="$build_dir/wineprefix"
    export WINEPREFIX="$ih_wine_prefix" WINEARCH=win32 WINEDEBUG=-all
    # No Mono or Gecko prompts: nothing here needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$ih_wine_prefix"
    wine_server_boot
    wine_prefix_check || return 1
    wine_prefix_tune
}

# Wine's background services inherit the output of the process that starts the server;
# start and boot it here, detached, so ctest's pipes are never held open.
wine_server_boot() {
    setsid wineserver -p </dev/null >/dev/null 2>&1 &
    # --wait: where the calling shell has job control, setsid forks and would return at
    # once, and the boot would go on beside whatever runs next.
    setsid --wait wine wineboot -i </dev/null >/dev/null 2>&1 || true
}

# A key that only the registry pass of a prefix's first boot writes. wineboot writes the
# prefix's time stamp before that pass, so a boot cut short leaves a prefix that Wine
# believes current and never mends: no cryptographic provider, and with it no certificate
# can be hashed, added to a store or trusted (every https download fails with 12045).
ih_crypto_provider_key='HKLM\Software\Microsoft\Cryptography\Defaults\Provider\Microsoft Enhanced RSA and AES Cryptographic Provider'

wine_prefix_has_provider() {
    wine reg query "$ih_crypto_provider_key" </dev/null >/dev/null 2>&1
}

# The prefix is whole, or repaired once with wineboot -u, or the session fails naming it.
wine_prefix_check() {
    if wine_prefix_has_provider; then
        return 0
    fi
    echo "wine-session: the prefix $ih_wine_prefix is half made (no $ih_crypto_provider_key);" \
         "repairing it with wineboot -u" >&2
    setsid --wait wine wineboot -u </dev/null >/dev/null 2>&1 || true
    # Checked again as every later process finds it: written out by this server (which
    # saves the registry when it ends) and read back by a new one.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wine_server_boot
    if wine_prefix_has_provider; then
        echo "wine-session: the prefix $ih_wine_prefix is repaired (its cryptographic provider is registered)" >&2
        return 0
    fi
    echo "wine-session: FAILED: the prefix $ih_wine_prefix still has no $ih_crypto_provider_key" \
         "after wineboot -u; remove the prefix and run again" >&2
    return 1
}

# Settings of the prefix that the dialogs rely on: Wine's own "MS Sans Serif" (a bitmap
# font with the metrics of the original) and the glyphs of the caption buttons. Debian
# ships them in fonts-wine, but Wine does not load them from there; without them every face
# falls back to DejaVu Sans, which is wider, and the dialog's labels "Estimated time left:"
# and "Transfer rate:" are cut short.
wine_prefix_tune() {
    local fonts="$ih_wine_prefix/drive_c/windows/Fonts" font
    mkdir -p "$fonts"
    for font in sserife.fon marlett.ttf tahoma.ttf tahomabd.ttf; do
        if [ ! -e "/usr/share/wine/fonts/$font" ]; then
            echo "wine-session: /usr/share/wine/fonts/$font is missing (package fonts-wine)" >&2
            return 1
        fi
        cp -n "/usr/share/wine/fonts/$font" "$fonts/"
    done
    # Xvfb has no window manager; without this, Wine waits about 2 s for one whenever a
    # window is hidden (every dialog's end).
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
}

wine_session_stop() {
    if [ -n "$ih_wine_prefix" ]; then
        WINEPREFIX="$ih_wine_prefix" wineserver -k >/dev/null 2>&1 || true
        ih_wine_prefix=""
    fi
    if [ -n "$ih_xvfb_pid" ]; then
        kill "$ih_xvfb_pid" 2>/dev/null || true
        wait "$ih_xvfb_pid" 2>/dev/null || true
        ih_xvfb_pid=""
    fi
}
