' Vesmar Comparison test for enhanced 14-bit core devices
'
    Declare Reminders = Off
    Device = 16F1939
    Declare Xtal = 4
'
    Declare Optimiser_Level = 1
    Declare Dead_Code_Remove = On
'
    Declare Hserial_Baud = 9600
    Declare Hserial_RCSTA = %10010000
    Declare Hserial_TXSTA = %00100100
    Declare Hserial_Clear = On
'
    Dim sBytein1 As SByte
'
'-----------------
    Goto Main
'
'-----------------
_Yes:
    HRSOut " Yes\r"
    Return
'
'-----------------
_No:
    HRSOut " No ********\r"
    Return
'
'-----------------
Main:
    sBytein1 = -1
    If sBytein1 < 0 Then 
      HRSOut "-1 < 0" : Gosub _Yes
    Else
      HRSOut "-1 >= 0" : Gosub _No
    Endif
'-----------------
    sBytein1 = 0
    If sBytein1 < 0 Then 
      HRSOut "0 < 0" : Gosub _No
    Else
      HRSOut "0 >= 0" : Gosub _Yes
    Endif
'-----------------
    Stop
