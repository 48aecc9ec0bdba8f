Console.WriteLine("one")
Try
    Throw New Exception("inner")
Catch ex As Exception
    Console.WriteLine("caught: " & ex.Message)
End Try
For k = 1
Console.WriteLine("not reached")
