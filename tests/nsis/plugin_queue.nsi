; One installer per character set that runs the plugin's download queue (Add, Start, Wait,
; Result, Query) row by row and logs what each command pushed, and whether the stack is as
; deep as before it. A queue started in the background in .onInit is waited for in the
; section; ten files show in the InstFiles page and in the pop-up; Cancel in the page
; (interactive runs only: the test clicks the installer's Cancel button); /continue and
; Result N; Query's four numbers. The Modern UI asks "Are you sure you want to quit?" in
; .onUserAbort: the queue's Cancel must never get there, which its abort function logs.
; tests/nsis/run_plugin_test.sh builds it; nsis_queue_tests runs it silently and
; interactively, and samples the page's bar and the pop-up's while the rows run.
;
; makensis -DPLUGINS=build/windows/bin/nsis -DBASE=http://127.0.0.1:PORT [-DANSI]
;          -DDISK=Z:\FOLDER -DOUTFILE=x.exe plugin_queue.nsi
; Run it with /D=FOLDER; it writes FOLDER\queue.log.

!ifdef ANSI
Unicode false
!else
Unicode true
!endif
Name "installhelper queue rows"
OutFile "${OUTFILE}"
InstallDir "$TEMP\installhelper queue rows"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}/x86-ansi"

!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "WordFunc.nsh"
!include "FileFunc.nsh"

!define MUI_ABORTWARNING
!define MUI_CUSTOMFUNCTION_ABORT OnUserAbort
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var log
Var onInitRows

!define SENTINEL "installhelper sentinel"

; Logs "ROW: RESULT depth=ok" from the command's result and the sentinel below it.
!macro Check row
    Pop $0
    Pop $1
    ${If} $1 == "${SENTINEL}"
        StrCpy $1 "depth=ok"
    ${Else}
        StrCpy $1 "depth=WRONG($1)"
    ${EndIf}
    FileWrite $log "${row}: $0 $1$\r$\n"
!macroend

; As Check, with the first LENGTH characters of the result only.
!macro CheckBeginning row length
    Pop $0
    StrCpy $0 $0 ${length}
    Push $0
    !insertmacro Check "${row}"
!macroend

; Tells the test, through the status line, which row comes next.
!macro Row row
    DetailPrint "row: ${row}"
    Push "${SENTINEL}"
!macroend

; Each file's result, "ROW result N: RESULT", for files 1 to COUNT.
!macro Results row count
    ${For} $R9 1 ${count}
        installhelper_nsis::Result $R9
        Pop $0
        FileWrite $log "${row} result $R9: $0$\r$\n"
    ${Next}
!macroend

!macro Query row
    installhelper_nsis::Query
    Pop $0
    FileWrite $log "${row} query: $0$\r$\n"
!macroend

; Adds parts FIRST to LAST of the server's /PATH/N to FOLDER\partN.bin.
!macro AddParts path first last folder
    CreateDirectory "${folder}"
    ${For} $R8 ${first} ${last}
        installhelper_nsis::Add "${BASE}/${path}/$R8" "${folder}\part$R8.bin" /END
        Pop $0
        ${If} $0 != "OK"
            FileWrite $log "add ${path}/$R8: $0$\r$\n"
        ${EndIf}
    ${Next}
!macroend

Function OnUserAbort
    FileOpen $9 "$INSTDIR\abort.log" a
    FileWrite $9 "onUserAbort$\r$\n"
    FileClose $9
FunctionEnd

Function .onInit
    ; Nothing added yet.
    installhelper_nsis::Query
    Pop $0
    StrCpy $onInitRows "oninit query: $0$\r$\n"
    ; Three parts in the background while the installer's window comes up, the last one
    ; slow, so that the section's Wait finds the queue running with two files done.
    CreateDirectory "$INSTDIR\background"
    ${For} $R8 21 22
        installhelper_nsis::Add "${BASE}/part/$R8" "$INSTDIR\background\part$R8.bin" /END
        Pop $0
    ${Next}
    installhelper_nsis::Add "${BASE}/slowpart/23" "$INSTDIR\background\part23.bin" /END
    Pop $0
    installhelper_nsis::Start /background /END
    Pop $0
    StrCpy $onInitRows "$onInitRowsoninit start: $0$\r$\n"
    ${For} $R7 1 200
        installhelper_nsis::Query
        Pop $0
        ; BYTES_DONE BYTES_TOTAL FILES_DONE FILES_TOTAL: the third word.
        ${WordFind} $0 " " "+3" $1
        ${If} $1 >= 2
            ${Break}
        ${EndIf}
        Sleep 50
    ${Next}
    StrCpy $onInitRows "$onInitRowsoninit files done: $1$\r$\n"
    ; A queue that runs takes no file and no second start.
    installhelper_nsis::Add "${BASE}/part/24" "$INSTDIR\background\part24.bin" /END
    Pop $0
    StrCpy $onInitRows "$onInitRowsoninit add while running: $0$\r$\n"
    installhelper_nsis::Start /END
    Pop $0
    StrCpy $onInitRows "$onInitRowsoninit start while running: $0$\r$\n"
FunctionEnd

Section "Rows"
    SetOutPath "$INSTDIR"
    FileOpen $log "$INSTDIR\queue.log" w
    FileWrite $log "$onInitRows"

    ; The background queue of .onInit, shown from where it stands.
    !insertmacro Row "background wait"
    installhelper_nsis::Wait /END
    !insertmacro Check "background wait"
    !insertmacro Query "background"
    !insertmacro Results "background" 3
    !insertmacro Row "wait again"
    installhelper_nsis::Wait /END
    !insertmacro Check "wait again"

    ; In the background again, then waited for in the pop-up, from where it stands.
    !insertmacro AddParts "part" 25 26 "$INSTDIR\background"
    installhelper_nsis::Start /background /END
    Pop $0
    !insertmacro Row "popup wait"
    installhelper_nsis::Wait /popup /END
    !insertmacro Check "popup wait"
    !insertmacro Query "popup wait"

    ; Ten files in the page: one bar for all of them.
    !insertmacro AddParts "part" 1 10 "$INSTDIR\ten"
    !insertmacro Query "page ten before start"
    !insertmacro Row "wait before start"
    installhelper_nsis::Wait /END
    !insertmacro Check "wait before start"
    !insertmacro Row "page ten"
    installhelper_nsis::Start /page /END
    !insertmacro Check "page ten"
    !insertmacro Query "page ten"

    ; Ten files in the pop-up, owned by the installer's window.
    !insertmacro AddParts "part" 11 20 "$INSTDIR\popup"
    !insertmacro Row "popup ten"
    installhelper_nsis::Start /popup /parallel=2 /END
    !insertmacro Check "popup ten"
    !insertmacro Query "popup ten"

    ; Interactively the test presses the installer's Cancel while the second file comes in:
    ; the first stays, nothing of the second is left. Silently nobody cancels.
    ${IfNot} ${Silent}
        CreateDirectory "$INSTDIR\cancel"
        installhelper_nsis::Add "${BASE}/part/31" "$INSTDIR\cancel\part31.bin" /END
        Pop $0
        installhelper_nsis::Add "${BASE}/slowpart/32" "$INSTDIR\cancel\part32.bin" /END
        Pop $0
        installhelper_nsis::Add "${BASE}/part/33" "$INSTDIR\cancel\part33.bin" /END
        Pop $0
        !insertmacro Row "page cancel"
        installhelper_nsis::Start /END
        !insertmacro Check "page cancel"
        !insertmacro Results "page cancel" 3
    ${EndIf}

    ; Every file tried; the failures listed, then each file's own result.
    CreateDirectory "$INSTDIR\continue"
    installhelper_nsis::Add "${BASE}/part/41" "$INSTDIR\continue\part41.bin" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/missing/42" "$INSTDIR\continue\missing42.bin" /END
    Pop $0
    installhelper_nsis::Add "/size=98304" "${BASE}/part/43" "$INSTDIR\continue\part43.bin" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/missing/44" "$INSTDIR\continue\missing44.bin" /END
    Pop $0
    !insertmacro Row "continue"
    installhelper_nsis::Start /continue /END
    !insertmacro Check "continue"
    !insertmacro Results "continue" 4
    !insertmacro Query "continue"
    ; A second Start runs again what did not end done; its kinds for a script to branch on.
    !insertmacro Row "again by kind"
    installhelper_nsis::Start /return=kind /END
    !insertmacro Check "again by kind"
    !insertmacro Results "again by kind" 4

    ; Without /continue the first failure stops the rest.
    CreateDirectory "$INSTDIR\stop"
    installhelper_nsis::Add "${BASE}/missing/51" "$INSTDIR\stop\missing51.bin" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/part/52" "$INSTDIR\stop\part52.bin" /END
    Pop $0
    !insertmacro Row "first failure stops"
    installhelper_nsis::Start /silent /END
    !insertmacro Check "first failure stops"
    !insertmacro Results "first failure stops" 2

    ; Words out of place, options refused, numbers that name no file.
    !insertmacro Row "result zero"
    installhelper_nsis::Result 0
    !insertmacro Check "result zero"
    !insertmacro Row "result three"
    installhelper_nsis::Result 3
    !insertmacro Check "result three"
    !insertmacro Row "result option"
    installhelper_nsis::Result /all
    !insertmacro Check "result option"
    !insertmacro Row "add stray word"
    installhelper_nsis::Add "${BASE}/part/60" "$INSTDIR\stray.bin" stray /END
    !insertmacro Check "add stray word"
    !insertmacro Row "add bad size"
    installhelper_nsis::Add /size=-1 "${BASE}/part/60" "$INSTDIR\size.bin" /END
    !insertmacro Check "add bad size"
    !insertmacro Row "start two displays"
    installhelper_nsis::Start /page /popup /END
    !insertmacro Check "start two displays"
    !insertmacro Row "start unknown option"
    installhelper_nsis::Start /sha256=00 /END
    !insertmacro Check "start unknown option"

    ; Five files of one host, one after another: one connection for them all. From a server
    ; that refuses HEAD, each size from the first byte, asked for before any body. The test
    ; reads both from the server's request log, where the run's folder name tells its rows.
    ${GetFileName} "$INSTDIR" $R6
    !insertmacro AddParts "host/$R6" 81 85 "$INSTDIR\host"
    !insertmacro Row "same host"
    installhelper_nsis::Start /silent /END
    !insertmacro Check "same host"
    !insertmacro AddParts "nohead/$R6" 91 92 "$INSTDIR\nohead"
    !insertmacro Row "head refused"
    installhelper_nsis::Start /silent /END
    !insertmacro Check "head refused"
    !insertmacro Query "head refused"

    ; Signed files through the queue: kept when signed with a key the installer holds,
    ; refused (and not left) when not.
    CreateDirectory "$INSTDIR\signed"
    !insertmacro Row "add signed"
    installhelper_nsis::Add /sig=auto /key=${PUBLISHER_KEY} "${BASE}/file.txt" "$INSTDIR\signed\file.txt" /END
    !insertmacro Check "add signed"
    !insertmacro Row "queue signed"
    installhelper_nsis::Start /silent /END
    !insertmacro Check "queue signed"
    !insertmacro Row "add bad signature"
    installhelper_nsis::Add /sig=auto /key=${OTHER_KEY} "${BASE}/file.txt" "$INSTDIR\signed\other.txt" /END
    !insertmacro Check "add bad signature"
    !insertmacro Row "queue bad signature"
    installhelper_nsis::Start /silent /END
    !insertmacro Check "queue bad signature"

    ; A file larger than the small disk it is for (DISK, a 2 MiB folder): refused before any body is
    ; asked for, nothing left there. The text begins with what it says; the figures follow.
    !insertmacro AddParts "big/$R6" 1 1 "${DISK}"
    !insertmacro Row "disk full"
    installhelper_nsis::Start /silent /END
    !insertmacro CheckBeginning "disk full" 34

    ; One file in the page with Download /page.
    !insertmacro Row "download page"
    installhelper_nsis::Download /page "${BASE}/part/70" "$INSTDIR\part70.bin" /END
    !insertmacro Check "download page"
    ; Its failure as Download's: the box over the installer's window, then the text.
    !insertmacro Row "download page missing"
    installhelper_nsis::Download /page "${BASE}/missing/71" "$INSTDIR\missing71.bin" /END
    !insertmacro Check "download page missing"

    ClearErrors
    Pop $0
    ${If} ${Errors}
        FileWrite $log "stack: empty$\r$\n"
    ${Else}
        FileWrite $log "stack: WRONG($0)$\r$\n"
    ${EndIf}
    FileWrite $log "done$\r$\n"
    FileClose $log
SectionEnd
