' A title counting down, then a cut
For n As Integer = 3 To 1 Step -1
    API.Function("SetText", Input:="Clock", Value:=n.ToString())
    Sleep(1000)
Next
For k = 1 To 0
    Console.WriteLine("never")
Next
API.Function("Cut")
