VERSION 5.00
Begin VB.Form frmOwner 
   Caption         =   "所有者"
   ClientHeight    =   3195
   ClientLeft      =   60
   ClientTop       =   345
   ClientWidth     =   4680
   LinkTopic       =   "Form1"
   ScaleHeight     =   3195
   ScaleWidth      =   4680
   StartUpPosition =   3  'Windows の既定値
   Begin VB.Frame fraName 
      Caption         =   "名前"
      Height          =   1215
      Left            =   120
      TabIndex        =   0
      Top             =   120
      Width           =   4455
      Begin VB.TextBox txtName 
         Height          =   375
         Left            =   240
         TabIndex        =   1
         Text            =   "Private mstrBad As String"
         Top             =   360
         Width           =   3975
      End
   End
   Begin VB.CommandButton cmdOK 
      Caption         =   "OK"
      Height          =   375
      Left            =   3360
      TabIndex        =   2
      Top             =   2640
      Width           =   1215
   End
End
Attribute VB_Name = "frmOwner"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = False
Attribute VB_PredeclaredId = True
Attribute VB_Exposed = False
Option Explicit

' 呼び出し元のフォーム
Private mfrmOwner As Form
Private m_blnDirty As Boolean
Private mrsData As ADODB.Recordset
Private mA As Long
Private MA As Long
Private WithEvents mtxtName As TextBox
Attribute mtxtName.VB_VarHelpID = -1
Global gintCount As Integer

Private Sub cmdOK_Click()
    Unload Me
End Sub
