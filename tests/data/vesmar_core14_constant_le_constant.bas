' Vesmar Comparison test for standard 14-bit core devices
'
    Declare Reminders = Off
    Device = 16F877
    Declare Xtal = 4
'
    Declare Hserial_Baud = 9600
    Declare Hserial_RCSTA = %10010000
    Declare Hserial_TXSTA = %00100100
    Declare Hserial_Clear = On
'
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
    If 1 <= 0 Then 
      HRSOut "1 <= 0" : Gosub _No
    Else
      HRSOut "1 > 0" : Gosub _Yes
    Endif
'-----------------
    If 0 <= -1 Then 
      HRSOut "0 <= -1" : Gosub _No
    Else
      HRSOut "0 > -1" : Gosub _Yes
    Endif
'-----------------
    If -1 <= 0 Then 
      HRSOut "-1 <= 0" : Gosub _Yes
    Else
      HRSOut "-1 > 0" : Gosub _No
    Endif
'-----------------
    Stop
