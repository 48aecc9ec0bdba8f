' Greets and sums a stepped loop
Dim name As String = "World"
Console.WriteLine("Hello " & name)
Dim total As Integer
For i = 1 To 10 Step 3
    total += i
Next
Console.WriteLine(total)
Console.WriteLine(i)
