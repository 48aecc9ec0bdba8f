Dim doc As New XmlDocument()
doc.LoadXml(API.XML())
Console.WriteLine("active " & doc.SelectSingleNode("/vmix/active").InnerText)
For Each node As XmlNode In doc.SelectNodes("/vmix/inputs/input")
    Console.WriteLine(node.GetAttribute("number") & " " & node.Attributes.GetNamedItem("title").Value)
Next
Dim headline = doc.SelectSingleNode("//input[@number='3']/text[@name='Headline.Text']")
If headline IsNot Nothing Then Console.WriteLine("headline " & headline.InnerText)
Console.WriteLine(doc.SelectNodes("//input").Count)
