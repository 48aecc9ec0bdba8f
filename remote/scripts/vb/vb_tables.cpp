/*
 * Turns space-separated strings into the lookups that the tokenizer and the translator consult.
 * Each table is a static local inside its function, so the first call fills it, C++ guards that
 * step against concurrent callers, and later calls return a reference to the same object. Lookups
 * are exact and case-sensitive: the type and modifier words are stored in lower case and need a
 * lowered word, while reserved words are compared as the script spells them.
 */
#include "remote/scripts/vb/vb_tables.h"

namespace kvn::vb {

namespace {

// Words must be parted by exactly one space. Two in a row would put an empty string in the set,
// and statement() would then take a token that is not a word for a modifier, since lowerWord gives
// an empty string for it.
QSet<QString> wordSet(const char* words)
{
    QSet<QString> set;
    for (const QString& word : QString::fromLatin1(words).split(QLatin1Char(' ')))
        set.insert(word);
    return set;
}

}  // namespace

const QStringList& twoCharOperators()
{
    // ":=" has to be here so that the ":" of a named argument does not end the statement. Every
    // entry has two characters, so at most one can match at a position.
    static const QStringList table = QString::fromLatin1("<> <= >= := += -= *= /= &= \\= ^= << >>").split(QLatin1Char(' '));
    return table;
}

const QHash<QString, QString>& canonicalNames()
{
    // The prelude's spelling of every built-in name a script may write in any case.
    static constexpr const char* kStored =
        "API Function XML Console WriteLine Write Sleep Input Find Text Dynamic Value Number Title Key State "
        "System Collections Generic Threading Thread Tasks Globalization Diagnostics IO Net Linq "
        "RegularExpressions XmlDocument XmlNode XmlElement XmlNodeList XmlAttribute LoadXml SelectSingleNode "
        "SelectNodes GetElementsByTagName GetAttribute HasAttribute InnerText InnerXml OuterXml Name "
        "LocalName Attributes ChildNodes FirstChild LastChild ParentNode NextSibling PreviousSibling "
        "HasChildNodes DocumentElement OwnerDocument XmlResolver PreserveWhitespace GetNamedItem ItemOf "
        "Dictionary List Hashtable ArrayList KeyValuePair Item Count Length Keys Values Add AddRange Remove "
        "RemoveAt Insert Clear Contains ContainsKey ContainsValue TryGetValue ToArray ToList Sort Reverse "
        "IndexOf LastIndexOf First Last GetUpperBound GetLength String Integer Int16 Int32 Int64 Long Short "
        "Byte Double Single Decimal Boolean Object Char TryParse Parse MaxValue MinValue Empty Format Join "
        "Concat Compare Equals CompareTo IsNullOrEmpty IsNullOrWhiteSpace IsNaN StartsWith EndsWith Substring "
        "ToUpper ToLower ToUpperInvariant ToLowerInvariant Trim TrimStart TrimEnd Replace Split PadLeft "
        "PadRight Chars ToCharArray ToString StringComparison StringComparer StringSplitOptions "
        "RemoveEmptyEntries None Ordinal OrdinalIgnoreCase CurrentCulture CurrentCultureIgnoreCase "
        "InvariantCulture InvariantCultureIgnoreCase StringBuilder Append AppendLine AppendFormat Math Max "
        "Min Abs Round Floor Ceiling Truncate Sqrt Pow Sign PI Sin Cos Tan Atan Atan2 Log Log10 Exp Convert "
        "ToInt16 ToInt32 ToInt64 ToDouble ToSingle ToDecimal ToBoolean DateTime TimeSpan Now UtcNow Today "
        "Hour Minute Second Millisecond Day Month Year DayOfWeek DayOfYear Ticks TimeOfDay TotalMilliseconds "
        "TotalSeconds TotalMinutes TotalHours TotalDays AddMilliseconds AddSeconds AddMinutes AddHours "
        "AddDays Subtract ToShortTimeString ToLongTimeString ToShortDateString ToLongDateString Exception "
        "Message StackTrace InnerException Environment NewLine TickCount Random Next NextDouble CInt CLng "
        "CShort CByte CDbl CSng CDec CStr CBool CDate CObj Val Str Len Left Right Mid UCase LCase LTrim RTrim "
        "InStr InStrRev StrReverse IsNumeric IsNothing IIf Int Fix Rnd Randomize Chr ChrW Asc AscW UBound "
        "LBound Space Hex MsgBox vbCrLf vbCr vbLf vbTab vbNewLine vbNullString";
    // The literals above are joined without a separator, so each piece but the last must end in a
    // space. The key is the lowered name: "writeline" leads to "WriteLine".
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        for (const QString& name : QString::fromLatin1(kStored).split(QLatin1Char(' ')))
            names.insert(name.toLower(), name);
        return names;
    }();
    return table;
}

const QSet<QString>& parenlessMembers()
{
    static const QSet<QString> set = wordSet("xml tostring toupper tolower trim toarray tolist clear");
    return set;
}

const QSet<QString>& reservedWords()
{
    static const QSet<QString> set =
        wordSet("var let const function class default delete in this void with switch enum export import super "
                "typeof instanceof debugger yield package interface arguments eval null undefined break extends "
                "implements");
    return set;
}

const QSet<QString>& numericTypes()
{
    // typeName supplies the last part of a dotted type in lower case, so "System.Int32" is found
    // as "int32". A type listed here makes its variables start at 0.
    static const QSet<QString> set = wordSet("integer long short byte sbyte double single decimal int16 int32 int64 "
                                             "uinteger ulong ushort uint32 uint64");
    return set;
}

const QSet<QString>& modifierWords()
{
    static const QSet<QString> set = wordSet("private public friend shared protected static");
    return set;
}

const QSet<QString>& assignmentOperators()
{
    // Each compound operator here must also be in twoCharOperators; otherwise the tokenizer would
    // cut "+=" into "+" and "=" and the assignment would be read wrongly.
    static const QSet<QString> set = wordSet("= += -= *= /= &= \\= ^=");
    return set;
}

}  // namespace kvn::vb
