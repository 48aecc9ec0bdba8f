Dim o As New StringBuilder()
Console.WriteLine("never printed: the script does not compile")
With o
    .Append("x")
End With
