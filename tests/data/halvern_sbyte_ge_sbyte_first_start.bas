' Halvern Comparison test
'
    Dim sBytein1 As SByte
    Dim sBytein2 As SByte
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
    sBytein1 = 127
    sBytein2 = 127
    If sBytein1 >= sBytein2 Then 
      HRSOut "127 >= 127" : Gosub _Yes
    Else
      HRSOut "127 < 127" : Gosub _No
    Endif
'-----------------
    sBytein1 = 126
    sBytein2 = 126
    If sBytein1 >= sBytein2 Then 
      HRSOut "126 >= 126" : Gosub _Yes
    Else
      HRSOut "126 < 126" : Gosub _No
    Endif
'-----------------
    sBytein1 = 125
    sBytein2 = 125
    If sBytein1 >= sBytein2 Then 
      HRSOut "125 >= 125" : Gosub _Yes
    Else
      HRSOut "125 < 125" : Gosub _No
    Endif
'-----------------
    sBytein1 = 124
    sBytein2 = 124
    If sBytein1 >= sBytein2 Then 
      HRSOut "124 >= 124" : Gosub _Yes
    Else
      HRSOut "124 < 124" : Gosub _No
    Endif
'-----------------
    sBytein1 = 123
    sBytein2 = 123
    If sBytein1 >= sBytein2 Then 
      HRSOut "123 >= 123" : Gosub _Yes
    Else
      HRSOut "123 < 123" : Gosub _No
    Endif
'-----------------
    sBytein1 = 122
    sBytein2 = 122
    If sBytein1 >= sBytein2 Then 
      HRSOut "122 >= 122" : Gosub _Yes
    Else
      HRSOut "122 < 122" : Gosub _No
    Endif
'-----------------
    sBytein1 = 121
    sBytein2 = 121
    If sBytein1 >= sBytein2 Then 
      HRSOut "121 >= 121" : Gosub _Yes
    Else
      HRSOut "121 < 121" : Gosub _No
    Endif
'-----------------
    sBytein1 = 120
    sBytein2 = 120
    If sBytein1 >= sBytein2 Then 
      HRSOut "120 >= 120" : Gosub _Yes
    Else
      HRSOut "120 < 120" : Gosub _No
    Endif
'-----------------
    sBytein1 = 119
    sBytein2 = 119
    If sBytein1 >= sBytein2 Then 
      HRSOut "119 >= 119" : Gosub _Yes
    Else
      HRSOut "119 < 119" : Gosub _No
    Endif
'-----------------
    sBytein1 = 118
    sBytein2 = 118
    If sBytein1 >= sBytein2 Then 
      HRSOut "118 >= 118" : Gosub _Yes
    Else
      HRSOut "118 < 118" : Gosub _No
    Endif
'-----------------
    sBytein1 = 117
    sBytein2 = 117
    If sBytein1 >= sBytein2 Then 
      HRSOut "117 >= 117" : Gosub _Yes
    Else
      HRSOut "117 < 117" : Gosub _No
    Endif
'-----------------
    sBytein1 = 116
    sBytein2 = 116
    If sBytein1 >= sBytein2 Then 
      HRSOut "116 >= 116" : Gosub _Yes
    Else
      HRSOut "116 < 116" : Gosub _No
    Endif
'-----------------
    sBytein1 = 115
    sBytein2 = 115
    If sBytein1 >= sBytein2 Then 
      HRSOut "115 >= 115" : Gosub _Yes
    Else
      HRSOut "115 < 115" : Gosub _No
    Endif
'-----------------
    sBytein1 = 114
    sBytein2 = 114
    If sBytein1 >= sBytein2 Then 
      HRSOut "114 >= 114" : Gosub _Yes
    Else
      HRSOut "114 < 114" : Gosub _No
    Endif
'-----------------
    sBytein1 = 113
    sBytein2 = 113
    If sBytein1 >= sBytein2 Then 
      HRSOut "113 >= 113" : Gosub _Yes
    Else
      HRSOut "113 < 113" : Gosub _No
    Endif
'-----------------
    sBytein1 = 112
    sBytein2 = 112
    If sBytein1 >= sBytein2 Then 
      HRSOut "112 >= 112" : Gosub _Yes
    Else
      HRSOut "112 < 112" : Gosub _No
    Endif
'-----------------
    sBytein1 = 111
    sBytein2 = 111
    If sBytein1 >= sBytein2 Then 
      HRSOut "111 >= 111" : Gosub _Yes
    Else
      HRSOut "111 < 111" : Gosub _No
    Endif
'-----------------
    sBytein1 = 110
    sBytein2 = 110
    If sBytein1 >= sBytein2 Then 
      HRSOut "110 >= 110" : Gosub _Yes
    Else
      HRSOut "110 < 110" : Gosub _No
    Endif
'-----------------
    sBytein1 = 109
    sBytein2 = 109
    If sBytein1 >= sBytein2 Then 
      HRSOut "109 >= 109" : Gosub _Yes
    Else
      HRSOut "109 < 109" : Gosub _No
    Endif
'-----------------
    sBytein1 = 108
    sBytein2 = 108
    If sBytein1 >= sBytein2 Then 
      HRSOut "108 >= 108" : Gosub _Yes
    Else
      HRSOut "108 < 108" : Gosub _No
    Endif
'-----------------
    sBytein1 = 107
    sBytein2 = 107
    If sBytein1 >= sBytein2 Then 
      HRSOut "107 >= 107" : Gosub _Yes
    Else
      HRSOut "107 < 107" : Gosub _No
    Endif
'-----------------
    sBytein1 = 106
    sBytein2 = 106
    If sBytein1 >= sBytein2 Then 
      HRSOut "106 >= 106" : Gosub _Yes
    Else
      HRSOut "106 < 106" : Gosub _No
    Endif
'-----------------
    sBytein1 = 105
    sBytein2 = 105
    If sBytein1 >= sBytein2 Then 
      HRSOut "105 >= 105" : Gosub _Yes
    Else
      HRSOut "105 < 105" : Gosub _No
    Endif
'-----------------
    sBytein1 = 104
    sBytein2 = 104
    If sBytein1 >= sBytein2 Then 
      HRSOut "104 >= 104" : Gosub _Yes
    Else
      HRSOut "104 < 104" : Gosub _No
    Endif
'-----------------
    sBytein1 = 103
    sBytein2 = 103
    If sBytein1 >= sBytein2 Then 
      HRSOut "103 >= 103" : Gosub _Yes
    Else
      HRSOut "103 < 103" : Gosub _No
    Endif
'-----------------
    sBytein1 = 102
    sBytein2 = 102
    If sBytein1 >= sBytein2 Then 
      HRSOut "102 >= 102" : Gosub _Yes
    Else
      HRSOut "102 < 102" : Gosub _No
    Endif
'-----------------
    sBytein1 = 101
    sBytein2 = 101
    If sBytein1 >= sBytein2 Then 
      HRSOut "101 >= 101" : Gosub _Yes
    Else
      HRSOut "101 < 101" : Gosub _No
    Endif
'-----------------
    sBytein1 = 100
    sBytein2 = 100
    If sBytein1 >= sBytein2 Then 
      HRSOut "100 >= 100" : Gosub _Yes
    Else
      HRSOut "100 < 100" : Gosub _No
    Endif
'-----------------
    sBytein1 = 99
    sBytein2 = 99
    If sBytein1 >= sBytein2 Then 
      HRSOut "99 >= 99" : Gosub _Yes
    Else
      HRSOut "99 < 99" : Gosub _No
    Endif
'-----------------
    sBytein1 = 98
    sBytein2 = 98
    If sBytein1 >= sBytein2 Then 
      HRSOut "98 >= 98" : Gosub _Yes
    Else
      HRSOut "98 < 98" : Gosub _No
    Endif
'-----------------
    sBytein1 = 97
    sBytein2 = 97
    If sBytein1 >= sBytein2 Then 
      HRSOut "97 >= 97" : Gosub _Yes
    Else
      HRSOut "97 < 97" : Gosub _No
    Endif
'-----------------
    sBytein1 = 96
    sBytein2 = 96
    If sBytein1 >= sBytein2 Then 
      HRSOut "96 >= 96" : Gosub _Yes
    Else
      HRSOut "96 < 96" : Gosub _No
    Endif
'-----------------
    sBytein1 = 95
    sBytein2 = 95
    If sBytein1 >= sBytein2 Then 
      HRSOut "95 >= 95" : Gosub _Yes
    Else
      HRSOut "95 < 95" : Gosub _No
    Endif
'-----------------
    sBytein1 = 94
    sBytein2 = 94
    If sBytein1 >= sBytein2 Then 
      HRSOut "94 >= 94" : Gosub _Yes
    Else
      HRSOut "94 < 94" : Gosub _No
    Endif
'-----------------
    sBytein1 = 93
    sBytein2 = 93
    If sBytein1 >= sBytein2 Then 
      HRSOut "93 >= 93" : Gosub _Yes
    Else
      HRSOut "93 < 93" : Gosub _No
    Endif
'-----------------
    sBytein1 = 92
    sBytein2 = 92
    If sBytein1 >= sBytein2 Then 
      HRSOut "92 >= 92" : Gosub _Yes
    Else
      HRSOut "92 < 92" : Gosub _No
    Endif
'-----------------
    sBytein1 = 91
    sBytein2 = 91
    If sBytein1 >= sBytein2 Then 
      HRSOut "91 >= 91" : Gosub _Yes
    Else
      HRSOut "91 < 91" : Gosub _No
    Endif
'-----------------
    sBytein1 = 90
    sBytein2 = 90
    If sBytein1 >= sBytein2 Then 
      HRSOut "90 >= 90" : Gosub _Yes
    Else
      HRSOut "90 < 90" : Gosub _No
    Endif
'-----------------
    sBytein1 = 89
    sBytein2 = 89
    If sBytein1 >= sBytein2 Then 
      HRSOut "89 >= 89" : Gosub _Yes
    Else
      HRSOut "89 < 89" : Gosub _No
    Endif
'-----------------
    sBytein1 = 88
    sBytein2 = 88
    If sBytein1 >= sBytein2 Then 
      HRSOut "88 >= 88" : Gosub _Yes
    Else
      HRSOut "88 < 88" : Gosub _No
    Endif
'-----------------
    sBytein1 = 87
    sBytein2 = 87
    If sBytein1 >= sBytein2 Then 
      HRSOut "87 >= 87" : Gosub _Yes
    Else
      HRSOut "87 < 87" : Gosub _No
    Endif
'-----------------
    sBytein1 = 86
    sBytein2 = 86
    If sBytein1 >= sBytein2 Then 
      HRSOut "86 >= 86" : Gosub _Yes
    Else
      HRSOut "86 < 86" : Gosub _No
    Endif
'-----------------
    sBytein1 = 85
    sBytein2 = 85
    If sBytein1 >= sBytein2 Then 
      HRSOut "85 >= 85" : Gosub _Yes
    Else
      HRSOut "85 < 85" : Gosub _No
    Endif
'-----------------
    sBytein1 = 84
    sBytein2 = 84
    If sBytein1 >= sBytein2 Then 
      HRSOut "84 >= 84" : Gosub _Yes
    Else
      HRSOut "84 < 84" : Gosub _No
    Endif
'-----------------
    sBytein1 = 83
    sBytein2 = 83
    If sBytein1 >= sBytein2 Then 
      HRSOut "83 >= 83" : Gosub _Yes
    Else
      HRSOut "83 < 83" : Gosub _No
    Endif
'-----------------
    sBytein1 = 82
    sBytein2 = 82
    If sBytein1 >= sBytein2 Then 
      HRSOut "82 >= 82" : Gosub _Yes
    Else
      HRSOut "82 < 82" : Gosub _No
    Endif
'-----------------
    sBytein1 = 81
    sBytein2 = 81
    If sBytein1 >= sBytein2 Then 
      HRSOut "81 >= 81" : Gosub _Yes
    Else
      HRSOut "81 < 81" : Gosub _No
    Endif
'-----------------
    sBytein1 = 80
    sBytein2 = 80
    If sBytein1 >= sBytein2 Then 
      HRSOut "80 >= 80" : Gosub _Yes
    Else
      HRSOut "80 < 80" : Gosub _No
    Endif
'-----------------
    sBytein1 = 79
    sBytein2 = 79
    If sBytein1 >= sBytein2 Then 
      HRSOut "79 >= 79" : Gosub _Yes
    Else
      HRSOut "79 < 79" : Gosub _No
    Endif
'-----------------
    sBytein1 = 78
    sBytein2 = 78
    If sBytein1 >= sBytein2 Then 
      HRSOut "78 >= 78" : Gosub _Yes
    Else
      HRSOut "78 < 78" : Gosub _No
    Endif
'-----------------
    sBytein1 = 77
    sBytein2 = 77
    If sBytein1 >= sBytein2 Then 
      HRSOut "77 >= 77" : Gosub _Yes
    Else
      HRSOut "77 < 77" : Gosub _No
    Endif
'-----------------
    sBytein1 = 76
    sBytein2 = 76
    If sBytein1 >= sBytein2 Then 
      HRSOut "76 >= 76" : Gosub _Yes
    Else
      HRSOut "76 < 76" : Gosub _No
    Endif
'-----------------
    sBytein1 = 75
    sBytein2 = 75
    If sBytein1 >= sBytein2 Then 
      HRSOut "75 >= 75" : Gosub _Yes
    Else
      HRSOut "75 < 75" : Gosub _No
    Endif
'-----------------
    sBytein1 = 74
    sBytein2 = 74
    If sBytein1 >= sBytein2 Then 
      HRSOut "74 >= 74" : Gosub _Yes
    Else
      HRSOut "74 < 74" : Gosub _No
    Endif
'-----------------
    sBytein1 = 73
    sBytein2 = 73
    If sBytein1 >= sBytein2 Then 
      HRSOut "73 >= 73" : Gosub _Yes
    Else
      HRSOut "73 < 73" : Gosub _No
    Endif
'-----------------
    sBytein1 = 72
    sBytein2 = 72
    If sBytein1 >= sBytein2 Then 
      HRSOut "72 >= 72" : Gosub _Yes
    Else
      HRSOut "72 < 72" : Gosub _No
    Endif
'-----------------
    sBytein1 = 71
    sBytein2 = 71
    If sBytein1 >= sBytein2 Then 
      HRSOut "71 >= 71" : Gosub _Yes
    Else
      HRSOut "71 < 71" : Gosub _No
    Endif
'-----------------
    sBytein1 = 70
    sBytein2 = 70
    If sBytein1 >= sBytein2 Then 
      HRSOut "70 >= 70" : Gosub _Yes
    Else
      HRSOut "70 < 70" : Gosub _No
    Endif
'-----------------
    sBytein1 = 69
    sBytein2 = 69
    If sBytein1 >= sBytein2 Then 
      HRSOut "69 >= 69" : Gosub _Yes
    Else
      HRSOut "69 < 69" : Gosub _No
    Endif
'-----------------
    sBytein1 = 68
    sBytein2 = 68
    If sBytein1 >= sBytein2 Then 
      HRSOut "68 >= 68" : Gosub _Yes
    Else
      HRSOut "68 < 68" : Gosub _No
    Endif
'-----------------
    sBytein1 = 67
    sBytein2 = 67
    If sBytein1 >= sBytein2 Then 
      HRSOut "67 >= 67" : Gosub _Yes
    Else
      HRSOut "67 < 67" : Gosub _No
    Endif
'-----------------
    sBytein1 = 66
    sBytein2 = 66
    If sBytein1 >= sBytein2 Then 
      HRSOut "66 >= 66" : Gosub _Yes
    Else
      HRSOut "66 < 66" : Gosub _No
    Endif
'-----------------
    sBytein1 = 65
    sBytein2 = 65
    If sBytein1 >= sBytein2 Then 
      HRSOut "65 >= 65" : Gosub _Yes
    Else
      HRSOut "65 < 65" : Gosub _No
    Endif
'-----------------
    sBytein1 = 64
    sBytein2 = 64
    If sBytein1 >= sBytein2 Then 
      HRSOut "64 >= 64" : Gosub _Yes
    Else
      HRSOut "64 < 64" : Gosub _No
    Endif
'-----------------
    sBytein1 = 63
    sBytein2 = 63
    If sBytein1 >= sBytein2 Then 
      HRSOut "63 >= 63" : Gosub _Yes
    Else
      HRSOut "63 < 63" : Gosub _No
    Endif
'-----------------
    sBytein1 = 62
    sBytein2 = 62
    If sBytein1 >= sBytein2 Then 
      HRSOut "62 >= 62" : Gosub _Yes
    Else
      HRSOut "62 < 62" : Gosub _No
    Endif
'-----------------
    sBytein1 = 61
    sBytein2 = 61
    If sBytein1 >= sBytein2 Then 
      HRSOut "61 >= 61" : Gosub _Yes
    Else
      HRSOut "61 < 61" : Gosub _No
    Endif
'-----------------
    sBytein1 = 60
    sBytein2 = 60
    If sBytein1 >= sBytein2 Then 
      HRSOut "60 >= 60" : Gosub _Yes
    Else
      HRSOut "60 < 60" : Gosub _No
    Endif
'-----------------
    sBytein1 = 59
    sBytein2 = 59
    If sBytein1 >= sBytein2 Then 
      HRSOut "59 >= 59" : Gosub _Yes
    Else
      HRSOut "59 < 59" : Gosub _No
    Endif
'-----------------
    sBytein1 = 58
    sBytein2 = 58
    If sBytein1 >= sBytein2 Then 
      HRSOut "58 >= 58" : Gosub _Yes
    Else
      HRSOut "58 < 58" : Gosub _No
    Endif
'-----------------
    sBytein1 = 57
    sBytein2 = 57
    If sBytein1 >= sBytein2 Then 
      HRSOut "57 >= 57" : Gosub _Yes
    Else
      HRSOut "57 < 57" : Gosub _No
    Endif
'-----------------
    sBytein1 = 56
    sBytein2 = 56
    If sBytein1 >= sBytein2 Then 
      HRSOut "56 >= 56" : Gosub _Yes
    Else
      HRSOut "56 < 56" : Gosub _No
    Endif
'-----------------
    sBytein1 = 55
    sBytein2 = 55
    If sBytein1 >= sBytein2 Then 
      HRSOut "55 >= 55" : Gosub _Yes
    Else
      HRSOut "55 < 55" : Gosub _No
    Endif
'-----------------
    sBytein1 = 54
    sBytein2 = 54
    If sBytein1 >= sBytein2 Then 
      HRSOut "54 >= 54" : Gosub _Yes
    Else
      HRSOut "54 < 54" : Gosub _No
    Endif
'-----------------
    sBytein1 = 53
    sBytein2 = 53
    If sBytein1 >= sBytein2 Then 
      HRSOut "53 >= 53" : Gosub _Yes
    Else
      HRSOut "53 < 53" : Gosub _No
    Endif
'-----------------
    sBytein1 = 52
    sBytein2 = 52
    If sBytein1 >= sBytein2 Then 
      HRSOut "52 >= 52" : Gosub _Yes
    Else
      HRSOut "52 < 52" : Gosub _No
    Endif
'-----------------
    sBytein1 = 51
    sBytein2 = 51
    If sBytein1 >= sBytein2 Then 
      HRSOut "51 >= 51" : Gosub _Yes
    Else
      HRSOut "51 < 51" : Gosub _No
    Endif
'-----------------
    sBytein1 = 50
    sBytein2 = 50
    If sBytein1 >= sBytein2 Then 
      HRSOut "50 >= 50" : Gosub _Yes
    Else
      HRSOut "50 < 50" : Gosub _No
    Endif
'-----------------
    sBytein1 = 49
    sBytein2 = 49
    If sBytein1 >= sBytein2 Then 
      HRSOut "49 >= 49" : Gosub _Yes
    Else
      HRSOut "49 < 49" : Gosub _No
    Endif
'-----------------
    sBytein1 = 48
    sBytein2 = 48
    If sBytein1 >= sBytein2 Then 
      HRSOut "48 >= 48" : Gosub _Yes
    Else
      HRSOut "48 < 48" : Gosub _No
    Endif
'-----------------
    sBytein1 = 47
    sBytein2 = 47
    If sBytein1 >= sBytein2 Then 
      HRSOut "47 >= 47" : Gosub _Yes
    Else
      HRSOut "47 < 47" : Gosub _No
    Endif
'-----------------
    sBytein1 = 46
    sBytein2 = 46
    If sBytein1 >= sBytein2 Then 
      HRSOut "46 >= 46" : Gosub _Yes
    Else
      HRSOut "46 < 46" : Gosub _No
    Endif
'-----------------
    sBytein1 = 45
    sBytein2 = 45
    If sBytein1 >= sBytein2 Then 
      HRSOut "45 >= 45" : Gosub _Yes
    Else
      HRSOut "45 < 45" : Gosub _No
    Endif
'-----------------
    sBytein1 = 44
    sBytein2 = 44
    If sBytein1 >= sBytein2 Then 
      HRSOut "44 >= 44" : Gosub _Yes
    Else
      HRSOut "44 < 44" : Gosub _No
    Endif
'-----------------
    sBytein1 = 43
    sBytein2 = 43
    If sBytein1 >= sBytein2 Then 
      HRSOut "43 >= 43" : Gosub _Yes
    Else
      HRSOut "43 < 43" : Gosub _No
    Endif
'-----------------
    sBytein1 = 42
    sBytein2 = 42
    If sBytein1 >= sBytein2 Then 
      HRSOut "42 >= 42" : Gosub _Yes
    Else
      HRSOut "42 < 42" : Gosub _No
    Endif
'-----------------
    sBytein1 = 41
    sBytein2 = 41
    If sBytein1 >= sBytein2 Then 
      HRSOut "41 >= 41" : Gosub _Yes
    Else
      HRSOut "41 < 41" : Gosub _No
    Endif
'-----------------
    sBytein1 = 40
    sBytein2 = 40
    If sBytein1 >= sBytein2 Then 
      HRSOut "40 >= 40" : Gosub _Yes
    Else
      HRSOut "40 < 40" : Gosub _No
    Endif
'-----------------
    sBytein1 = 39
    sBytein2 = 39
    If sBytein1 >= sBytein2 Then 
      HRSOut "39 >= 39" : Gosub _Yes
    Else
      HRSOut "39 < 39" : Gosub _No
    Endif
'-----------------
    sBytein1 = 38
    sBytein2 = 38
    If sBytein1 >= sBytein2 Then 
      HRSOut "38 >= 38" : Gosub _Yes
    Else
      HRSOut "38 < 38" : Gosub _No
    Endif
'-----------------
    sBytein1 = 37
    sBytein2 = 37
    If sBytein1 >= sBytein2 Then 
      HRSOut "37 >= 37" : Gosub _Yes
    Else
      HRSOut "37 < 37" : Gosub _No
    Endif
'-----------------
    sBytein1 = 36
    sBytein2 = 36
    If sBytein1 >= sBytein2 Then 
      HRSOut "36 >= 36" : Gosub _Yes
    Else
      HRSOut "36 < 36" : Gosub _No
    Endif
'-----------------
    sBytein1 = 35
    sBytein2 = 35
    If sBytein1 >= sBytein2 Then 
      HRSOut "35 >= 35" : Gosub _Yes
    Else
      HRSOut "35 < 35" : Gosub _No
    Endif
'-----------------
    sBytein1 = 34
    sBytein2 = 34
    If sBytein1 >= sBytein2 Then 
      HRSOut "34 >= 34" : Gosub _Yes
    Else
      HRSOut "34 < 34" : Gosub _No
    Endif
'-----------------
    sBytein1 = 33
    sBytein2 = 33
    If sBytein1 >= sBytein2 Then 
      HRSOut "33 >= 33" : Gosub _Yes
    Else
      HRSOut "33 < 33" : Gosub _No
    Endif
'-----------------
    sBytein1 = 32
    sBytein2 = 32
    If sBytein1 >= sBytein2 Then 
      HRSOut "32 >= 32" : Gosub _Yes
    Else
      HRSOut "32 < 32" : Gosub _No
    Endif
'-----------------
    sBytein1 = 31
    sBytein2 = 31
    If sBytein1 >= sBytein2 Then 
      HRSOut "31 >= 31" : Gosub _Yes
    Else
      HRSOut "31 < 31" : Gosub _No
    Endif
'-----------------
    sBytein1 = 30
    sBytein2 = 30
    If sBytein1 >= sBytein2 Then 
      HRSOut "30 >= 30" : Gosub _Yes
    Else
      HRSOut "30 < 30" : Gosub _No
    Endif
'-----------------
    sBytein1 = 29
    sBytein2 = 29
    If sBytein1 >= sBytein2 Then 
      HRSOut "29 >= 29" : Gosub _Yes
    Else
      HRSOut "29 < 29" : Gosub _No
    Endif
'-----------------
    sBytein1 = 28
    sBytein2 = 28
    If sBytein1 >= sBytein2 Then 
      HRSOut "28 >= 28" : Gosub _Yes
    Else
      HRSOut "28 < 28" : Gosub _No
    Endif
'-----------------
    sBytein1 = 27
    sBytein2 = 27
    If sBytein1 >= sBytein2 Then 
      HRSOut "27 >= 27" : Gosub _Yes
    Else
      HRSOut "27 < 27" : Gosub _No
    Endif
'-----------------
    sBytein1 = 26
    sBytein2 = 26
    If sBytein1 >= sBytein2 Then 
      HRSOut "26 >= 26" : Gosub _Yes
    Else
      HRSOut "26 < 26" : Gosub _No
    Endif
'-----------------
    sBytein1 = 25
    sBytein2 = 25
    If sBytein1 >= sBytein2 Then 
      HRSOut "25 >= 25" : Gosub _Yes
    Else
      HRSOut "25 < 25" : Gosub _No
    Endif
'-----------------
    sBytein1 = 24
    sBytein2 = 24
    If sBytein1 >= sBytein2 Then 
      HRSOut "24 >= 24" : Gosub _Yes
    Else
      HRSOut "24 < 24" : Gosub _No
    Endif
'-----------------
    sBytein1 = 23
    sBytein2 = 23
    If sBytein1 >= sBytein2 Then 
      HRSOut "23 >= 23" : Gosub _Yes
    Else
      HRSOut "23 < 23" : Gosub _No
    Endif
'-----------------
    sBytein1 = 22
    sBytein2 = 22
    If sBytein1 >= sBytein2 Then 
      HRSOut "22 >= 22" : Gosub _Yes
    Else
      HRSOut "22 < 22" : Gosub _No
    Endif
'-----------------
    sBytein1 = 21
    sBytein2 = 21
    If sBytein1 >= sBytein2 Then 
      HRSOut "21 >= 21" : Gosub _Yes
    Else
      HRSOut "21 < 21" : Gosub _No
    Endif
'-----------------
    sBytein1 = 20
    sBytein2 = 20
    If sBytein1 >= sBytein2 Then 
      HRSOut "20 >= 20" : Gosub _Yes
    Else
      HRSOut "20 < 20" : Gosub _No
    Endif
'-----------------
    sBytein1 = 19
    sBytein2 = 19
    If sBytein1 >= sBytein2 Then 
      HRSOut "19 >= 19" : Gosub _Yes
    Else
      HRSOut "19 < 19" : Gosub _No
    Endif
'-----------------
    sBytein1 = 18
    sBytein2 = 18
    If sBytein1 >= sBytein2 Then 
      HRSOut "18 >= 18" : Gosub _Yes
    Else
      HRSOut "18 < 18" : Gosub _No
    Endif
'-----------------
    sBytein1 = 17
    sBytein2 = 17
    If sBytein1 >= sBytein2 Then 
      HRSOut "17 >= 17" : Gosub _Yes
    Else
      HRSOut "17 < 17" : Gosub _No
    Endif
'-----------------
    sBytein1 = 16
    sBytein2 = 16
    If sBytein1 >= sBytein2 Then 
      HRSOut "16 >= 16" : Gosub _Yes
    Else
      HRSOut "16 < 16" : Gosub _No
    Endif
'-----------------
    sBytein1 = 15
    sBytein2 = 15
    If sBytein1 >= sBytein2 Then 
      HRSOut "15 >= 15" : Gosub _Yes
    Else
      HRSOut "15 < 15" : Gosub _No
    Endif
'-----------------
    sBytein1 = 14
    sBytein2 = 14
    If sBytein1 >= sBytein2 Then 
      HRSOut "14 >= 14" : Gosub _Yes
    Else
      HRSOut "14 < 14" : Gosub _No
    Endif
'-----------------
    sBytein1 = 13
    sBytein2 = 13
    If sBytein1 >= sBytein2 Then 
      HRSOut "13 >= 13" : Gosub _Yes
    Else
      HRSOut "13 < 13" : Gosub _No
    Endif
'-----------------
    sBytein1 = 12
    sBytein2 = 12
    If sBytein1 >= sBytein2 Then 
      HRSOut "12 >= 12" : Gosub _Yes
    Else
      HRSOut "12 < 12" : Gosub _No
    Endif
'-----------------
    sBytein1 = 11
    sBytein2 = 11
    If sBytein1 >= sBytein2 Then 
      HRSOut "11 >= 11" : Gosub _Yes
    Else
      HRSOut "11 < 11" : Gosub _No
    Endif
'-----------------
    sBytein1 = 10
    sBytein2 = 10
    If sBytein1 >= sBytein2 Then 
      HRSOut "10 >= 10" : Gosub _Yes
    Else
      HRSOut "10 < 10" : Gosub _No
    Endif
'-----------------
    sBytein1 = 9
    sBytein2 = 9
    If sBytein1 >= sBytein2 Then 
      HRSOut "9 >= 9" : Gosub _Yes
    Else
      HRSOut "9 < 9" : Gosub _No
    Endif
'-----------------
    sBytein1 = 8
    sBytein2 = 8
    If sBytein1 >= sBytein2 Then 
      HRSOut "8 >= 8" : Gosub _Yes
    Else
      HRSOut "8 < 8" : Gosub _No
    Endif
'-----------------
    sBytein1 = 7
    sBytein2 = 7
    If sBytein1 >= sBytein2 Then 
      HRSOut "7 >= 7" : Gosub _Yes
    Else
      HRSOut "7 < 7" : Gosub _No
    Endif
'-----------------
    sBytein1 = 6
    sBytein2 = 6
    If sBytein1 >= sBytein2 Then 
      HRSOut "6 >= 6" : Gosub _Yes
    Else
      HRSOut "6 < 6" : Gosub _No
    Endif
'-----------------
    sBytein1 = 5
    sBytein2 = 5
    If sBytein1 >= sBytein2 Then 
      HRSOut "5 >= 5" : Gosub _Yes
    Else
      HRSOut "5 < 5" : Gosub _No
    Endif
'-----------------
    sBytein1 = 4
    sBytein2 = 4
    If sBytein1 >= sBytein2 Then 
      HRSOut "4 >= 4" : Gosub _Yes
    Else
      HRSOut "4 < 4" : Gosub _No
    Endif
'-----------------
    sBytein1 = 3
    sBytein2 = 3
    If sBytein1 >= sBytein2 Then 
      HRSOut "3 >= 3" : Gosub _Yes
    Else
      HRSOut "3 < 3" : Gosub _No
    Endif
'-----------------
    sBytein1 = 2
    sBytein2 = 2
    If sBytein1 >= sBytein2 Then 
      HRSOut "2 >= 2" : Gosub _Yes
    Else
      HRSOut "2 < 2" : Gosub _No
    Endif
'-----------------
    sBytein1 = 1
    sBytein2 = 1
    If sBytein1 >= sBytein2 Then 
      HRSOut "1 >= 1" : Gosub _Yes
    Else
      HRSOut "1 < 1" : Gosub _No
    Endif
'-----------------
    sBytein1 = 0
    sBytein2 = 0
    If sBytein1 >= sBytein2 Then 
      HRSOut "0 >= 0" : Gosub _Yes
    Else
      HRSOut "0 < 0" : Gosub _No
    Endif
'-----------------
    sBytein1 = -1
    sBytein2 = -1
    If sBytein1 >= sBytein2 Then 
      HRSOut "-1 >= -1" : Gosub _Yes
    Else
      HRSOut "-1 < -1" : Gosub _No
    Endif
'-----------------
    sBytein1 = -2
    sBytein2 = -2
    If sBytein1 >= sBytein2 Then 
      HRSOut "-2 >= -2" : Gosub _Yes
    Else
      HRSOut "-2 < -2" : Gosub _No
    Endif
'-----------------
    sBytein1 = -3
    sBytein2 = -3
    If sBytein1 >= sBytein2 Then 
      HRSOut "-3 >= -3" : Gosub _Yes
    Else
      HRSOut "-3 < -3" : Gosub _No
    Endif
'-----------------
    sBytein1 = -4
    sBytein2 = -4
    If sBytein1 >= sBytein2 Then 
      HRSOut "-4 >= -4" : Gosub _Yes
    Else
      HRSOut "-4 < -4" : Gosub _No
    Endif
'-----------------
    sBytein1 = -5
    sBytein2 = -5
    If sBytein1 >= sBytein2 Then 
      HRSOut "-5 >= -5" : Gosub _Yes
    Else
      HRSOut "-5 < -5" : Gosub _No
    Endif
'-----------------
    sBytein1 = -6
    sBytein2 = -6
    If sBytein1 >= sBytein2 Then 
      HRSOut "-6 >= -6" : Gosub _Yes
    Else
      HRSOut "-6 < -6" : Gosub _No
    Endif
'-----------------
    sBytein1 = -7
    sBytein2 = -7
    If sBytein1 >= sBytein2 Then 
      HRSOut "-7 >= -7" : Gosub _Yes
    Else
      HRSOut "-7 < -7" : Gosub _No
    Endif
'-----------------
    sBytein1 = -8
    sBytein2 = -8
    If sBytein1 >= sBytein2 Then 
      HRSOut "-8 >= -8" : Gosub _Yes
    Else
      HRSOut "-8 < -8" : Gosub _No
    Endif
'-----------------
    sBytein1 = -9
    sBytein2 = -9
    If sBytein1 >= sBytein2 Then 
      HRSOut "-9 >= -9" : Gosub _Yes
    Else
      HRSOut "-9 < -9" : Gosub _No
    Endif
'-----------------
    sBytein1 = -10
    sBytein2 = -10
    If sBytein1 >= sBytein2 Then 
      HRSOut "-10 >= -10" : Gosub _Yes
    Else
      HRSOut "-10 < -10" : Gosub _No
    Endif
'-----------------
    sBytein1 = -11
    sBytein2 = -11
    If sBytein1 >= sBytein2 Then 
      HRSOut "-11 >= -11" : Gosub _Yes
    Else
      HRSOut "-11 < -11" : Gosub _No
    Endif
'-----------------
    sBytein1 = -12
    sBytein2 = -12
    If sBytein1 >= sBytein2 Then 
      HRSOut "-12 >= -12" : Gosub _Yes
    Else
      HRSOut "-12 < -12" : Gosub _No
    Endif
'-----------------
    sBytein1 = -13
    sBytein2 = -13
    If sBytein1 >= sBytein2 Then 
      HRSOut "-13 >= -13" : Gosub _Yes
    Else
      HRSOut "-13 < -13" : Gosub _No
    Endif
'-----------------
    sBytein1 = -14
    sBytein2 = -14
    If sBytein1 >= sBytein2 Then 
      HRSOut "-14 >= -14" : Gosub _Yes
    Else
      HRSOut "-14 < -14" : Gosub _No
    Endif
'-----------------
    sBytein1 = -15
    sBytein2 = -15
    If sBytein1 >= sBytein2 Then 
      HRSOut "-15 >= -15" : Gosub _Yes
    Else
      HRSOut "-15 < -15" : Gosub _No
    Endif
'-----------------
    sBytein1 = -16
    sBytein2 = -16
    If sBytein1 >= sBytein2 Then 
      HRSOut "-16 >= -16" : Gosub _Yes
    Else
      HRSOut "-16 < -16" : Gosub _No
    Endif
'-----------------
    sBytein1 = -17
    sBytein2 = -17
    If sBytein1 >= sBytein2 Then 
      HRSOut "-17 >= -17" : Gosub _Yes
    Else
      HRSOut "-17 < -17" : Gosub _No
    Endif
'-----------------
    sBytein1 = -18
    sBytein2 = -18
    If sBytein1 >= sBytein2 Then 
      HRSOut "-18 >= -18" : Gosub _Yes
    Else
      HRSOut "-18 < -18" : Gosub _No
    Endif
'-----------------
    sBytein1 = -19
    sBytein2 = -19
    If sBytein1 >= sBytein2 Then 
      HRSOut "-19 >= -19" : Gosub _Yes
    Else
      HRSOut "-19 < -19" : Gosub _No
    Endif
'-----------------
    sBytein1 = -20
    sBytein2 = -20
    If sBytein1 >= sBytein2 Then 
      HRSOut "-20 >= -20" : Gosub _Yes
    Else
      HRSOut "-20 < -20" : Gosub _No
    Endif
'-----------------
    sBytein1 = -21
    sBytein2 = -21
    If sBytein1 >= sBytein2 Then 
      HRSOut "-21 >= -21" : Gosub _Yes
    Else
      HRSOut "-21 < -21" : Gosub _No
    Endif
'-----------------
    sBytein1 = -22
    sBytein2 = -22
    If sBytein1 >= sBytein2 Then 
      HRSOut "-22 >= -22" : Gosub _Yes
    Else
      HRSOut "-22 < -22" : Gosub _No
    Endif
'-----------------
    sBytein1 = -23
    sBytein2 = -23
    If sBytein1 >= sBytein2 Then 
      HRSOut "-23 >= -23" : Gosub _Yes
    Else
      HRSOut "-23 < -23" : Gosub _No
    Endif
'-----------------
    sBytein1 = -24
    sBytein2 = -24
    If sBytein1 >= sBytein2 Then 
      HRSOut "-24 >= -24" : Gosub _Yes
    Else
      HRSOut "-24 < -24" : Gosub _No
    Endif
'-----------------
    sBytein1 = -25
    sBytein2 = -25
    If sBytein1 >= sBytein2 Then 
      HRSOut "-25 >= -25" : Gosub _Yes
    Else
      HRSOut "-25 < -25" : Gosub _No
    Endif
'-----------------
    sBytein1 = -26
    sBytein2 = -26
    If sBytein1 >= sBytein2 Then 
      HRSOut "-26 >= -26" : Gosub _Yes
    Else
      HRSOut "-26 < -26" : Gosub _No
    Endif
'-----------------
    sBytein1 = -27
    sBytein2 = -27
    If sBytein1 >= sBytein2 Then 
      HRSOut "-27 >= -27" : Gosub _Yes
    Else
      HRSOut "-27 < -27" : Gosub _No
    Endif
'-----------------
    sBytein1 = -28
    sBytein2 = -28
    If sBytein1 >= sBytein2 Then 
      HRSOut "-28 >= -28" : Gosub _Yes
    Else
      HRSOut "-28 < -28" : Gosub _No
    Endif
'-----------------
    sBytein1 = -29
    sBytein2 = -29
    If sBytein1 >= sBytein2 Then 
      HRSOut "-29 >= -29" : Gosub _Yes
    Else
      HRSOut "-29 < -29" : Gosub _No
    Endif
'-----------------
    sBytein1 = -30
    sBytein2 = -30
    If sBytein1 >= sBytein2 Then 
      HRSOut "-30 >= -30" : Gosub _Yes
    Else
      HRSOut "-30 < -30" : Gosub _No
    Endif
'-----------------
    sBytein1 = -31
    sBytein2 = -31
    If sBytein1 >= sBytein2 Then 
      HRSOut "-31 >= -31" : Gosub _Yes
    Else
      HRSOut "-31 < -31" : Gosub _No
    Endif
'-----------------
    sBytein1 = -32
    sBytein2 = -32
    If sBytein1 >= sBytein2 Then 
      HRSOut "-32 >= -32" : Gosub _Yes
    Else
      HRSOut "-32 < -32" : Gosub _No
    Endif
'-----------------
    sBytein1 = -33
    sBytein2 = -33
    If sBytein1 >= sBytein2 Then 
      HRSOut "-33 >= -33" : Gosub _Yes
    Else
      HRSOut "-33 < -33" : Gosub _No
    Endif
'-----------------
    sBytein1 = -34
    sBytein2 = -34
    If sBytein1 >= sBytein2 Then 
      HRSOut "-34 >= -34" : Gosub _Yes
    Else
      HRSOut "-34 < -34" : Gosub _No
    Endif
'-----------------
    sBytein1 = -35
    sBytein2 = -35
    If sBytein1 >= sBytein2 Then 
      HRSOut "-35 >= -35" : Gosub _Yes
    Else
      HRSOut "-35 < -35" : Gosub _No
    Endif
'-----------------
    sBytein1 = -36
    sBytein2 = -36
    If sBytein1 >= sBytein2 Then 
      HRSOut "-36 >= -36" : Gosub _Yes
    Else
      HRSOut "-36 < -36" : Gosub _No
    Endif
'-----------------
    sBytein1 = -37
    sBytein2 = -37
    If sBytein1 >= sBytein2 Then 
      HRSOut "-37 >= -37" : Gosub _Yes
    Else
      HRSOut "-37 < -37" : Gosub _No
    Endif
'-----------------
    sBytein1 = -38
    sBytein2 = -38
    If sBytein1 >= sBytein2 Then 
      HRSOut "-38 >= -38" : Gosub _Yes
    Else
      HRSOut "-38 < -38" : Gosub _No
    Endif
'-----------------
    sBytein1 = -39
    sBytein2 = -39
    If sBytein1 >= sBytein2 Then 
      HRSOut "-39 >= -39" : Gosub _Yes
    Else
      HRSOut "-39 < -39" : Gosub _No
    Endif
'-----------------
    sBytein1 = -40
    sBytein2 = -40
    If sBytein1 >= sBytein2 Then 
      HRSOut "-40 >= -40" : Gosub _Yes
    Else
      HRSOut "-40 < -40" : Gosub _No
    Endif
'-----------------
    sBytein1 = -41
    sBytein2 = -41
    If sBytein1 >= sBytein2 Then 
      HRSOut "-41 >= -41" : Gosub _Yes
    Else
      HRSOut "-41 < -41" : Gosub _No
    Endif
'-----------------
    sBytein1 = -42
    sBytein2 = -42
    If sBytein1 >= sBytein2 Then 
      HRSOut "-42 >= -42" : Gosub _Yes
    Else
      HRSOut "-42 < -42" : Gosub _No
    Endif
'-----------------
    sBytein1 = -43
    sBytein2 = -43
    If sBytein1 >= sBytein2 Then 
      HRSOut "-43 >= -43" : Gosub _Yes
    Else
      HRSOut "-43 < -43" : Gosub _No
    Endif
'-----------------
    sBytein1 = -44
    sBytein2 = -44
    If sBytein1 >= sBytein2 Then 
      HRSOut "-44 >= -44" : Gosub _Yes
    Else
      HRSOut "-44 < -44" : Gosub _No
    Endif
'-----------------
    sBytein1 = -45
    sBytein2 = -45
    If sBytein1 >= sBytein2 Then 
      HRSOut "-45 >= -45" : Gosub _Yes
    Else
      HRSOut "-45 < -45" : Gosub _No
    Endif
'-----------------
    sBytein1 = -46
    sBytein2 = -46
    If sBytein1 >= sBytein2 Then 
      HRSOut "-46 >= -46" : Gosub _Yes
    Else
      HRSOut "-46 < -46" : Gosub _No
    Endif
'-----------------
    sBytein1 = -47
    sBytein2 = -47
    If sBytein1 >= sBytein2 Then 
      HRSOut "-47 >= -47" : Gosub _Yes
    Else
      HRSOut "-47 < -47" : Gosub _No
    Endif
'-----------------
    sBytein1 = -48
    sBytein2 = -48
    If sBytein1 >= sBytein2 Then 
      HRSOut "-48 >= -48" : Gosub _Yes
    Else
      HRSOut "-48 < -48" : Gosub _No
    Endif
'-----------------
    sBytein1 = -49
    sBytein2 = -49
    If sBytein1 >= sBytein2 Then 
      HRSOut "-49 >= -49" : Gosub _Yes
    Else
      HRSOut "-49 < -49" : Gosub _No
    Endif
'-----------------
    sBytein1 = -50
    sBytein2 = -50
    If sBytein1 >= sBytein2 Then 
      HRSOut "-50 >= -50" : Gosub _Yes
    Else
      HRSOut "-50 < -50" : Gosub _No
    Endif
'-----------------
    sBytein1 = -51
    sBytein2 = -51
    If sBytein1 >= sBytein2 Then 
      HRSOut "-51 >= -51" : Gosub _Yes
    Else
      HRSOut "-51 < -51" : Gosub _No
    Endif
'-----------------
    sBytein1 = -52
    sBytein2 = -52
    If sBytein1 >= sBytein2 Then 
      HRSOut "-52 >= -52" : Gosub _Yes
    Else
      HRSOut "-52 < -52" : Gosub _No
    Endif
'-----------------
    sBytein1 = -53
    sBytein2 = -53
    If sBytein1 >= sBytein2 Then 
      HRSOut "-53 >= -53" : Gosub _Yes
    Else
      HRSOut "-53 < -53" : Gosub _No
    Endif
'-----------------
    sBytein1 = -54
    sBytein2 = -54
    If sBytein1 >= sBytein2 Then 
      HRSOut "-54 >= -54" : Gosub _Yes
    Else
      HRSOut "-54 < -54" : Gosub _No
    Endif
'-----------------
    sBytein1 = -55
    sBytein2 = -55
    If sBytein1 >= sBytein2 Then 
      HRSOut "-55 >= -55" : Gosub _Yes
    Else
      HRSOut "-55 < -55" : Gosub _No
    Endif
'-----------------
    sBytein1 = -56
    sBytein2 = -56
    If sBytein1 >= sBytein2 Then 
      HRSOut "-56 >= -56" : Gosub _Yes
    Else
      HRSOut "-56 < -56" : Gosub _No
    Endif
'-----------------
    sBytein1 = -57
    sBytein2 = -57
    If sBytein1 >= sBytein2 Then 
      HRSOut "-57 >= -57" : Gosub _Yes
    Else
      HRSOut "-57 < -57" : Gosub _No
    Endif
'-----------------
    sBytein1 = -58
    sBytein2 = -58
    If sBytein1 >= sBytein2 Then 
      HRSOut "-58 >= -58" : Gosub _Yes
    Else
      HRSOut "-58 < -58" : Gosub _No
    Endif
'-----------------
    sBytein1 = -59
    sBytein2 = -59
    If sBytein1 >= sBytein2 Then 
      HRSOut "-59 >= -59" : Gosub _Yes
    Else
      HRSOut "-59 < -59" : Gosub _No
    Endif
'-----------------
    sBytein1 = -60
    sBytein2 = -60
    If sBytein1 >= sBytein2 Then 
      HRSOut "-60 >= -60" : Gosub _Yes
    Else
      HRSOut "-60 < -60" : Gosub _No
    Endif
'-----------------
    sBytein1 = -61
    sBytein2 = -61
    If sBytein1 >= sBytein2 Then 
      HRSOut "-61 >= -61" : Gosub _Yes
    Else
      HRSOut "-61 < -61" : Gosub _No
    Endif
'-----------------
    sBytein1 = -62
    sBytein2 = -62
    If sBytein1 >= sBytein2 Then 
      HRSOut "-62 >= -62" : Gosub _Yes
    Else
      HRSOut "-62 < -62" : Gosub _No
    Endif
'-----------------
    sBytein1 = -63
    sBytein2 = -63
    If sBytein1 >= sBytein2 Then 
      HRSOut "-63 >= -63" : Gosub _Yes
    Else
      HRSOut "-63 < -63" : Gosub _No
    Endif
'-----------------
    sBytein1 = -64
    sBytein2 = -64
    If sBytein1 >= sBytein2 Then 
      HRSOut "-64 >= -64" : Gosub _Yes
    Else
      HRSOut "-64 < -64" : Gosub _No
    Endif
'-----------------
    sBytein1 = -65
    sBytein2 = -65
    If sBytein1 >= sBytein2 Then 
      HRSOut "-65 >= -65" : Gosub _Yes
    Else
      HRSOut "-65 < -65" : Gosub _No
    Endif
'-----------------
    sBytein1 = -66
    sBytein2 = -66
    If sBytein1 >= sBytein2 Then 
      HRSOut "-66 >= -66" : Gosub _Yes
    Else
      HRSOut "-66 < -66" : Gosub _No
    Endif
'-----------------
    sBytein1 = -67
    sBytein2 = -67
    If sBytein1 >= sBytein2 Then 
      HRSOut "-67 >= -67" : Gosub _Yes
    Else
      HRSOut "-67 < -67" : Gosub _No
    Endif
'-----------------
    sBytein1 = -68
    sBytein2 = -68
    If sBytein1 >= sBytein2 Then 
      HRSOut "-68 >= -68" : Gosub _Yes
    Else
      HRSOut "-68 < -68" : Gosub _No
    Endif
'-----------------
    sBytein1 = -69
    sBytein2 = -69
    If sBytein1 >= sBytein2 Then 
      HRSOut "-69 >= -69" : Gosub _Yes
    Else
      HRSOut "-69 < -69" : Gosub _No
    Endif
'-----------------
    sBytein1 = -70
    sBytein2 = -70
    If sBytein1 >= sBytein2 Then 
      HRSOut "-70 >= -70" : Gosub _Yes
    Else
      HRSOut "-70 < -70" : Gosub _No
    Endif
'-----------------
    sBytein1 = -71
    sBytein2 = -71
    If sBytein1 >= sBytein2 Then 
      HRSOut "-71 >= -71" : Gosub _Yes
    Else
      HRSOut "-71 < -71" : Gosub _No
    Endif
'-----------------
    sBytein1 = -72
    sBytein2 = -72
    If sBytein1 >= sBytein2 Then 
      HRSOut "-72 >= -72" : Gosub _Yes
    Else
      HRSOut "-72 < -72" : Gosub _No
    Endif
'-----------------
    sBytein1 = -73
    sBytein2 = -73
    If sBytein1 >= sBytein2 Then 
      HRSOut "-73 >= -73" : Gosub _Yes
    Else
      HRSOut "-73 < -73" : Gosub _No
    Endif
'-----------------
    sBytein1 = -74
    sBytein2 = -74
    If sBytein1 >= sBytein2 Then 
      HRSOut "-74 >= -74" : Gosub _Yes
    Else
      HRSOut "-74 < -74" : Gosub _No
    Endif
'-----------------
    sBytein1 = -75
    sBytein2 = -75
    If sBytein1 >= sBytein2 Then 
      HRSOut "-75 >= -75" : Gosub _Yes
    Else
      HRSOut "-75 < -75" : Gosub _No
    Endif
'-----------------
    sBytein1 = -76
    sBytein2 = -76
    If sBytein1 >= sBytein2 Then 
      HRSOut "-76 >= -76" : Gosub _Yes
    Else
      HRSOut "-76 < -76" : Gosub _No
    Endif
'-----------------
    sBytein1 = -77
    sBytein2 = -77
    If sBytein1 >= sBytein2 Then 
      HRSOut "-77 >= -77" : Gosub _Yes
    Else
      HRSOut "-77 < -77" : Gosub _No
    Endif
'-----------------
    sBytein1 = -78
    sBytein2 = -78
    If sBytein1 >= sBytein2 Then 
      HRSOut "-78 >= -78" : Gosub _Yes
    Else
      HRSOut "-78 < -78" : Gosub _No
    Endif
'-----------------
    sBytein1 = -79
    sBytein2 = -79
    If sBytein1 >= sBytein2 Then 
      HRSOut "-79 >= -79" : Gosub _Yes
    Else
      HRSOut "-79 < -79" : Gosub _No
    Endif
'-----------------
    sBytein1 = -80
    sBytein2 = -80
    If sBytein1 >= sBytein2 Then 
      HRSOut "-80 >= -80" : Gosub _Yes
    Else
      HRSOut "-80 < -80" : Gosub _No
    Endif
'-----------------
    sBytein1 = -81
    sBytein2 = -81
    If sBytein1 >= sBytein2 Then 
      HRSOut "-81 >= -81" : Gosub _Yes
    Else
      HRSOut "-81 < -81" : Gosub _No
    Endif
'-----------------
    sBytein1 = -82
    sBytein2 = -82
    If sBytein1 >= sBytein2 Then 
      HRSOut "-82 >= -82" : Gosub _Yes
    Else
      HRSOut "-82 < -82" : Gosub _No
    Endif
'-----------------
    sBytein1 = -83
    sBytein2 = -83
    If sBytein1 >= sBytein2 Then 
      HRSOut "-83 >= -83" : Gosub _Yes
    Else
      HRSOut "-83 < -83" : Gosub _No
    Endif
'-----------------
    sBytein1 = -84
    sBytein2 = -84
    If sBytein1 >= sBytein2 Then 
      HRSOut "-84 >= -84" : Gosub _Yes
    Else
      HRSOut "-84 < -84" : Gosub _No
    Endif
'-----------------
    sBytein1 = -85
    sBytein2 = -85
    If sBytein1 >= sBytein2 Then 
      HRSOut "-85 >= -85" : Gosub _Yes
    Else
      HRSOut "-85 < -85" : Gosub _No
    Endif
'-----------------
    sBytein1 = -86
    sBytein2 = -86
    If sBytein1 >= sBytein2 Then 
      HRSOut "-86 >= -86" : Gosub _Yes
    Else
      HRSOut "-86 < -86" : Gosub _No
    Endif
'-----------------
    sBytein1 = -87
    sBytein2 = -87
    If sBytein1 >= sBytein2 Then 
      HRSOut "-87 >= -87" : Gosub _Yes
    Else
      HRSOut "-87 < -87" : Gosub _No
    Endif
'-----------------
    sBytein1 = -88
    sBytein2 = -88
    If sBytein1 >= sBytein2 Then 
      HRSOut "-88 >= -88" : Gosub _Yes
    Else
      HRSOut "-88 < -88" : Gosub _No
    Endif
'-----------------
    sBytein1 = -89
    sBytein2 = -89
    If sBytein1 >= sBytein2 Then 
      HRSOut "-89 >= -89" : Gosub _Yes
    Else
      HRSOut "-89 < -89" : Gosub _No
    Endif
'-----------------
    sBytein1 = -90
    sBytein2 = -90
    If sBytein1 >= sBytein2 Then 
      HRSOut "-90 >= -90" : Gosub _Yes
    Else
      HRSOut "-90 < -90" : Gosub _No
    Endif
'-----------------
    sBytein1 = -91
    sBytein2 = -91
    If sBytein1 >= sBytein2 Then 
      HRSOut "-91 >= -91" : Gosub _Yes
    Else
      HRSOut "-91 < -91" : Gosub _No
    Endif
'-----------------
    sBytein1 = -92
    sBytein2 = -92
    If sBytein1 >= sBytein2 Then 
      HRSOut "-92 >= -92" : Gosub _Yes
    Else
      HRSOut "-92 < -92" : Gosub _No
    Endif
'-----------------
    sBytein1 = -93
    sBytein2 = -93
    If sBytein1 >= sBytein2 Then 
      HRSOut "-93 >= -93" : Gosub _Yes
    Else
      HRSOut "-93 < -93" : Gosub _No
    Endif
'-----------------
    sBytein1 = -94
    sBytein2 = -94
    If sBytein1 >= sBytein2 Then 
      HRSOut "-94 >= -94" : Gosub _Yes
    Else
      HRSOut "-94 < -94" : Gosub _No
    Endif
'-----------------
    sBytein1 = -95
    sBytein2 = -95
    If sBytein1 >= sBytein2 Then 
      HRSOut "-95 >= -95" : Gosub _Yes
    Else
      HRSOut "-95 < -95" : Gosub _No
    Endif
'-----------------
    sBytein1 = -96
    sBytein2 = -96
    If sBytein1 >= sBytein2 Then 
      HRSOut "-96 >= -96" : Gosub _Yes
    Else
      HRSOut "-96 < -96" : Gosub _No
    Endif
'-----------------
    sBytein1 = -97
    sBytein2 = -97
    If sBytein1 >= sBytein2 Then 
      HRSOut "-97 >= -97" : Gosub _Yes
    Else
      HRSOut "-97 < -97" : Gosub _No
    Endif
'-----------------
    sBytein1 = -98
    sBytein2 = -98
    If sBytein1 >= sBytein2 Then 
      HRSOut "-98 >= -98" : Gosub _Yes
    Else
      HRSOut "-98 < -98" : Gosub _No
    Endif
'-----------------
    sBytein1 = -99
    sBytein2 = -99
    If sBytein1 >= sBytein2 Then 
      HRSOut "-99 >= -99" : Gosub _Yes
    Else
      HRSOut "-99 < -99" : Gosub _No
    Endif
'-----------------
    sBytein1 = -100
    sBytein2 = -100
    If sBytein1 >= sBytein2 Then 
      HRSOut "-100 >= -100" : Gosub _Yes
    Else
      HRSOut "-100 < -100" : Gosub _No
    Endif
'-----------------
    sBytein1 = -101
    sBytein2 = -101
    If sBytein1 >= sBytein2 Then 
      HRSOut "-101 >= -101" : Gosub _Yes
    Else
      HRSOut "-101 < -101" : Gosub _No
    Endif
'-----------------
    sBytein1 = -102
    sBytein2 = -102
    If sBytein1 >= sBytein2 Then 
      HRSOut "-102 >= -102" : Gosub _Yes
    Else
      HRSOut "-102 < -102" : Gosub _No
    Endif
'-----------------
    sBytein1 = -103
    sBytein2 = -103
    If sBytein1 >= sBytein2 Then 
      HRSOut "-103 >= -103" : Gosub _Yes
    Else
      HRSOut "-103 < -103" : Gosub _No
    Endif
'-----------------
    sBytein1 = -104
    sBytein2 = -104
    If sBytein1 >= sBytein2 Then 
      HRSOut "-104 >= -104" : Gosub _Yes
    Else
      HRSOut "-104 < -104" : Gosub _No
    Endif
'-----------------
    sBytein1 = -105
    sBytein2 = -105
    If sBytein1 >= sBytein2 Then 
      HRSOut "-105 >= -105" : Gosub _Yes
    Else
      HRSOut "-105 < -105" : Gosub _No
    Endif
'-----------------
    sBytein1 = -106
    sBytein2 = -106
    If sBytein1 >= sBytein2 Then 
      HRSOut "-106 >= -106" : Gosub _Yes
    Else
      HRSOut "-106 < -106" : Gosub _No
    Endif
'-----------------
    sBytein1 = -107
    sBytein2 = -107
    If sBytein1 >= sBytein2 Then 
      HRSOut "-107 >= -107" : Gosub _Yes
    Else
      HRSOut "-107 < -107" : Gosub _No
    Endif
'-----------------
    sBytein1 = -108
    sBytein2 = -108
    If sBytein1 >= sBytein2 Then 
      HRSOut "-108 >= -108" : Gosub _Yes
    Else
      HRSOut "-108 < -108" : Gosub _No
    Endif
'-----------------
    sBytein1 = -109
    sBytein2 = -109
    If sBytein1 >= sBytein2 Then 
      HRSOut "-109 >= -109" : Gosub _Yes
    Else
      HRSOut "-109 < -109" : Gosub _No
    Endif
'-----------------
    sBytein1 = -110
    sBytein2 = -110
    If sBytein1 >= sBytein2 Then 
      HRSOut "-110 >= -110" : Gosub _Yes
    Else
      HRSOut "-110 < -110" : Gosub _No
    Endif
'-----------------
    sBytein1 = -111
    sBytein2 = -111
    If sBytein1 >= sBytein2 Then 
      HRSOut "-111 >= -111" : Gosub _Yes
    Else
      HRSOut "-111 < -111" : Gosub _No
    Endif
'-----------------
    sBytein1 = -112
    sBytein2 = -112
    If sBytein1 >= sBytein2 Then 
      HRSOut "-112 >= -112" : Gosub _Yes
    Else
      HRSOut "-112 < -112" : Gosub _No
    Endif
'-----------------
    sBytein1 = -113
    sBytein2 = -113
    If sBytein1 >= sBytein2 Then 
      HRSOut "-113 >= -113" : Gosub _Yes
    Else
      HRSOut "-113 < -113" : Gosub _No
    Endif
'-----------------
    sBytein1 = -114
    sBytein2 = -114
    If sBytein1 >= sBytein2 Then 
      HRSOut "-114 >= -114" : Gosub _Yes
    Else
      HRSOut "-114 < -114" : Gosub _No
    Endif
'-----------------
    sBytein1 = -115
    sBytein2 = -115
    If sBytein1 >= sBytein2 Then 
      HRSOut "-115 >= -115" : Gosub _Yes
    Else
      HRSOut "-115 < -115" : Gosub _No
    Endif
'-----------------
    sBytein1 = -116
    sBytein2 = -116
    If sBytein1 >= sBytein2 Then 
      HRSOut "-116 >= -116" : Gosub _Yes
    Else
      HRSOut "-116 < -116" : Gosub _No
    Endif
'-----------------
    sBytein1 = -117
    sBytein2 = -117
    If sBytein1 >= sBytein2 Then 
      HRSOut "-117 >= -117" : Gosub _Yes
    Else
      HRSOut "-117 < -117" : Gosub _No
    Endif
'-----------------
    sBytein1 = -118
    sBytein2 = -118
    If sBytein1 >= sBytein2 Then 
      HRSOut "-118 >= -118" : Gosub _Yes
    Else
      HRSOut "-118 < -118" : Gosub _No
    Endif
'-----------------
    sBytein1 = -119
    sBytein2 = -119
    If sBytein1 >= sBytein2 Then 
      HRSOut "-119 >= -119" : Gosub _Yes
    Else
      HRSOut "-119 < -119" : Gosub _No
    Endif
'-----------------
    sBytein1 = -120
    sBytein2 = -120
    If sBytein1 >= sBytein2 Then 
      HRSOut "-120 >= -120" : Gosub _Yes
    Else
      HRSOut "-120 < -120" : Gosub _No
    Endif
'-----------------
    sBytein1 = -121
    sBytein2 = -121
    If sBytein1 >= sBytein2 Then 
      HRSOut "-121 >= -121" : Gosub _Yes
    Else
      HRSOut "-121 < -121" : Gosub _No
    Endif
'-----------------
    sBytein1 = -122
    sBytein2 = -122
    If sBytein1 >= sBytein2 Then 
      HRSOut "-122 >= -122" : Gosub _Yes
    Else
      HRSOut "-122 < -122" : Gosub _No
    Endif
'-----------------
    sBytein1 = -123
    sBytein2 = -123
    If sBytein1 >= sBytein2 Then 
      HRSOut "-123 >= -123" : Gosub _Yes
    Else
      HRSOut "-123 < -123" : Gosub _No
    Endif
'-----------------
    sBytein1 = -124
    sBytein2 = -124
    If sBytein1 >= sBytein2 Then 
      HRSOut "-124 >= -124" : Gosub _Yes
    Else
      HRSOut "-124 < -124" : Gosub _No
    Endif
'-----------------
    sBytein1 = -125
    sBytein2 = -125
    If sBytein1 >= sBytein2 Then 
      HRSOut "-125 >= -125" : Gosub _Yes
    Else
      HRSOut "-125 < -125" : Gosub _No
    Endif
'-----------------
    sBytein1 = -126
    sBytein2 = -126
    If sBytein1 >= sBytein2 Then 
      HRSOut "-126 >= -126" : Gosub _Yes
    Else
      HRSOut "-126 < -126" : Gosub _No
    Endif
'-----------------
    sBytein1 = -127
    sBytein2 = -127
    If sBytein1 >= sBytein2 Then 
      HRSOut "-127 >= -127" : Gosub _Yes
    Else
      HRSOut "-127 < -127" : Gosub _No
    Endif
'-----------------
    Stop
