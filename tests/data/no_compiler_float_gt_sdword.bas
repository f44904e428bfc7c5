    Dim Floatin1 As Float
    Dim sDwordin2 As SDword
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
    Floatin1 = -2147483648
    sDwordin2 = 1
    If Floatin1 > sDwordin2 Then 
      HRSOut "-2147483648 > 1" : Gosub _No
    Else
      HRSOut "-2147483648 <= 1" : Gosub _Yes
    Endif
'-----------------
    Floatin1 = -1073741824
    sDwordin2 = 0
    If Floatin1 > sDwordin2 Then 
      HRSOut "-1073741824 > 0" : Gosub _No
    Else
      HRSOut "-1073741824 <= 0" : Gosub _Yes
    Endif
'-----------------
    Stop
