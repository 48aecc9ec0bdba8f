// The teleprompter record's JSON form, the default script and the script's
// paragraph conventions.
#include "production/presenter/prompt_model.h"

#include "model/input_state.h"
#include "model/json_fields.h"
#include "model/store.h"

namespace kvn::presenter {

// Converts the teleprompter record to and from JSON and defines how script text divides into
// paragraphs and headings. The field list here drives both directions, so a member left out of it
// is neither saved nor read. Readers start from a default record, and an input without parameters
// or a key without an input gives those defaults too. Script text goes through normaliseLineEnds
// and scriptParagraphs first, and paragraphKind then judges one paragraph at a time.
KVN_RECORD(PrompterParams, text, file, font, align, size, lineSpacing, margin, speed, bold, mirrorH, mirrorV,
           textColour, bgColour, markerColour, headingColour, bgOpacity, marker, dimOutside, endMarker, uppercase,
           markerPos, markerHeight, countdown, pos, posRev)

PrompterParams readPrompterParams(const Json& params)
{
    PrompterParams record;
    from_json(params, record);  // not an object: the defaults
    return record;
}

PrompterParams readPrompterParams(const InputState& input)
{
    if (!input.source.params)
        return {};
    return readPrompterParams(input.source.params->get());
}

PrompterParams prompterParamsFor(const Store& store, const std::string& key)
{
    const InputState* input = store.inputByKey(key);
    return input ? readPrompterParams(*input) : PrompterParams{};
}

Json prompterParamsJson(const PrompterParams& params)
{
    Json json;
    to_json(json, params);
    return json;
}

// Only the script differs from a plain default record, whose text is empty.
PrompterParams newPrompterParams()
{
    PrompterParams params;
    params.text = defaultScript();
    return params;
}

const std::string& defaultScript()
{
    static const std::string script =
        "# Welcome\n"
        "Good evening and welcome to the show. This is the Kavren teleprompter: the script scrolls smoothly past "
        "the reading line while you look straight into the lens.\n"
        "\n"
        "# Headlines\n"
        "Lines that start with a hash sign become section headings. Jump between them with Page Up and Page Down, "
        "from the Teleprompter window, a shortcut or the web remote on your phone.\n"
        "\n"
        "# Speed\n"
        "Speed is set in lines per minute. Use the arrow keys or the slider to adjust it while you read; a negative "
        "speed scrolls back.\n"
        "\n"
        "# Close\n"
        "Thank you for watching. Good night.";
    return script;
}

QString normaliseLineEnds(QString text)
{
    // The pair must go first: replacing lone CR before it would turn one CR LF into two line ends
    // and add a blank paragraph.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// "a", CR LF, LF, "b" gives three parts: "a", an empty one and "b". Keeping the empty part keeps
// paragraph numbers equal to script line numbers.
QStringList scriptParagraphs(const QString& text)
{
    return normaliseLineEnds(text).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

ParagraphKind paragraphKind(const QString& paragraph, QString* name)
{
    // Trimming first lets an indented "#" count: "  ## News " is a heading named "News", and "###"
    // is a heading with an empty name. For the other kinds name is left untouched.
    const QString trimmedText = paragraph.trimmed();
    if (trimmedText.isEmpty())
        return ParagraphKind::Blank;
    if (!trimmedText.startsWith(QLatin1Char('#')))
        return ParagraphKind::Body;
    if (name) {
        qsizetype marks = 0;
        while (marks < trimmedText.size() && trimmedText[marks] == QLatin1Char('#'))
            ++marks;
        *name = trimmedText.mid(marks).trimmed();
    }
    return ParagraphKind::Heading;
}

}  // namespace kvn::presenter
