Dim n = 0
Do While n < 3
    n += 1
Loop
Console.WriteLine(n)
Do
    n -= 1
Loop Until n <= 0
Console.WriteLine(n)
Dim k = 0
Do
    k += 1
    If k = 2 Then Continue Do
    If k > 4 Then Exit Do
    Console.WriteLine("k=" & k)
Loop
While k > 0
    k = k - 2
End While
Console.WriteLine(k)
