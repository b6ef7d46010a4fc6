; What the two 200-command installers share (plugin_unload.nsi, plugin_unload_cancels.nsi):
; the texts the commands answer with, the check after each command, and the nine commands
; that begin each of their rounds. The including script declares nothing of these.

Var log
Var calls
Var loadedAfter
Var firstLoaded

!define SENTINEL "installhelper sentinel"
!define NOT_FOUND "The server answered 404 Not Found"
!define TOO_MANY_REDIRECTS "The server redirected the download too often, or to an address that cannot be downloaded, Error:12156"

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

; Four downloads, three unpacks, a 404 and a redirect loop.
!macro NineCommands
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file1.txt" "OK"
    !insertmacro Unpack "$INSTDIR\a\"
    !insertmacro Download "${BASE}/missing.txt" "$INSTDIR\missing.txt" "${NOT_FOUND}"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file2.txt" "OK"
    !insertmacro Unpack "$INSTDIR\b\"
    !insertmacro Download "${BASE}/loop" "$INSTDIR\loop.txt" "${TOO_MANY_REDIRECTS}"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file3.txt" "OK"
    !insertmacro Unpack "$INSTDIR\c\"
    !insertmacro Download "${BASE}/file.txt" "$INSTDIR\file4.txt" "OK"
!macroend

; Before the first command: the folders the unpacks write to, and the log.
!macro BeginRun
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    CreateDirectory "$INSTDIR\a"
    CreateDirectory "$INSTDIR\b"
    CreateDirectory "$INSTDIR\c"
    FileOpen $log "$INSTDIR\unload.log" w
    StrCpy $calls 0
    StrCpy $loadedAfter 0
!macroend

!macro EndRun
    FileWrite $log "calls=$calls loaded-after=$loadedAfter first-loaded-after=$firstLoaded$\r$\n"
    FileWrite $log "done$\r$\n"
    FileClose $log
!macroend
