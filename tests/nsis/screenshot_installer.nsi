; An installer whose one section downloads a file with the plugin under the product's name
; (/source), in the language of a table of the bundle: scripts/screenshot --installer builds
; it and photographs the dialog over its window. With QUEUE (scripts/screenshot --queue),
; the section runs a queue of three files inside its InstFiles page instead: the first
; from URL/whole/, sent whole, then two that the server holds mid-way.
;
; makensis -DPLUGINS=build/windows/bin/nsis -DURL=http://127.0.0.1:PORT/x -DOUTFILE=x.exe
;          [-DTEXTS=translations/de.txt -DLANGUAGE_FILE=German -DPRODUCT=Beispielprodukt]
;          [-DQUEUE -DBASE=http://127.0.0.1:PORT] screenshot_installer.nsi

Unicode true
!ifndef PRODUCT
!define PRODUCT "Example Product"
!endif
Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$TEMP\${PRODUCT}"
RequestExecutionLevel user
ShowInstDetails show
!ifdef LANGUAGE_FILE
LoadLanguageFile "${NSISDIR}\Contrib\Language files\${LANGUAGE_FILE}.nlf"
!endif

!addplugindir /x86-unicode "${PLUGINS}/x86-unicode"

Page instfiles

Section "Components"
    SetOutPath "$INSTDIR"
    InitPluginsDir
!ifdef QUEUE
    DetailPrint "Extracting the setup files"
    installhelper_nsis::Add "${BASE}/whole/core.cab" "$INSTDIR\core.cab" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/held/data.cab" "$INSTDIR\data.cab" /END
    Pop $0
    installhelper_nsis::Add "${BASE}/held/redist.exe" "$INSTDIR\redist.exe" /END
    Pop $0
    installhelper_nsis::Start /page /END
!else ifdef TEXTS
    File "/oname=$PLUGINSDIR\texts.txt" "${TEXTS}"
    installhelper_nsis::Download "/texts=$PLUGINSDIR\texts.txt" "/source=${PRODUCT}" "${URL}" "$INSTDIR\components.cab" /END
!else
    installhelper_nsis::Download "/source=${PRODUCT}" "${URL}" "$INSTDIR\components.cab" /END
!endif
    Pop $0
    DetailPrint "Download: $0"
SectionEnd
