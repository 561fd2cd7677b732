; Installer of Olmu for Windows (NSIS 3), for the current user only, no
; administrator rights:
;   makensis -DVERSION=3.0.4.11 -DSTAGE=build-windows/installation packaging/windows/olmu.nsi
; STAGE is the installation folder prepared by build-msys2.sh (bin\, share\olmu\).
; The uninstaller removes the program, never the data folder %LOCALAPPDATA%\Olmu.
Unicode true
!include "MUI2.nsh"

!ifndef VERSION
  !error "Donner -DVERSION=..."
!endif
!ifndef STAGE
  !error "Donner -DSTAGE=dossier d'installation préparé"
!endif
!ifndef OUTDIR
  !define OUTDIR "."
!endif

Name "Olmu ${VERSION}"
OutFile "${OUTDIR}\Olmu-${VERSION}-installation.exe"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Olmu"
InstallDirRegKey HKCU "Software\Olmu" "Dossier"
SetCompressor /SOLID lzma

!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Olmu"
!define MUI_ICON "${STAGE}\share\olmu\olmu.ico"
!define MUI_UNICON "${STAGE}\share\olmu\olmu.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\olmu.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Lancer Olmu"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "Olmu"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation d'Olmu"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "Olmu"

Section "Olmu" SecOlmu
  SectionIn RO
  ; A running copy must be closed first: its files cannot be replaced.
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\Desinstaller.exe"

  CreateDirectory "$SMPROGRAMS\Olmu"
  CreateShortCut "$SMPROGRAMS\Olmu\Olmu.lnk" "$INSTDIR\bin\olmu.exe" "" "$INSTDIR\bin\olmu.exe" 0
  CreateShortCut "$SMPROGRAMS\Olmu\Guide de l'utilisateur.lnk" "$INSTDIR\share\olmu\guide\index.html"
  CreateShortCut "$SMPROGRAMS\Olmu\Désinstaller Olmu.lnk" "$INSTDIR\Desinstaller.exe"

  WriteRegStr HKCU "Software\Olmu" "Dossier" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "Olmu"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "Olmu"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\bin\olmu.exe"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Desinstaller.exe"'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The program only: the data folder (%LOCALAPPDATA%\Olmu, or the one given
  ; by --data / OLMU_DATA) is the user's and stays.
  RMDir /r "$INSTDIR\bin"
  RMDir /r "$INSTDIR\share"
  Delete "$INSTDIR\Desinstaller.exe"
  RMDir "$INSTDIR"
  RMDir /r "$SMPROGRAMS\Olmu"
  DeleteRegKey HKCU "${UNINST_KEY}"
  DeleteRegKey HKCU "Software\Olmu"
SectionEnd
