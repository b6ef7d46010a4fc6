; The System-plugin form of the Unicode example, kept so that the README's System::Call
; lines stay tested (tests/nsis/run_installer_test.sh). examples/nsis/ has the plugin form.
;
; A Unicode installer as one is written today: it installs into a folder whose name the
; machine's ANSI code page may not hold ("Składniki" on a Western machine, any user
; profile path with such letters), so it passes every path to installhelper.dll as UTF-16
; through the W calls. A silent install (/S) has nobody at the screen, so it uses the Ex
; calls with /silent: no dialog and no box, ever; a failure is logged with the DLL's own
; error text, and the unpack result says whether every file was written whole. The
; components list is pinned by its SHA-256 (a file with any other content is deleted, not
; installed) and survives a broken connection: up to three more tries, each going on from
; the bytes already there when the server allows it.
;
; makensis -INPUTCHARSET UTF8 -DDLL=path\to\installhelper.dll -DPACK=path\to\components.pak
;          -DURL=http://server/path/file -DURL_SHA256=<its 64 hex digits>
;          -DNOTES_URL=http://server/path/notes
;          -DOUTFILE=corvane-setup.exe installhelper-unicode-example.nsi
; Run it with /S for a silent install and /D=FOLDER (last, unquoted) for the destination.
; Every step is logged in install.log (UTF-16) in the destination folder.

Unicode true
Name "Corvane Składniki"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Corvane Składniki"
RequestExecutionLevel user
ShowInstDetails show

!include "LogicLib.nsh"

Page directory
Page instfiles

Var log

; The full path, quoted: it may hold blanks, and no other installhelper.dll may be found.
!define HELPER '"$PLUGINSDIR\installhelper.dll"'

Function WriteLog
    Exch $R0
    FileWriteUTF16LE $log "$R0$\r$\n"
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

; The error text of the last Ex call on this thread, into $1: what the dialog's box would
; have shown, or which file could not be written.
!macro GetLastErrorText
    System::Call '${HELPER}::GetLastErrorTextW(w .r1, i ${NSIS_MAX_STRLEN}) i ?c'
!macroend

Section "Install"
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\installhelper.dll" "${DLL}"
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\program"
    CreateDirectory "$INSTDIR\data"
    CreateDirectory "$INSTDIR\all"
    FileOpen $log "$INSTDIR\install.log" w
    FileWriteUTF16LE /BOM $log ""

    ; "w" passes a UTF-16 string, "p 0" a null pointer, "i .r0" reads the integer result
    ; into $0, and "?c" calls with the cdecl convention.
    ${If} ${Silent}
        !insertmacro Log "mode=silent"

        ; First member to program\, all others to data\. /folders makes the subfolders
        ; that member names ask for below the prefixes; the result is 1 only when every
        ; member was written whole.
        System::Call '${HELPER}::UnpackExW(w "$PLUGINSDIR\components.pak", w "$INSTDIR\program\", w "$INSTDIR\data\", w "/silent /folders") i .r0 ?c'
        ${If} $0 != 1
            !insertmacro GetLastErrorText
            !insertmacro Fail "The components could not be unpacked: $1"
        ${EndIf}
        !insertmacro Log "UnpackExW=$0"

        ; The same pack into one folder, as a repair install would: a null otherPrefix.
        System::Call '${HELPER}::UnpackExW(w "$PLUGINSDIR\components.pak", w "$INSTDIR\all\", p 0, w "/silent /folders") i .r0 ?c'
        ${If} $0 != 1
            !insertmacro GetLastErrorText
            !insertmacro Fail "The components could not be unpacked: $1"
        ${EndIf}
        !insertmacro Log "UnpackExW=$0"

        ; 0 means success for the download: the opposite sense of the unpack calls. The
        ; file is kept only with the SHA-256 it was published with; a broken connection is
        ; tried again up to three times.
        System::Call '${HELPER}::GetFileFromURLExW(w "${URL}", w "$INSTDIR\data\latest.txt", w "/silent /timeout=60 /retries=3 /sha256=${URL_SHA256}") i .r0 ?c'
        ${If} $0 != 0
            !insertmacro GetLastErrorText
            !insertmacro Fail "The latest components could not be downloaded: $1"
        ${EndIf}
        !insertmacro Log "GetFileFromURLExW=$0"

        ; The release notes are welcome but not needed: a failure is logged, and the
        ; installation goes on.
        System::Call '${HELPER}::GetFileFromURLExW(w "${NOTES_URL}", w "$INSTDIR\notes.txt", w "/silent") i .r0 ?c'
        ${If} $0 != 0
            !insertmacro GetLastErrorText
            !insertmacro Log "notes not downloaded: $1"
        ${EndIf}
    ${Else}
        !insertmacro Log "mode=interactive"

        ; The W calls show what the 8-bit ones show: the download dialog, its error boxes,
        ; the "Setup" box. They create no folders, so the script does.
        CreateDirectory "$INSTDIR\data\docs"
        CreateDirectory "$INSTDIR\all\docs"
        System::Call '${HELPER}::UnpackMultipathsW(w "$PLUGINSDIR\components.pak", w "$INSTDIR\program\", w "$INSTDIR\data\") i .r0 ?c'
        ${If} $0 != 1
            !insertmacro Fail "The components could not be unpacked."
        ${EndIf}
        !insertmacro Log "UnpackMultipathsW=$0"

        System::Call '${HELPER}::UnpackW(w "$PLUGINSDIR\components.pak", w "$INSTDIR\all\") i .r0 ?c'
        ${If} $0 != 1
            !insertmacro Fail "The components could not be unpacked."
        ${EndIf}
        !insertmacro Log "UnpackW=$0"

        ; Without /silent the Ex call shows the download dialog as GetFileFromURLW does,
        ; with the same pinned hash and tries as the silent install.
        System::Call '${HELPER}::GetFileFromURLExW(w "${URL}", w "$INSTDIR\data\latest.txt", w "/retries=3 /sha256=${URL_SHA256}") i .r0 ?c'
        ${If} $0 != 0
            !insertmacro Fail "The latest components could not be downloaded."
        ${EndIf}
        !insertmacro Log "GetFileFromURLExW=$0"

        ; The user has seen the dialog's box for a failure already.
        System::Call '${HELPER}::GetFileFromURLW(w "${NOTES_URL}", w "$INSTDIR\notes.txt") i .r0 ?c'
        ${If} $0 != 0
            !insertmacro Log "notes not downloaded"
        ${EndIf}
    ${EndIf}

    !insertmacro Log "done"
    FileClose $log
SectionEnd
