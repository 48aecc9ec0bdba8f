Dim x As Integer = 2 ^ 10
Console.WriteLine($"{x:N0}")
Dim price As Double = 1234.5
Console.WriteLine($"Price: {price:F2} ({x} items), {{literal}}")
Dim who = "Ann"
Console.WriteLine($"Hi {who.ToUpper()}!")
Console.WriteLine($"{If(x > 1000, ""big"", ""small"")}")
