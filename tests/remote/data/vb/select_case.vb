Function Grade(score As Integer) As String
    Select Case score
        Case Is >= 90
            Return "A"
        Case 70 To 89
            Return "B"
        Case 50, 60
            Return "C"
        Case Else
            Return "F"
    End Select
End Function

For Each s In {95, 75, 50, 10}
    Console.WriteLine(s & ": " & Grade(s))
Next
