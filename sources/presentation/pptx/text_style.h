#pragma once
// What a shape's text inherits before it is laid out: the text painter's
// record. Text bodies are not painted by this build, so it carries nothing
// yet.
namespace kvn::pptx {

struct TextStyle {};

}  // namespace kvn::pptx
