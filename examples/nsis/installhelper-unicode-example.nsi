; A Unicode installer through the installhelper NSIS plugin. It installs into a folder
; whose name the machine's ANSI code page may not hold ("Składniki" on a Western machine,
; any user profile path with such letters); the x86-unicode plugin takes every path as
; UTF-16. A silent install (/S) shows no dialog and no box, ever: the installer's silent
; flag is the plugin's /silent. A failure is logged with the plugin's own error text. The
; components list is pinned by its SHA-256 (a file with any other content is deleted, not
; installed) and survives a broken connection: up to three more tries, each going on from
; the bytes already there when the server allows it.
;
; makensis -INPUTCHARSET UTF8 -DPLUGINS=path\to\nsis\Plugins -DPACK=path\to\components.pak
;          -DURL=http://server/path/file -DURL_SHA256=<its 64 hex digits>
;          -DNOTES_URL=http://server/path/notes
;          -DOUTFILE=corvane-setup.exe installhelper-unicode-example.nsi
; Run it with /S for a silent install and /D=FOLDER (last, unquoted) for the destination.
; Every step is logged in install.log (UTF-16) in the destination folder, which stays.

Unicode true
Name "Corvane Składniki"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Corvane Składniki"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-unicode "${PLUGINS}\x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}\x86-ansi"

!include "LogicLib.nsh"

Page directory
Page instfiles

Var log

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

Section "Install"
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\program"
    CreateDirectory "$INSTDIR\data"
    CreateDirectory "$INSTDIR\all"
    FileOpen $log "$INSTDIR\install.log" w
    FileWriteUTF16LE /BOM $log ""
    ${If} ${Silent}
        !insertmacro Log "mode=silent"
    ${Else}
        !insertmacro Log "mode=interactive"
    ${EndIf}

    ; First member to program\, all others to data\. /folders makes the subfolders that
    ; member names ask for below the prefixes; "OK" only when every member was written
    ; whole. A second prefix needs the /END after it.
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\program\" "$INSTDIR\data\" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The components could not be unpacked: $0"
    ${EndIf}
    !insertmacro Log "Unpack=$0"

    ; The same pack into one folder, as a repair install would.
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\all\" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The components could not be unpacked: $0"
    ${EndIf}
    !insertmacro Log "Unpack=$0"

    ; Kept only with the SHA-256 it was published with; a broken connection is tried
    ; again up to three times. Interactively the dialog shows over the installer's window.
    installhelper_nsis::Download /timeout=60 /retries=3 /sha256=${URL_SHA256} "${URL}" "$INSTDIR\data\latest.txt" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The latest components could not be downloaded: $0"
    ${EndIf}
    !insertmacro Log "Download=$0"

    ; The release notes are welcome but not needed: a failure is logged, and the
    ; installation goes on. (Interactively the user has seen the dialog's box for it.)
    installhelper_nsis::Download "${NOTES_URL}" "$INSTDIR\notes.txt" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Log "notes not downloaded: $0"
    ${EndIf}

    !insertmacro Log "done"
    FileClose $log
SectionEnd
