Dim s As String = "  Kavren Live  "
Dim t = s.Trim
Console.WriteLine("[" & t & "]")
Console.WriteLine(t.ToUpper & " " & t.Length)
Console.WriteLine(Left(t, 6) & "|" & Right(t, 4) & "|" & Mid(t, 8, 2))
Console.WriteLine(t.Replace("Live", "Show"))
Console.WriteLine(InStr(t, "Live"))
Dim parts() As String = "a,b,,c".Split(",")
Console.WriteLine(parts.Length)
Console.WriteLine(String.Join("-", parts))
Console.WriteLine(String.Format("{0} has {1} letters", t, Len(t)))
