; An installer whose .onInit starts three slow downloads in the background and whose user
; then leaves it on its directory page (the test presses Cancel once a file has begun):
; NSIS ends the plugin with NSPIM_UNLOAD, which must end the queue as a Cancel would.
; tests/nsis/run_plugin_test.sh builds it; nsis_queue_tests runs it under the debugging
; interface and checks that the plugin was freed and left no file behind.
;
; makensis -DPLUGINS=build/windows/bin/nsis -DBASE=http://127.0.0.1:PORT [-DANSI]
;          -DOUTFILE=x.exe plugin_queue_close.nsi
; Run it with /D=FOLDER; it writes FOLDER\close.log and downloads into FOLDER\close.

!ifdef ANSI
Unicode false
!else
Unicode true
!endif
Name "installhelper queue close"
OutFile "${OUTFILE}"
InstallDir "$TEMP\installhelper queue close"
RequestExecutionLevel user

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}/x86-ansi"

Page directory
Page instfiles

Var log

Function .onInit
    CreateDirectory "$INSTDIR\close"
    installhelper_nsis::Add "${BASE}/slowpart/61" "$INSTDIR\close\part61.bin" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/slowpart/62" "$INSTDIR\close\part62.bin" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/slowpart/63" "$INSTDIR\close\part63.bin" /END
    Pop $0
    installhelper_nsis::Start /background /END
    Pop $0
    FileOpen $log "$INSTDIR\close.log" w
    FileWrite $log "start: $0$\r$\n"
    FileClose $log
FunctionEnd

Function .onGUIEnd
    FileOpen $log "$INSTDIR\close.log" a
    FileSeek $log 0 END
    FileWrite $log "gui end$\r$\n"
    FileClose $log
FunctionEnd

Section "Never reached"
SectionEnd
