VERSION 5.00
Begin VB.UserControl ctlGauge 
   ClientHeight    =   1200
   ClientLeft      =   0
   ClientTop       =   0
   ClientWidth     =   3600
   ScaleHeight     =   1200
   ScaleWidth      =   3600
   Begin VB.PictureBox picBar 
      Height          =   375
      Left            =   120
      ScaleHeight     =   315
      ScaleWidth      =   3315
      TabIndex        =   0
      Top             =   120
      Width           =   3375
      Begin VB.Label lblValue 
         Alignment       =   2  '中央揃え
         Caption         =   "0%"
         Height          =   255
         Left            =   0
         TabIndex        =   1
         Top             =   0
         Width           =   3315
      End
   End
End
Attribute VB_Name = "ctlGauge"
Attribute VB_GlobalNameSpace = False
Attribute VB_Creatable = True
Attribute VB_PredeclaredId = False
Attribute VB_Exposed = False
Option Explicit
'既定のプロパティ値:
Const m_def_Max = 100
Const m_def_Value = 0
'プロパティ変数:
Dim m_Max As Long
Dim m_Value As Long
Private mcurPrice As Currency, mdtmDue As Date
Private mintInt As Integer
'イベント宣言:
Event Changed()

Public Property Get Max() As Long
    Max = m_Max
End Property

Public Property Let Max(ByVal New_Max As Long)
    m_Max = New_Max
    PropertyChanged "Max"
End Property

Public Property Get Value() As Long
    Value = m_Value
End Property
