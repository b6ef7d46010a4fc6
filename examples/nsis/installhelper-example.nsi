; An 8-bit (ANSI) installer that unpacks the bundled pack and fetches one file from the
; vendor's server through the installhelper NSIS plugin, and stops with a message when a
; step fails. Each command pushes "OK", "Cancelled" or the error text; a silent install
; (/S) shows no window at all, without being asked.
;
; makensis -DPLUGINS=path\to\nsis\Plugins -DPACK=path\to\components.pak
;          -DURL=http://server/path/file -DOUTFILE=corvane-components.exe installhelper-example.nsi
; PLUGINS is the bundle's nsis\Plugins folder (or copy its two folders into NSIS's own
; Plugins folder and leave the !addplugindir lines out). Run it with /S for a silent
; install and /D=FOLDER (last, unquoted) for the destination. Every step is written to
; install.log in the destination folder, which stays after the installer has ended.

Unicode false
Name "Corvane Components"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Corvane Components"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-ansi "${PLUGINS}\x86-ansi"
!addplugindir /x86-unicode "${PLUGINS}\x86-unicode"

!include "LogicLib.nsh"

Page directory
Page instfiles

Var log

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
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\program"
    CreateDirectory "$INSTDIR\data"
    CreateDirectory "$INSTDIR\all"
    FileOpen $log "$INSTDIR\install.log" w

    ; The first member to program\, all others to data\; /folders makes the subfolders
    ; that member names ask for below the prefixes. A second prefix needs the /END after it.
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\program\" "$INSTDIR\data\" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The components could not be unpacked: $0"
    ${EndIf}
    !insertmacro Log "Unpack=$0"

    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\all\" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The components could not be unpacked: $0"
    ${EndIf}
    !insertmacro Log "Unpack=$0"

    ; The download dialog over the installer's window; "Cancelled" when the user cancels.
    installhelper_nsis::Download "${URL}" "$INSTDIR\data\latest.txt" /END
    Pop $0
    ${If} $0 != "OK"
        !insertmacro Fail "The latest components could not be downloaded: $0"
    ${EndIf}
    !insertmacro Log "Download=$0"

    !insertmacro Log "done"
    FileClose $log
SectionEnd
