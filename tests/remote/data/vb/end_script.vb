Console.WriteLine("a")
If True Then
    End
End If
Console.WriteLine("b")
