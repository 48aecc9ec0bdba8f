#pragma once
// Scripts evaluated in this process over its engine, their tagged lines
// caught.
#include "engine/engine.h"
#include "harness/output.h"
#include "harness/test_api.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace kvn::test {

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness::setLineSink([this](const QString& line) { lines << line; });
    }
    void TearDown() override { harness::setLineSink({}); }

    // The "[eval]" text of a script.
    QString run(const QString& code) { return TestApi::evaluate(engine, code, QStringLiteral("t.js")); }

    Engine& engine = Engine::instance();
    QStringList lines;
};

}  // namespace kvn::test
