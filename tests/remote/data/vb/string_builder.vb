Dim sb As New StringBuilder()
For i = 1 To 3
    sb.Append(i).Append(",")
Next
sb.Append("end")
Console.WriteLine(sb.ToString())
Dim line As String = ""
line &= "a"
line &= "b" & vbTab & "c"
Console.WriteLine(line.Length)
Console.WriteLine("Quote: ""x"" and 'y'") ' a comment with "quotes"
Console.WriteLine(String.IsNullOrEmpty(Nothing) & " " & String.IsNullOrEmpty("z"))
Console.WriteLine("abc".StartsWith("AB", StringComparison.OrdinalIgnoreCase))
