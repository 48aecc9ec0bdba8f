Dim message As String = "one" & _
    " two" &
    " three"
Console.WriteLine(message)
Dim total = Add3(1,
                 2,
                 3)
Console.WriteLine(total)

Function Add3(a, b, c)
    Return a + b + c
End Function

If total > 5 AndAlso
   message.Length > 3 Then
    Console.WriteLine("both")
End If
