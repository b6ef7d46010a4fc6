# Sourced by the scripts that run Windows programs: starts what Wine needs for one run and
# stops it again at exit.
#   wine_session_start BUILD_DIR   X display (Xvfb on a free number when DISPLAY is unset),
#                                  the build's Wine prefix, a persistent wineserver, booted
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
    # Wine's background services inherit the output of the process that starts the
    # server; start and boot it here, detached, so ctest's pipes are never held open.
    setsid wineserver -p </dev/null >/dev/null 2>&1 &
    setsid wine wineboot -i </dev/null >/dev/null 2>&1
    wine_prefix_tune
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
