Dim names As New List(Of String)
names.Add("Cam 1")
names.Add("Cam 2")
names.Insert(0, "Intro")
Console.WriteLine(names.Count & " " & names(0))
Dim scores As New Dictionary(Of String, Integer) From {{"red", 3}, {"blue", 5}}
scores("green") = 7
scores("red") += 10
Dim value As Integer
If scores.TryGetValue("blue", value) Then Console.WriteLine("blue=" & value)
For Each pair In scores
    Console.WriteLine(pair.Key & "=" & pair.Value)
Next
Dim arr(2) As Integer
arr(1) = 42
Console.WriteLine(arr.Length & " " & arr(1) & " " & UBound(arr))
Console.WriteLine(names.Contains("Cam 2"))
