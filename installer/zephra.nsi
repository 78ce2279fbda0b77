; The Windows installer: everything in the staged program folder (the programs and the data
; files) goes to the user's program files folder, with a start-menu entry, a menu folder
; holding the toy's and the uninstaller's shortcuts, a desktop shortcut and the uninstall
; registration that zephra-uninstall.exe removes again.
; makensis -DSTAGE=<stage folder> -DOUTFILE=<setup.exe> installer/zephra.nsi
Target amd64-unicode
Unicode true
!ifndef STAGE
  !error "STAGE must name the staged program folder"
!endif
!ifndef OUTFILE
  !define OUTFILE "zephra-setup.exe"
!endif
!ifndef VERSION
  !define VERSION "1.0"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pomly_Zephra"

Name "Zephra"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\qlx\Zephra"
SetCompressor /SOLID lzma
Page directory
Page instfiles

Section "Zephra"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  ; The toy reads and writes its files in its own folder, so its shortcuts start it there.
  CreateDirectory "$SMPROGRAMS\PomlyDesktopToys\Zephra"
  CreateShortcut "$SMPROGRAMS\PomlyDesktopToys\Zephra\Zephra.lnk" "$INSTDIR\zephra.exe"
  CreateShortcut "$SMPROGRAMS\PomlyDesktopToys\Zephra\Uninstall Zephra.lnk" "$INSTDIR\zephra-uninstall.exe"
  CreateShortcut "$STARTMENU\Zephra.lnk" "$INSTDIR\zephra.exe"
  CreateShortcut "$DESKTOP\Zephra.lnk" "$INSTDIR\zephra.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Zephra"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Pomly"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\zephra-uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd
