; The System-plugin form of the 8-bit example, kept so that the README's System::Call lines
; stay tested (tests/nsis/run_installer_test.sh). examples/nsis/ has the plugin form.
;
; An installer that ships installhelper.dll and calls its three functions the way a real
; product installer does: extract the bundled pack, fetch one file from the vendor's
; server, and stop with a message when a step fails.
;
; makensis -DDLL=path\to\installhelper.dll -DPACK=path\to\components.pak
;          -DURL=http://server/path/file -DOUTFILE=corvane-components.exe installhelper-example.nsi
; Run it with /S for a silent install and /D=FOLDER for the destination.
; Every result is written to install.log in the destination folder.

Unicode true
Name "Corvane Components"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Corvane Components"
RequestExecutionLevel user
ShowInstDetails show

!include "LogicLib.nsh"

Var log

; installhelper.dll stays loaded in the installer's process between the calls; the
; functions keep nothing from one call to the next.
!define HELPER '"$PLUGINSDIR\installhelper.dll"'

Function WriteLog
    Exch $R0
    FileWrite $log "$R0$\r$\n"
    DetailPrint "$R0"
    Pop $R0
FunctionEnd

!macro Log text
    Push "${text}"
    Call WriteLog
!macroend

!macro Fail text
    !insertmacro Log "failed: ${text}"
    FileClose $log
    MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
    Abort
!macroend

Section "Install"
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\installhelper.dll" "${DLL}"
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\program"
    CreateDirectory "$INSTDIR\data"
    FileOpen $log "$INSTDIR\install.log" w

    ; The first member of the pack goes to program\, all others to data\. The prefixes
    ; end with a backslash: the DLL puts them in front of the member names as they stand.
    ; "m" passes an 8-bit (ANSI) string, "i .r0" reads the integer result into $0, and
    ; "?c" calls with the cdecl convention.
    System::Call '${HELPER}::UnpackMultipaths(m "$PLUGINSDIR\components.pak", m "$INSTDIR\program\", m "$INSTDIR\data\") i .r0 ?c'
    !insertmacro Log "UnpackMultipaths=$0"
    ${If} $0 != 1
        !insertmacro Fail "The components could not be unpacked."
    ${EndIf}

    ; The same pack once more into one folder, as a repair install would.
    CreateDirectory "$INSTDIR\all"
    System::Call '${HELPER}::Unpack(m "$PLUGINSDIR\components.pak", m "$INSTDIR\all\") i .r0 ?c'
    !insertmacro Log "Unpack=$0"
    ${If} $0 != 1
        !insertmacro Fail "The components could not be unpacked."
    ${EndIf}

    ; GetFileFromURL answers 0 on success: the opposite sense of the unpack functions.
    System::Call '${HELPER}::GetFileFromURL(m "${URL}", m "$INSTDIR\data\latest.txt") i .r0 ?c'
    !insertmacro Log "GetFileFromURL=$0"
    ${If} $0 != 0
        !insertmacro Fail "The latest components could not be downloaded."
    ${EndIf}

    !insertmacro Log "done"
    FileClose $log
SectionEnd
