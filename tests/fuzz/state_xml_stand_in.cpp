// The XPath unit's xmlText reads the program's current state document, which
// this build does not have: a small fixed document stands in.
#include "remote/state_xml.h"

namespace kvn::net {

std::string stateXml() { return "<vmix><version>0</version><inputs><input number=\"1\">A</input></inputs></vmix>"; }

}  // namespace kvn::net
