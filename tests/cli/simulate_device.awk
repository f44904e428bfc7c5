# Prints what a device running a generated program sends over its serial port when the compiler is correct.
# A correct compiler takes the branch whose report calls _Yes, so for every block the device prints that
# branch's relation, then " Yes" and a carriage return.
#   awk -f simulate_device.awk PROGRAM.bas > capture.log
{ sub(/\r$/, "") }
/^      HRSOut ".*" : Gosub _Yes$/ {
    # 14 characters of report prefix before the relation, 14 of closing quote and call after it.
    printf "%s Yes\r", substr($0, 15, length($0) - 28)
}
