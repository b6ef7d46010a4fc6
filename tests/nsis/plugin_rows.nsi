; One installer per character set that calls the plugin's commands for each row and logs
; what each pushed, and whether the stack is as deep as before the call: a sentinel pushed
; before it must be on top again once its result is popped. tests/nsis/run_plugin_test.sh
; builds it; nsis_plugin_tests runs it silently and interactively.
;
; makensis -DPLUGINS=build/windows/bin/nsis -DPACK=components.pak -DWORDS_PACK=words.pak
;          -DTEXTS=translations/de.txt -DRU_TEXTS=translations/ru.txt -DBASE=http://127.0.0.1:PORT
;          -DREFUSED=http://127.0.0.1:FREEPORT -DFILE_SHA256=<hex> [-DANSI] -DOUTFILE=x.exe plugin_rows.nsi
; Run it with /D=FOLDER; it writes FOLDER\rows.log.

!ifdef ANSI
Unicode false
!else
Unicode true
!endif
Name "installhelper plugin rows"
OutFile "${OUTFILE}"
InstallDir "$TEMP\installhelper plugin rows"
RequestExecutionLevel user
ShowInstDetails show

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"
!addplugindir /x86-ansi "${PLUGINS}/x86-ansi"

!include "LogicLib.nsh"

; The Unicode build logs in UTF-16 LE, so that a row's result beyond the ANSI code page is
; logged as it was pushed.
!ifdef ANSI
!define WriteLog "FileWrite"
!else
!define WriteLog "FileWriteUTF16LE"
!endif

Page instfiles

Var log
Var onInitRow
Var onInitUnpackRow

!define SENTINEL "installhelper sentinel"
!define WRONG_SHA256 "0000000000000000000000000000000000000000000000000000000000000000"
; More words than a look-ahead of 64 would see.
!define TEN_OPTIONS "/silent /silent /silent /silent /silent /silent /silent /silent /silent /silent"
!define SEVENTY_OPTIONS "${TEN_OPTIONS} ${TEN_OPTIONS} ${TEN_OPTIONS} ${TEN_OPTIONS} ${TEN_OPTIONS} ${TEN_OPTIONS} ${TEN_OPTIONS}"
!define TEN_WORDS "stray stray stray stray stray stray stray stray stray stray"
!define SEVENTY_WORDS "${TEN_WORDS} ${TEN_WORDS} ${TEN_WORDS} ${TEN_WORDS} ${TEN_WORDS} ${TEN_WORDS} ${TEN_WORDS}"

; Pops the command's result and the sentinel below it, and logs both as "ROW: RESULT depth=ok".
!macro Check row
    Pop $0
    Pop $1
    ${If} $1 == "${SENTINEL}"
        StrCpy $1 "depth=ok"
    ${Else}
        StrCpy $1 "depth=WRONG($1)"
    ${EndIf}
    ${WriteLog} $log "${row}: $0 $1$\r$\n"
!macroend

; Tells the test, through the details list and the status line, which row comes next.
!macro Row row
    DetailPrint "row: ${row}"
    Push "${SENTINEL}"
!macroend

Function .onInit
    ; No window yet: the dialog has no owner, and the call works all the same.
    Push "${SENTINEL}"
    installhelper_nsis::Download "${BASE}/file.txt" "$TEMP\installhelper-oninit.txt" /END
    Pop $0
    Pop $1
    StrCpy $onInitRow "oninit: $0 depth=WRONG($1)"
    ${If} $1 == "${SENTINEL}"
        StrCpy $onInitRow "oninit: $0 depth=ok"
    ${EndIf}
    ; No details list yet either: the lines go to the standard output only.
    InitPluginsDir
    File "/oname=$PLUGINSDIR\oninit.pak" "${PACK}"
    Push "${SENTINEL}"
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\oninit.pak" "$PLUGINSDIR\oninit\" /END
    Pop $0
    Pop $1
    StrCpy $onInitUnpackRow "oninit unpack: $0 depth=WRONG($1)"
    ${If} $1 == "${SENTINEL}"
        StrCpy $onInitUnpackRow "oninit unpack: $0 depth=ok"
    ${EndIf}
FunctionEnd

Section "Rows"
    SetOutPath "$INSTDIR"
    InitPluginsDir
    File "/oname=$PLUGINSDIR\components.pak" "${PACK}"
    File "/oname=$PLUGINSDIR\words.pak" "${WORDS_PACK}"
    File "/oname=$PLUGINSDIR\de.txt" "${TEXTS}"
    CreateDirectory "$INSTDIR\program"
    CreateDirectory "$INSTDIR\data"
    CreateDirectory "$INSTDIR\all"
    FileOpen $log "$INSTDIR\rows.log" w
!ifndef ANSI
    FileWriteUTF16LE /BOM $log ""
!endif
    ${WriteLog} $log "$onInitRow$\r$\n"
    ${WriteLog} $log "$onInitUnpackRow$\r$\n"

    !insertmacro Row "download"
    installhelper_nsis::Download "/sha256=${FILE_SHA256}" "${BASE}/file.txt" "$INSTDIR\data\file.txt" /END
    !insertmacro Check "download"

    !insertmacro Row "unpack two prefixes"
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\program\" "$INSTDIR\data\" /END
    !insertmacro Check "unpack two prefixes"

    ; Without /END: one prefix, and nothing below the command's own words is taken.
    !insertmacro Row "unpack one prefix"
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\all\"
    !insertmacro Check "unpack one prefix"

    ; SetDetailsPrint none keeps the lines out of the details list, as it keeps DetailPrint's.
    !insertmacro Row "unpack, details none"
    SetDetailsPrint none
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$PLUGINSDIR\quiet\" /END
    SetDetailsPrint both
    !insertmacro Check "unpack, details none"

    ; A German table: the lines in its words, the blank before each outcome with two
    ; prefixes too, and one separator in the paths (the second member is docs/guide.txt).
    !insertmacro Row "unpack, German"
    installhelper_nsis::Unpack /folders "/texts=$PLUGINSDIR\de.txt" "$PLUGINSDIR\words.pak" "$INSTDIR\german\" "$INSTDIR\german\more\" /END
    !insertmacro Check "unpack, German"

    !insertmacro Row "404"
    installhelper_nsis::Download "${BASE}/missing.txt" "$INSTDIR\missing.txt" /END
    !insertmacro Check "404"

    !insertmacro Row "wrong hash"
    installhelper_nsis::Download /sha256=${WRONG_SHA256} "${BASE}/file.txt" "$INSTDIR\wrong.txt" /END
    !insertmacro Check "wrong hash"

    !insertmacro Row "refused"
    installhelper_nsis::Download "${REFUSED}/file.txt" "$INSTDIR\refused.txt" /END
    !insertmacro Check "refused"

    !insertmacro Row "unknown option"
    installhelper_nsis::Download /bogus "${BASE}/file.txt" "$INSTDIR\bogus.txt" /END
    !insertmacro Check "unknown option"

    ; Each stack word is one option: blanks, ";" and quotes in a value are the value's own.
    !insertmacro Row "agent with blanks"
    installhelper_nsis::Download "/useragent=AcmeSetup/2.0 (Windows; x86)" "${BASE}/agent" "$INSTDIR\data\agent.txt" /END
    !insertmacro Check "agent with blanks"

    !insertmacro Row "title with blanks"
    installhelper_nsis::Download "/title=Acme Widget Setup" "${BASE}/missing.txt" "$INSTDIR\titled.txt" /END
    !insertmacro Check "title with blanks"

    !insertmacro Row "quoted title"
    installhelper_nsis::Download '/title="Acme"' "${BASE}/missing.txt" "$INSTDIR\quoted.txt" /END
    !insertmacro Check "quoted title"

    ; The author's own header, on the request; one that would add a line of its own, or
    ; that the download sets itself, stops the command before any request.
    !insertmacro Row "header"
    installhelper_nsis::Download "/header=X-Api-Key: s3cret value" "${BASE}/key" "$INSTDIR\data\key.txt" /END
    !insertmacro Check "header"

    !insertmacro Row "header with a line break"
    installhelper_nsis::Download "/header=X-Api-Key: s3cret$\r$\nHost: evil" "${BASE}/key" "$INSTDIR\crlf.txt" /END
    !insertmacro Check "header with a line break"

    !insertmacro Row "header among the arguments"
    installhelper_nsis::Download "${BASE}/key" "$INSTDIR\among.txt" "/header=X-Api-Key: s3cret" /END
    !insertmacro Check "header among the arguments"

    !insertmacro Row "header the download sets"
    installhelper_nsis::Download "/header=host: s3cret" "${BASE}/key" "$INSTDIR\host.txt" /END
    !insertmacro Check "header the download sets"

    ; No box: the script shows its own (interactively, the test sees no box for this row).
    !insertmacro Row "no box"
    installhelper_nsis::Download /nobox "${BASE}/missing.txt" "$INSTDIR\nobox.txt" /END
    !insertmacro Check "no box"

    ; The test runs the installer with a TEMP that holds a blank, as a profile folder may:
    ; so does $PLUGINSDIR.
    ${WriteLog} $log "temp: $TEMP$\r$\n"
    FileOpen $2 "$PLUGINSDIR\texts.txt" w
    FileWrite $2 "error.server_answered=Antwort: %1$\r$\n"
    FileClose $2
    !insertmacro Row "texts in the plugins folder"
    installhelper_nsis::Download "/texts=$PLUGINSDIR\texts.txt" "${BASE}/missing.txt" "$INSTDIR\translated.txt" /END
    !insertmacro Check "texts in the plugins folder"

    ; Words out of place stop the command before it downloads or writes anything; it takes
    ; every word through its /END all the same.
    !insertmacro Row "two downloads in one command"
    installhelper_nsis::Download "${BASE}/file.txt" "$INSTDIR\first.txt" "${BASE}/file.txt" "$INSTDIR\second.txt" /END
    !insertmacro Check "two downloads in one command"

    !insertmacro Row "option after the arguments"
    installhelper_nsis::Download "${BASE}/file.txt" "$INSTDIR\after.txt" /sha256=${WRONG_SHA256} /END
    !insertmacro Check "option after the arguments"

    !insertmacro Row "option for the file"
    installhelper_nsis::Download "${BASE}/file.txt" /silent "$INSTDIR\for.txt" /END
    !insertmacro Check "option for the file"

    !insertmacro Row "option for the second prefix"
    installhelper_nsis::Unpack "$PLUGINSDIR\components.pak" "$INSTDIR\after\" /folders /END
    !insertmacro Check "option for the second prefix"

    !insertmacro Row "seventy option words"
    installhelper_nsis::Download ${SEVENTY_OPTIONS} "${BASE}/file.txt" "$INSTDIR\many.txt" /END
    !insertmacro Check "seventy option words"

    !insertmacro Row "seventy stray words"
    installhelper_nsis::Unpack /folders "$PLUGINSDIR\components.pak" "$INSTDIR\stray\" "$INSTDIR\stray2\" ${SEVENTY_WORDS} /END
    !insertmacro Check "seventy stray words"

    ; /return=kind: one word pair "KIND CODE", the same in every language, for each kind a
    ; row can make here (no TLS server, no full disk); no box, as for an installer that shows
    ; its own. The files go to the plugins folder.
    !insertmacro Row "kind ok"
    installhelper_nsis::Download /return=kind "${BASE}/file.txt" "$PLUGINSDIR\kind.txt" /END
    !insertmacro Check "kind ok"

    !insertmacro Row "kind usage"
    installhelper_nsis::Download /RETURN=Kind /bogus "${BASE}/file.txt" "$PLUGINSDIR\kind-usage.txt" /END
    !insertmacro Check "kind usage"

    !insertmacro Row "kind stray word"
    installhelper_nsis::Download /return=kind "${BASE}/file.txt" "$PLUGINSDIR\kind-stray.txt" stray /END
    !insertmacro Check "kind stray word"

    !insertmacro Row "kind http"
    installhelper_nsis::Download /return=kind /nobox "${BASE}/missing.txt" "$PLUGINSDIR\kind-404.txt" /END
    !insertmacro Check "kind http"

    !insertmacro Row "kind network"
    installhelper_nsis::Download /return=kind /nobox "${REFUSED}/file.txt" "$PLUGINSDIR\kind-refused.txt" /END
    !insertmacro Check "kind network"

    !insertmacro Row "kind redirect"
    installhelper_nsis::Download /return=kind /nobox "${BASE}/loop" "$PLUGINSDIR\kind-loop.txt" /END
    !insertmacro Check "kind redirect"

    !insertmacro Row "kind hash"
    installhelper_nsis::Download /return=kind /nobox /sha256=${WRONG_SHA256} "${BASE}/file.txt" "$PLUGINSDIR\kind-hash.txt" /END
    !insertmacro Check "kind hash"

    !insertmacro Row "kind file"
    installhelper_nsis::Download /return=kind /nobox "${BASE}/file.txt" "$PLUGINSDIR\no such folder\kind.txt" /END
    !insertmacro Check "kind file"

    !insertmacro Row "kind unpack ok"
    installhelper_nsis::Unpack /return=kind /folders "$PLUGINSDIR\components.pak" "$PLUGINSDIR\kind\" /END
    !insertmacro Check "kind unpack ok"

    !insertmacro Row "kind pack"
    installhelper_nsis::Unpack /return=kind /nobox "$PLUGINSDIR\missing.pak" "$PLUGINSDIR\kind\" /END
    !insertmacro Check "kind pack"

    ; Any other value is a usage text: the script asked for no word pair.
    !insertmacro Row "kind other value"
    installhelper_nsis::Download /return=words "${BASE}/file.txt" "$PLUGINSDIR\kind-other.txt" /END
    !insertmacro Check "kind other value"

!ifndef ANSI
    ; The author's words beyond the ANSI code page, whole from the stack to the screen: a
    ; Cyrillic title and a Polish source over the Russian table, and its words in the box
    ; and the result.
    File "/oname=$PLUGINSDIR\ru.txt" "${RU_TEXTS}"
    !insertmacro Row "russian"
    installhelper_nsis::Download "/title=Установка" '/source="Składniki Acme"' "/texts=$PLUGINSDIR\ru.txt" \
        "${BASE}/missing.txt" "$INSTDIR\russian.txt" /END
    !insertmacro Check "russian"

    ; The Russian table's unpack lines: whole in the details list, which is a screen; the
    ; standard output has them in the ANSI code page.
    !insertmacro Row "unpack, Russian"
    installhelper_nsis::Unpack /folders "/texts=$PLUGINSDIR\ru.txt" "$PLUGINSDIR\words.pak" "$INSTDIR\russian\" "$INSTDIR\russian\more\" /END
    !insertmacro Check "unpack, Russian"
!endif

    ; Interactively the test presses Cancel; a silent install has nobody to, and the
    ; silence limit ends it.
    ${If} ${Silent}
        !insertmacro Row "stall"
        installhelper_nsis::Download /timeout=1 "${BASE}/stall" "$INSTDIR\stall.txt" /END
        !insertmacro Check "stall"
        !insertmacro Row "kind stall"
        installhelper_nsis::Download /return=kind /timeout=1 "${BASE}/stall" "$INSTDIR\stall.txt" /END
        !insertmacro Check "kind stall"
    ${Else}
        !insertmacro Row "cancel"
        installhelper_nsis::Download "${BASE}/stall" "$INSTDIR\stall.txt" /END
        !insertmacro Check "cancel"
        !insertmacro Row "kind cancel"
        installhelper_nsis::Download /return=kind "${BASE}/stall" "$INSTDIR\stall.txt" /END
        !insertmacro Check "kind cancel"
    ${EndIf}

    ; Every command took exactly its own words: nothing is left.
    ClearErrors
    Pop $0
    ${If} ${Errors}
        ${WriteLog} $log "stack: empty$\r$\n"
    ${Else}
        ${WriteLog} $log "stack: WRONG($0)$\r$\n"
    ${EndIf}
    ${WriteLog} $log "done$\r$\n"
    FileClose $log
SectionEnd
