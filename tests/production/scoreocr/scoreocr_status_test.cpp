// The status document of the "scoreocr" route and the read-file answer:
// compact, sorted keys, the values of readers the run time has not read.
#include "model/input_state.h"
#include "model/store.h"
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/scoreocr.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::ocr {
namespace {

// Checks the JSON text built for the status route and for reading a single file. The status is
// built from process-wide state, so the fixture replaces the Store's state before and after each
// test, and a test must add its inputs and save its readers before it asks for the status. Reading
// a file works on a temporary folder, and the answers are parsed so that single fields can be
// compared.
class ScoreOcrStatus : public ::testing::Test {
protected:
    void SetUp() override { Store::instance().state = ProductionState{}; }
    void TearDown() override { Store::instance().state = ProductionState{}; }
};

TEST_F(ScoreOcrStatus, UnreadReadersAndMissingInputs)
{
    InputState camera;
    camera.key = "cam-1";
    camera.number = 3;
    camera.title = "Court";
    Store::instance().state.inputs.push_back(camera);
    OcrReader seen = newReaderAmong({});
    seen.input = "cam-1";
    seen.regions.push_back(newRegion(seen));
    OcrReader gone = newReaderAmong({seen});
    // No input has this key, so the status must report an empty input, number 0 and an empty title
    // and still list the reader.
    gone.input = "deleted";
    saveReaders({seen, gone}, true);

    const std::string text = statusJson();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Dumping a parsed document gives sorted keys and no extra white space, so equality with the
    // original text shows that it had both already.
    const Json status = Json::parse(text);
    EXPECT_EQ(status.dump(), text);  // compact with sorted keys
    EXPECT_TRUE(status.at("textRecognition").contains("languages"));
    const Json& readers = status.at("readers");
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(readers[0].at("input"), "cam-1");
    EXPECT_EQ(readers[0].at("inputNumber"), 3);
    EXPECT_EQ(readers[0].at("inputTitle"), "Court");
    EXPECT_EQ(readers[0].at("dataSource"), "ocr-" + seen.id);
    // Nothing has been read yet, so the defaults appear: the board counts as shown, the rate is 0
    // and the confidence is -1.
    EXPECT_EQ(readers[0].at("boardShown"), true);
    EXPECT_EQ(readers[0].at("readsPerSecond"), 0.0);
    EXPECT_EQ(readers[0].at("regions").at(0).at("confidence"), -1.0);
    EXPECT_EQ(readers[0].at("regions").at(0).at("name"), "Region 1");
    EXPECT_EQ(readers[1].at("input"), "");
    EXPECT_EQ(readers[1].at("inputNumber"), 0);
    EXPECT_EQ(readers[1].at("inputTitle"), "");
}

TEST_F(ScoreOcrStatus, ReadFileRefusesOutputsOutsideItsFolder)
{
    QTemporaryDir folder;
    const std::string root = folder.filePath(QStringLiteral("ocr")).toStdString();
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString file = folder.filePath(QStringLiteral("in.png"));
    picture.save(file);
    // Three ways out of the folder: an absolute path, a direct step up, and a path that enters a
    // folder before going up twice. The last one begins harmlessly, so a look at its start would
    // not be enough.
    for (const std::string& output : {std::string("/tmp/x.png"), std::string("../x.png"), std::string("a/../../x.png")}) {
        const Json answer = Json::parse(readFileResult(file.toStdString() + "||" + output, root));
        EXPECT_NE(answer.at("error").get<std::string>().find("\"ocr\" folder"), std::string::npos) << output;
        EXPECT_FALSE(answer.at("accepted").get<bool>());
    }
    // The black picture has no contrast and so reads as blank. The test creates neither the root
    // nor its sub folder, so the output file can exist only if the call made both.
    const Json blank = Json::parse(readFileResult(file.toStdString() + "||sub/out.png", root));
    EXPECT_EQ(blank.at("error"), "");
    EXPECT_TRUE(blank.at("blank").get<bool>());
    EXPECT_TRUE(blank.at("accepted").get<bool>());  // a blank read is accepted
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(root) + QStringLiteral("/sub/out.png")));
    // The output part is optional, and a file that cannot be loaded is reported in the answer's
    // error field.
    EXPECT_EQ(Json::parse(readFileResult("nowhere.png", root)).at("error"), "No picture");
}

}  // namespace
}  // namespace kvn::ocr
