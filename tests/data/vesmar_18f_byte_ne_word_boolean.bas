' Vesmar Comparison test for 18F devices
'
    Declare Reminders = Off
    Device = 18F452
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
    Dim Bytein1 As Byte
    Dim Wordin2 As Word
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
    Bytein1 = 0
    Wordin2 = 2
    If Bytein1 <> Wordin2 And Bytein1 <> Wordin2 Then 
      HRSOut "0 <> 2" : Gosub _Yes
    Else
      HRSOut "0 = 2" : Gosub _No
    Endif
'-----------------
    Bytein1 = 1
    Wordin2 = 1
    If Bytein1 <> Wordin2 And Bytein1 <> Wordin2 Then 
      HRSOut "1 <> 1" : Gosub _No
    Else
      HRSOut "1 = 1" : Gosub _Yes
    Endif
'-----------------
    Stop
