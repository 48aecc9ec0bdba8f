/*
 * Writes text files for tests and builds the text of ".cube" colour tables by sampling a function
 * over an even grid.
 */
#include "test_files.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kvn::test {

std::string writeFile(const QTemporaryDir& dir, const std::string& name, const std::string& text)
{
    const QString path = dir.filePath(QString::fromStdString(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(text.data(), qint64(text.size()));
    // The QFile closes as it goes out of scope, so the text is on file before the caller opens the
    // path.
    return path.toStdString();
}

std::string cubeText(int n, const CubeColour& colour, const std::string& head)
{
    std::string text = head + "LUT_3D_SIZE " + std::to_string(n) + "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                // n must be at least 2, as n - 1 is the divisor; n = 3 samples 0, 0.5 and 1.
                const auto c = colour(r / double(n - 1), g / double(n - 1), b / double(n - 1));
                text += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
            }
    return text;
}

}  // namespace kvn::test
