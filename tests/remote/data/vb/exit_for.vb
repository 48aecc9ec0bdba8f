Dim found = -1
For i = 0 To 9
    For j = 0 To 9
        If i * j = 12 Then
            found = i * 10 + j
            Exit For
        End If
    Next
    If found >= 0 Then Exit For
Next
Console.WriteLine(found)
Dim count = 0
For Each c In "hello".ToCharArray()
    Select Case c
        Case "l"
            Continue For
        Case Else
            count += 1
    End Select
Next
Console.WriteLine(count)
