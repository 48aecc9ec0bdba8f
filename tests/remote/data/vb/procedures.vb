Sub Announce(ByVal text As String, Optional times As Integer = 1)
    For i = 1 To times
        Console.WriteLine(text)
    Next
End Sub

Function Square(v As Double) As Double
    Return v * v
End Function

Function Fact(n As Integer) As Long
    If n <= 1 Then Return 1
    Return n * Fact(n - 1)
End Function

announce("once")
Announce("twice", 2)
Console.WriteLine(square(1.5))
Console.WriteLine(FACT(5))
Call Announce("called")
