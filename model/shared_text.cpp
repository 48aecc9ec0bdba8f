/*
 * Makes, reads and converts the shared text, with an empty text held as a null pointer.
 */
#include "model/shared_text.h"

#include <nlohmann/json.hpp>

namespace kvn {

SharedText::SharedText(std::string text)
{
    if (!text.empty())
        text_ = std::make_shared<const std::string>(std::move(text));
}

const std::string& SharedText::str() const
{
    // Static, so the reference handed out for an empty text outlives the call.
    static const std::string none;
    return text_ ? *text_ : none;
}

void to_json(Json& j, const SharedText& text) { j = text.str(); }

void from_json(const Json& j, SharedText& text)
{
    if (j.is_string())
        text = SharedText(j.get<std::string>());
}

}  // namespace kvn
