Attribute VB_Name = "basGlobals"
'==============================
' ‹¤’Ê‚Ì•Ï”
'==============================
Option Explicit

#If VBA7 Then
Private Declare PtrSafe Function GetTickCount Lib "kernel32" () As Long
#Else
Private Declare Function GetTickCount Lib "kernel32" () As Long
#End If

DefStr S
Public gstrUser As String        ' ƒƒOƒIƒ“’†‚Ì—˜—pÒ
Global glngCount As Long
Private sName
Private lIndex As Long
Private oParent As Object
Public Const APP_NAME As String = "ó’: ŠÇ—"
Dim mstrPath$, mintMode%

Public Sub Main()
    Dim strTmp As String
End Sub
