' Puts a camera on air: the first Colour input that is not on air, found
' by walking the inputs of the XML state; other kinds are named and skipped.
Option Explicit On
Imports System.Xml

Dim doc As New XmlDocument()
doc.LoadXml(API.XML())
Dim active As Integer = CInt(doc.SelectSingleNode("/vmix/active").InnerText)
Dim chosen As Integer = 0
Dim seen As New List(Of String)

' Every input once; titles kept for the report at the end.
For Each node As XmlNode In doc.SelectNodes("/vmix/inputs/input")
    Dim number As Integer = CInt(node.GetAttribute("number"))
    Dim kind As String = node.GetAttribute("type")
    seen.Add(node.GetAttribute("title"))
    Select Case kind
        Case "Colour"
            If number <> active AndAlso chosen = 0 Then
                chosen = number
            End If
        Case Else
            Console.WriteLine($"skipping {node.GetAttribute(""title"")}")
    End Select
Next

' Preview first, then cut, so the switch is the ordinary one.
Try
    If chosen = 0 Then Throw New Exception("no input to choose")
    API.Function("PreviewInput", Input:=chosen.ToString())
    Sleep(100)
    API.Function("Cut")
Catch ex As Exception
    Console.WriteLine("failed: " & ex.Message)
Finally
    Console.WriteLine(String.Format("looked at {0} inputs: {1}", seen.Count,
                                    String.Join(", ", seen)))
End Try

Console.WriteLine("chose " & chosen)
