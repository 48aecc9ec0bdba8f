#pragma once
// Small helpers of the element tests: a document parsed (failing the test
// when it does not parse) and an element in its compact written form.
#include "interop/title_values.h"
#include "interop/xml_tree.h"

#include <gtest/gtest.h>

inline kvn::vmixio::XNode parsedXml(const QString& xml) {
    kvn::vmixio::XNode e;
    EXPECT_TRUE(kvn::vmixio::parseXml(xml, e)) << xml.toStdString();
    return e;
}

using kvn::vmixio::compactXml;
