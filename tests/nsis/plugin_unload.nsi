; 200 plugin commands in one installer, each freeing the plugin after it as NSIS does: 20
; rounds of 4 downloads, 3 unpacks, a 404, a redirect loop, and a stalled server whose
; download the test cancels (interactive runs only). After each command the installer
; checks the result and the stack depth, and whether the plugin is still loaded; the test
; measures its threads and handles before the first command, after the first round, after
; ten rounds, right after the last command and, some seconds later, at the end. tests/nsis/run_plugin_test.sh builds it; nsis_plugin_tests runs it and reads
; unload.log.

Unicode true
Name "installhelper plugin unload run"
OutFile "${OUTFILE}"
InstallDir "$TEMP\installhelper plugin unload run"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}/x86-ansi"

!include "LogicLib.nsh"

Page instfiles

Var log
Var calls
Var loadedAfter
Var firstLoaded

!define SENTINEL "installhelper sentinel"
!define NOT_FOUND "The server answered 404 Not Found"
!define TOO_MANY_REDIRECTS "The server redirected the download too often, or to an address that cannot be downloaded, Error:12156"

; Has the test measure this process's threads and handles from outside: announces
; "row: measure LABEL" and waits until the test says it has measured.
!macro Measure label
    DetailPrint "row: measure ${label}"
    ${DoUntil} ${FileExists} "$INSTDIR\measured.txt"
        Sleep 20
    ${Loop}
    Delete "$INSTDIR\measured.txt"
    DetailPrint "row: measured"
!macroend

; After one command: its result against the one expected, the sentinel, and the module.
!macro Expect expected
    Pop $0
    Pop $1
    IntOp $calls $calls + 1
    ${If} $1 != "${SENTINEL}"
        FileWrite $log "call $calls: the stack is not as deep as before ($1)$\r$\n"
    ${EndIf}
    ${If} $0 != "${expected}"
        FileWrite $log "call $calls: $0$\r$\n"
    ${EndIf}
    System::Call 'kernel32::GetModuleHandleW(w "installhelper_nsis.dll") p .r2'
    ${If} $2 != 0
        IntOp $loadedAfter $loadedAfter + 1
        ${If} $firstLoaded == ""
            StrCpy $firstLoaded $calls
        ${EndIf}
    ${EndIf}
!macroend

!macro Download url file expected
    Push "${SENTINEL}"
    installhelper_nsis::Download "${url}" "${file}" /END
    !insertmacro Expect "${expected}"
!macroend

!macro Unpack prefix
    Push "${SENTINEL}"
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "${prefix}" /END
    !insertmacro Expect "OK"
!macroend

Function Round
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file1.txt" "OK"
    !insertmacro Unpack "$INSTDIR\a\"
    !insertmacro Download "${BASE}/missing.txt" "$INSTDIR\missing.txt" "${NOT_FOUND}"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file2.txt" "OK"
    !insertmacro Unpack "$INSTDIR\b\"
    !insertmacro Download "${BASE}/loop" "$INSTDIR\loop.txt" "${TOO_MANY_REDIRECTS}"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file3.txt" "OK"
    !insertmacro Unpack "$INSTDIR\c\"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file4.txt" "OK"
    DetailPrint "row: cancel"
    !insertmacro Download "${BASE}/stall" "$INSTDIR\stall.txt" "Cancelled"
    DetailPrint "row: next round"
FunctionEnd

Section "Unload run"
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\a"
    CreateDirectory "$INSTDIR\b"
    CreateDirectory "$INSTDIR\c"
    FileOpen $log "$INSTDIR\unload.log" w
    StrCpy $calls 0
    StrCpy $loadedAfter 0
    !insertmacro Measure "before the first command"
    Call Round
    ; The stalled peer hangs up after 3 seconds; until then the client's thread of the
    ; cancelled request waits for it. The system's idle pool threads end after some seconds
    ; too.
    Sleep 8000
    !insertmacro Measure "after the first round"
    ${For} $R0 2 10
        Call Round
    ${Next}
    Sleep 8000
    !insertmacro Measure "after ten rounds"
    ${For} $R0 11 20
        Call Round
    ${Next}
    !insertmacro Measure "right after the last command"
    ; The system's pool threads that served the client go once idle for a while.
    Sleep 20000
    !insertmacro Measure "at the end"
    FileWrite $log "calls=$calls loaded-after=$loadedAfter first-loaded-after=$firstLoaded$\r$\n"
    FileWrite $log "done$\r$\n"
    FileClose $log
SectionEnd
