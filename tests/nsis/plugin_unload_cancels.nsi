; 200 plugin commands in one installer, each freeing the plugin after it as NSIS does: 20
; rounds of the nine commands of the unload run (unload_run.nsh) and a tenth, which in
; rounds 5, 12 and 19 is a download whose body stalls after its first 1,000 bytes, cancelled
; there by the test, and else one more download. The test lets the stalled server hang up
; shortly after each Cancel, within the plugin's wait for the client: Windows' client ends
; a closed request's pending read itself, Wine's only when its socket call ends. After each
; command the installer checks the result and the stack depth, and whether the plugin is
; still loaded. tests/nsis/run_plugin_test.sh builds it; nsis_plugin_tests runs it
; (interactively) and reads unload.log.

Unicode true
Name "installhelper plugin cancel run"
OutFile "${OUTFILE}"
InstallDir "$TEMP\installhelper plugin cancel run"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}/x86-ansi"

!include "LogicLib.nsh"

!include "${__FILEDIR__}/unload_run.nsh"

Page instfiles

; The round's number is in $R0.
Function Round
    !insertmacro NineCommands
    ${If} $R0 = 5
    ${OrIf} $R0 = 12
    ${OrIf} $R0 = 19
        DetailPrint "row: cancel body"
        !insertmacro Download "${BASE}/stall-body" "$INSTDIR\stall.txt" "Cancelled"
    ${Else}
        DetailPrint "row: no cancel"
        !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file5.txt" "OK"
    ${EndIf}
    DetailPrint "row: next round"
FunctionEnd

Section "Cancel run"
    !insertmacro BeginRun
    ${For} $R0 1 20
        Call Round
    ${Next}
    !insertmacro EndRun
SectionEnd
