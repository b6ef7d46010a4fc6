; 200 plugin commands in one installer, each freeing the plugin after it as NSIS does: 20
; rounds of 4 downloads, 3 unpacks, a 404, a redirect loop, and a stalled server whose
; download the test cancels (interactive runs only). That server sends no head and hangs up
; only after 3 seconds, so the client has not finished with the cancelled request when the
; plugin's wait for it ends: the plugin stays loaded from the first Cancel on. After each
; command the installer checks the result and the stack depth, and whether the plugin is
; still loaded; the test measures its threads and handles before the first command, after
; the first round, after ten rounds, right after the last command and, some seconds later,
; at the end. tests/nsis/run_plugin_test.sh builds it; nsis_plugin_tests runs it and reads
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

!include "${__FILEDIR__}/unload_run.nsh"

Page instfiles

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

Function Round
    !insertmacro NineCommands
    DetailPrint "row: cancel"
    !insertmacro Download "${BASE}/stall" "$INSTDIR\stall.txt" "Cancelled"
    DetailPrint "row: next round"
FunctionEnd

Section "Unload run"
    !insertmacro BeginRun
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
    !insertmacro EndRun
SectionEnd
