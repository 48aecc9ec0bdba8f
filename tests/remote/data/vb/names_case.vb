Dim Total As Integer = 1
TOTAL += 2
Console.WriteLine(total)
Dim delete As String = "d"
Dim default = 5
Console.WriteLine(DELETE & Default)
CONSOLE.WRITELINE(math.max(1, 9))
Dim s = "abc"
Console.WriteLine(s.toupper & LEN(s))
