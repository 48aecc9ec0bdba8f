Dim twice = Function(x) x * 2
Console.WriteLine(twice(21))
Dim shout = Sub(t) Console.WriteLine(t.ToUpper())
shout("hey")
Dim items As New List(Of Integer) From {3, 1, 2}
items.Sort()
For Each v In items
    Console.WriteLine(v)
Next
