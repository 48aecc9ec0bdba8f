Sub Risky()
    Throw New Exception("deep")
End Sub
Try
    Try
        Risky()
    Catch ex As Exception
        Console.WriteLine("inner " & ex.Message)
        Throw
    End Try
Catch outer As Exception
    Console.WriteLine("outer " & outer.Message)
Finally
    Console.WriteLine("done")
End Try
Throw New Exception("last")
