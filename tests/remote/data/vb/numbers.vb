Dim a As Integer = 7
Dim b As Integer = 2
Console.WriteLine(a \ b)
Console.WriteLine(a Mod b)
Console.WriteLine(a / b)
Console.WriteLine(CInt(2.5) & " " & CInt(3.5))
Console.WriteLine(Math.Max(a, b) & " " & Math.Round(2.567, 2))
Console.WriteLine(&HFF + &H10)
Console.WriteLine(1.5E3 + .5)
Dim parsed As Integer
If Integer.TryParse("123", parsed) Then Console.WriteLine(parsed + 1)
Console.WriteLine(Integer.TryParse("x1", parsed) & " " & parsed)
Console.WriteLine(CDbl("2,5") * 2)
Console.WriteLine((a + b) * 2 - -1)
