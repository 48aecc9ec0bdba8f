Try
    Console.WriteLine("before")
    Throw New Exception("boom")
    Console.WriteLine("skipped")
Catch ex As Exception
    Console.WriteLine("caught " & ex.Message)
Finally
    Console.WriteLine("finally")
End Try
Try
    Dim d As New Dictionary(Of String, Integer)
    Console.WriteLine(d("missing"))
Catch e As Exception
    Console.WriteLine(e.Message)
End Try
Try
    Throw New Exception("again")
Catch
    Console.WriteLine("bare catch")
End Try
