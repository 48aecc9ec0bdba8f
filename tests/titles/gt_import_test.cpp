// GT titles: packages and documents to layer documents, and hostile files.
#include "model/folders.h"
#include "platform/zip_archive.h"
#include "support/test_env.h"
#include "title_test_tools.h"
#include "support/serve_events.h"
#include "titles/gt_import.h"
#include "titles/gt_reads.h"
#include "titles/title_files.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

using test::writeFile;

// Writes small GT documents and packages to fresh folders, imports them and checks the resulting
// layer JSON, the extracted pictures and the error texts. importText stores its XML as t.gtxml and
// hands it to gtTitleDefinition, which reads it at once. The template tests go through
// findTemplate instead, which returns nothing until a read beside the GUI thread is in, so
// readTemplate asks, serves events until that read ends and asks again. Warnings are collected
// through one file-wide pointer and Qt's message handler, which the test using them must put back.
std::optional<Json> importText(const QByteArray& xml, QString* error = nullptr)
{
    const QString path = test::freshFolder(QStringLiteral("gtxml")) + QStringLiteral("/t.gtxml");
    writeFile(path, xml);
    return gtTitleDefinition(path, error);
}

TEST(GtImport, ElementsGroupsAndAnimations)
{
    const auto doc = importText(R"(<?xml version="1.0" encoding="windows-1252"?>
<Composition Width="1920" Height="1080">
  <Storyboard><Storyboard.Animations>
    <Fade Object="Box" Delay="0" Duration="0.5"/><Fly Object="Group" Direction="Right" Delay="0.5" Duration="0.5"/>
  </Storyboard.Animations></Storyboard>
  <Storyboard Type="Out"><Storyboard.Animations><Zoom Object="Box" Delay="3" Duration="9"/></Storyboard.Animations></Storyboard>
  <Rectangle Name="Box" Radius="8" StrokeThickness="2"><Rectangle.Fill Type="Solid" Color="#80FF0000"/>
    <Rectangle.Stroke Color="Red"/><Rectangle.Crop><Crop Range="0,0,0.5,1"/></Rectangle.Crop>
    <Rectangle.Effects><Effect Type="Shadow" Offset="4,6"/><Effect Type="Skew" Angle="10,0"/></Rectangle.Effects></Rectangle>
  <Layer Name="Group" Location="100,50" Dimensions="960,540"><Layer.Composition><Composition Width="1920" Height="1080">
    <TextBlock Text="Hello" Location="200,100" Dimensions="400,100" FontSize="40" FontWeight="SemiBold" TextAlign="Center" VerticalAlign="Center">
      <TextBlock.Fill Type="LinearGradient"><Brush.Stops><GradientStop Position="0" Color="#FF00FF00"/></Brush.Stops></TextBlock.Fill></TextBlock>
    <Layer Location="0,0" Dimensions="960,540"><Layer.Composition><Composition><Ticker Speed="0.25"/></Composition></Layer.Composition></Layer>
  </Composition></Layer.Composition></Layer>
  <Ticker Name="Plain"/><Path Name="Skipped"/>
</Composition>)");
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["format"], "Kavren-title");
    EXPECT_EQ((*doc)["category"], "GT");
    EXPECT_EQ((*doc)["name"], "t");
    // The Fly ends last of the opening animations, at 0.5 + 0.5 s. The "Out" storyboard, which
    // would end at 12 s, does not count.
    EXPECT_EQ((*doc)["inMs"], 1000);
    const Json& layers = (*doc)["layers"];
    // Groups dissolve into their contents: the box, the text, the nested ticker and the plain one
    // remain. The Path gives no layer.
    ASSERT_EQ(layers.size(), 4u);
    const Json& box = layers[0];
    EXPECT_EQ(box["type"], "rect");
    EXPECT_EQ(box["x"], 0);
    // No Dimensions are given, so the width is the default of 100.
    EXPECT_EQ(box["w"], 100);
    // GT puts alpha first and the layer document puts it last: #80FF0000 becomes #FF000080.
    EXPECT_EQ(box["fill"], "#FF000080");
    EXPECT_EQ(box["stroke"], "Red");
    EXPECT_EQ(box["strokeWidth"], 2);
    EXPECT_EQ(box["radius"], 8);
    EXPECT_EQ(box["crop"], Json({0, 0, 0.5, 1}));
    EXPECT_EQ(box["shadow"]["y"], 6);
    EXPECT_EQ(box["skewX"], 10);
    // The opening storyboard's Fade, not the Zoom that the "Out" storyboard gives the same object.
    EXPECT_EQ(box["animation"], "Fade");
    EXPECT_EQ(box["delay"], 0);
    const Json& text = layers[1];
    // The group shows a 1920×1080 composition in 960×540, so everything in it is halved and then
    // moved by the group's own location. Sizes such as the font's 40 are halved too.
    EXPECT_EQ(text["x"], 200);  // 200 / 2 + 100
    EXPECT_EQ(text["y"], 100);  // 100 / 2 + 50
    EXPECT_EQ(text["w"], 200);
    EXPECT_EQ(text["size"], 20);
    EXPECT_EQ(text["weight"], "600");
    // Text takes one colour only, so a gradient gives the colour of its stop and leaves neither
    // fill nor gradient behind.
    EXPECT_EQ(text["colour"], "#00FF00FF");
    EXPECT_FALSE(text.contains("fill"));
    EXPECT_FALSE(text.contains("gradient"));
    EXPECT_EQ(text["align"], "center");
    EXPECT_EQ(text["valign"], "middle");
    EXPECT_EQ(text["wrap"], true);
    EXPECT_EQ(text["animation"], "Fly");  // the group's
    EXPECT_EQ(text["direction"], "Right");
    EXPECT_EQ(text["delay"], 0.5);
    const Json& nested = layers[2];
    EXPECT_EQ(nested["speed"], 20);
    // The inner composition states no size, so its layer adds a scale of 1 and only the outer
    // group's half applies to the default width.
    EXPECT_EQ(nested["w"], 50);  // 100 × 1 × 0.5
    EXPECT_EQ(nested["x"], 100);
    EXPECT_EQ(nested["wrap"], false);
    EXPECT_EQ(layers[3]["speed"], 160);
    // No storyboard names this ticker and no group surrounds it from which it could take an
    // animation.
    EXPECT_EQ(layers[3]["animation"], "None");
}

TEST(GtImport, TextEncodingsAndColours)
{
    const QString xml = QStringLiteral("<Composition Width=\"640\"><TextBlock Text=\"\u00E9t\u00E9\"/></Composition>");
    QByteArray be("\xFE\xFF");
    QByteArray le("\xFF\xFE");
    // Splits each UTF-16 unit by hand, high byte first for one array and low byte first for the
    // other, behind the byte order marks set above.
    for (const QChar c : xml) {
        be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
        le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    // Both UTF-16 orders and UTF-8 with and without its mark must give the same text; the last
    // form has neither a mark nor a declaration to go by.
    for (const QByteArray& bytes : {be, le, QByteArray("\xEF\xBB\xBF") + xml.toUtf8(), xml.toUtf8()}) {
        const auto doc = importText(bytes);
        ASSERT_TRUE(doc);
        EXPECT_EQ((*doc)["width"], 640);
        EXPECT_EQ((*doc)["layers"][0]["text"], "\u00E9t\u00E9");
    }
    // Surrounding spaces are trimmed and alpha moves to the end. Six digits or a colour name pass
    // through unchanged.
    EXPECT_EQ(gtColour(QStringLiteral(" #80ff0000 ")), "#FF000080");
    EXPECT_EQ(gtColour(QStringLiteral("#FF0000")), "#FF0000");
    EXPECT_EQ(gtColour(QStringLiteral("Red")), "Red");
}

TEST(GtImport, BadFilesGiveClearErrors)
{
    QString error;
    EXPECT_FALSE(importText("<Canvas/>", &error));
    EXPECT_EQ(error, "Not a GT title document");
    EXPECT_FALSE(importText("", &error));
    // An empty document gets this message even in a plain .gtxml file, where no package is
    // involved.
    EXPECT_EQ(error, "No document.xml in the title");
    EXPECT_FALSE(importText("not xml at all", &error));
    EXPECT_EQ(error, "Not a GT title document");
    // A document that declares entities is not read: one of 65,000
    // characters used a thousand times would be 65 MB of text.
    EXPECT_FALSE(importText("<!DOCTYPE c [<!ENTITY e \"" + QByteArray(65000, 'x') + "\">]><Composition><TextBlock Text=\"" +
                                QByteArray("&e;").repeated(1000) + "\"/></Composition>",
                            &error));
    EXPECT_EQ(error, "Not a GT title document: the document declares entities, which Kavren does not read");
    // The cap of every title text holds for an imported one.
    EXPECT_FALSE(importText("<Composition><TextBlock Name=\"Long\" Text=\"" + QByteArray(64 * 1024 + 1, 'x') + "\"/></Composition>",
                            &error));
    EXPECT_EQ(error, "The text of layer \"Long\" is longer than 64 KB");
    // Exactly 64 KB is still accepted; the text above was one byte longer.
    EXPECT_TRUE(importText("<Composition><TextBlock Text=\"" + QByteArray(64 * 1024, 'x') + "\"/></Composition>"));
    // A bounded number of layers, counted through groups.
    const QByteArray layer = "<Layer><Layer.Composition><Composition><TextBlock Text=\"a\"/><Rectangle/>"
                             "</Composition></Layer.Composition></Layer>";
    // Each group holds two layers and does not count itself, so half of kMostTitleLayers groups
    // reach the cap exactly. The Ellipse in the next call is the one layer too many.
    EXPECT_TRUE(importText("<Composition>" + layer.repeated(int(kMostTitleLayers) / 2) + "</Composition>"));
    EXPECT_FALSE(importText("<Composition>" + layer.repeated(int(kMostTitleLayers) / 2) + "<Ellipse/></Composition>", &error));
    EXPECT_EQ(error, "The title has more than 1000 layers");
    // A node an element: a document of small ones past the cap is refused.
    EXPECT_FALSE(importText("<Composition>" + QByteArray("<a/>").repeated(kMaxGtElements) + "</Composition>", &error));
    EXPECT_EQ(error, "Not a GT title document: the document holds more than 100000 elements");
    QByteArray deep = "<Composition>";
    for (int i = 0; i < 5000; ++i)
        deep += "<Layer><Layer.Composition><Composition>";
    // None of these elements is closed, yet the error must name the depth: the limit has to stop
    // the read before the missing end tags are noticed. At 15001 elements the document stays below
    // the element cap.
    EXPECT_FALSE(importText(deep, &error));
    EXPECT_EQ(error, "Not a GT title document: XML elements nest deeper than 65 levels");
    const QString folder = test::freshFolder(QStringLiteral("gt-bad"));
    // The first two bytes match a ZIP's, but no archive follows, so the extension and the start of
    // the file are not enough.
    writeFile(folder + QStringLiteral("/fake.gtzip"), "PK but not really");
    EXPECT_FALSE(gtTitleDefinition(folder + QStringLiteral("/fake.gtzip"), &error));
    EXPECT_EQ(error, "Not a GT title (no ZIP)");
    EXPECT_FALSE(gtTitleDefinition(folder + QStringLiteral("/missing.gtxml"), &error));
    EXPECT_EQ(error, "Cannot read the file");
    EXPECT_FALSE(findTemplate((folder + QStringLiteral("/fake.gtzip")).toStdString()));
}

// Warnings logged while it lives.
QStringList* capturedWarnings = nullptr;
// Qt takes a plain function as its message handler, with no room for captured state, which is why
// the list is reached through a pointer outside it. Messages of other types are dropped while it
// is installed.
void captureWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg && capturedWarnings)
        capturedWarnings->append(text);
}

// The template of a GT file once its read beside the GUI thread is in.
TplPtr readTemplate(const QString& path)
{
    // For a file not read yet, this first call also starts the read that the wait below is for.
    if (const TplPtr tpl = findTemplate(path.toStdString()))
        return tpl;
    test::serveUntil([&] { return !gtTitleBeingRead(path); });
    // Still null if the read failed, so callers must check the result.
    return findTemplate(path.toStdString());
}

// A title input asks for its template every frame: a file that fails is
// read (beside the GUI thread, once while frames ask) and logged once,
// and again only when it changes.
TEST(GtImport, AFailedFileIsLoggedOnceAndRetriedWhenItChanges)
{
    const QString path = test::freshFolder(QStringLiteral("gt-retry")) + QStringLiteral("/Lower.gtxml");
    ASSERT_TRUE(writeFile(path, "<Canvas/>"));
    QStringList warnings;
    // Set before the handler goes in and cleared after it is taken out, since the list it points
    // to lives only as long as this test.
    capturedWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(captureWarning);
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_FALSE(findTemplate(path.toStdString()));
        // The frames up to here ask while the read may still be running; the later ones ask once
        // its failure is known, and must not start another.
        if (frame == 4)
            test::serveUntil([&] { return !gtTitleBeingRead(path); });
    }
    // A retry begun by one of the last frames would show here as a read under way.
    EXPECT_FALSE(gtTitleBeingRead(path));
    ASSERT_TRUE(writeFile(path, R"(<Composition><TextBlock Name="Name" Text="Ada"/></Composition>)"));
    const TplPtr fixed = readTemplate(path);
    qInstallMessageHandler(previous);
    capturedWarnings = nullptr;
    // Filtered by path, so that unrelated warnings do not count. One is the total for ten failed
    // requests and the mended read together.
    EXPECT_EQ(warnings.filter(path).size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(fixed) << "the mended file was not read again";
    EXPECT_EQ(fixed->name, "Lower");
}

TEST(GtImport, PackagesExtractPicturesOnceAndStayInTheirFolder)
{
    const QString folder = test::freshFolder(QStringLiteral("gt-zip"));
    const QImage png = test::solidPng(folder + QStringLiteral("/logo.png"), Qt::blue);
    QFile pngFile(folder + QStringLiteral("/logo.png"));
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    ZipWriter zip;
    const QString path = folder + QStringLiteral("/Show.gtzip");
    ASSERT_TRUE(zip.create(path));
    // The entry's name is in mixed case, and the import must find it all the same.
    ASSERT_TRUE(zip.addBufferDeflated("Document.XML", R"(<Composition><Image Name="Pic" Location="10,20" Dimensions="30,40">
        <Image.Bitmap><Bitmap Source="C:\art\logo.png"/></Image.Bitmap></Image>
        <Image Name="Escape"><Image.Bitmap><Bitmap Source="evil"/></Image.Bitmap></Image></Composition>)"));
    // An image's Source is matched to a resource's filename, and the guid there names the package
    // entry with the bytes. The logo is listed twice to show that it is extracted once; the last
    // two guids are paths leading upwards, not plain entry names.
    ASSERT_TRUE(zip.addBufferDeflated("resources.xml", R"(<resources>
        <resource filename="C:\art\logo.png"><source guid="g1"/></resource>
        <resource filename="C:\art\logo.png"><source guid="g1"/></resource>
        <resource filename="evil"><source guid=".."/></resource>
        <resource filename="evil2"><source guid="a/../../b"/></resource></resources>)"));
    ASSERT_TRUE(zip.addBufferDeflated("g1", pngBytes));
    ASSERT_TRUE(zip.finish());
    const auto doc = gtTitleDefinition(path, nullptr);
    ASSERT_TRUE(doc);
    const Json& layers = (*doc)["layers"];
    ASSERT_EQ(layers.size(), 2u);
    const QString extracted = QString::fromStdString(layers[0]["src"].get<std::string>());
    // The number is the resource's place in the list, counted from 1, put before the file name
    // without its Windows folders.
    EXPECT_TRUE(extracted.endsWith(QStringLiteral("/1-logo.png"))) << extracted.toStdString();
    EXPECT_TRUE(extracted.contains(QStringLiteral("/gt/")));
    EXPECT_EQ(QImage(extracted).pixel(5, 5), png.pixel(5, 5));
    EXPECT_EQ(QDir(QFileInfo(extracted).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("1-logo.png")})
        << "the package's one folder, the picture its document names once";
    // The layer is kept when its picture cannot be had, with an empty source.
    EXPECT_EQ(layers[1]["src"], "");
    EXPECT_EQ(layers[0]["x"], 10);
    EXPECT_EQ(layers[0]["sizeMode"], "Uniform");

    const auto tpl = readTemplate(path);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->id, "gt:" + QFileInfo(path).absoluteFilePath().toStdString());
    // Asking again gives the very template already held, not a second one built from the file.
    EXPECT_EQ(findTemplate(path.toStdString()), tpl);
}

// A package's pictures: only those its document names, in one folder that
// a changed package replaces; a package that names none makes no folder.
TEST(GtImport, APackagesPicturesLiveInOneFolderOfItsVersion)
{
    const QString folder = test::freshFolder(QStringLiteral("gt-versions"));
    test::solidPng(folder + QStringLiteral("/logo.png"), Qt::red);
    QFile pngFile(folder + QStringLiteral("/logo.png"));
    ASSERT_TRUE(pngFile.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = pngFile.readAll();
    const QString path = folder + QStringLiteral("/Versions.gtzip");
    // Writes a package listing the given number of pictures, p0.png with entry g0 and so on, all
    // with the same bytes. The chain stops at the first step that fails, and finish() must come
    // last to complete the archive.
    const auto write = [&](const QByteArray& document, int resources) {
        ZipWriter zip;
        QByteArray list = "<resources>";
        for (int i = 0; i < resources; ++i) {
            list += "<resource filename=\"p" + QByteArray::number(i) + ".png\"><source guid=\"g" +
                    QByteArray::number(i) + "\"/></resource>";
        }
        return zip.create(path) && zip.addBufferDeflated("document.xml", document) &&
               zip.addBufferDeflated("resources.xml", list + "</resources>") && [&] {
                   for (int i = 0; i < resources; ++i)
                       if (!zip.addBufferDeflated("g" + std::to_string(i), pngBytes))
                           return false;
                   return true;
               }() && zip.finish();
    };
    const QDir gt(dataFolder() + QStringLiteral("/gt"));
    const auto folders = [&] { return gt.entryList(QDir::Dirs | QDir::NoDotAndDotDot); };
    // Other tests extract into the same data folder, so the checks compare with what was there
    // before and do not expect it empty.
    const QStringList before = folders();
    const QByteArray picture = R"(<Image Name="P"><Image.Bitmap><Bitmap Source="p2.png"/></Image.Bitmap></Image>)";

    ASSERT_TRUE(write("<Composition><TextBlock Name=\"T\"/></Composition>", 50));
    ASSERT_TRUE(gtTitleDefinition(path, nullptr));
    // Fifty pictures are listed but the document uses none, so not even an empty folder may
    // appear.
    EXPECT_EQ(folders(), before) << "a package whose document names no picture";

    ASSERT_TRUE(write("<Composition>" + picture + "</Composition>", 50));
    const auto first = gtTitleDefinition(path, nullptr);
    ASSERT_TRUE(first);
    const QFileInfo one(QString::fromStdString((*first)["layers"][0]["src"].get<std::string>()));
    // p2.png is the third resource, as p0.png is the first. The 49 others must not be extracted
    // beside it.
    EXPECT_EQ(one.fileName(), QStringLiteral("3-p2.png"));
    EXPECT_EQ(QDir(one.path()).entryList(QDir::Files), QStringList{one.fileName()});
    EXPECT_EQ(folders().size(), before.size() + 1);

    // Read again unchanged: the same folder; changed: its own, the old gone.
    ASSERT_TRUE(gtTitleDefinition(path, nullptr));
    EXPECT_TRUE(QFileInfo::exists(one.filePath()));
    QFile package(path);
    ASSERT_TRUE(package.open(QIODevice::ReadWrite));
    // Moves the modification time a minute back and leaves the contents alone, so the time by
    // itself must mark a new version. Setting it does not depend on how finely the file system
    // records times, as a quick rewrite would. The file has to be open for this call.
    ASSERT_TRUE(package.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    package.close();
    const auto second = gtTitleDefinition(path, nullptr);
    ASSERT_TRUE(second);
    const QFileInfo two(QString::fromStdString((*second)["layers"][0]["src"].get<std::string>()));
    EXPECT_NE(two.path(), one.path());
    EXPECT_TRUE(QFileInfo::exists(two.filePath()));
    EXPECT_FALSE(QFileInfo::exists(one.path())) << "the old version's folder";
    // One folder was added and one removed, so the package still accounts for a single folder.
    EXPECT_EQ(folders().size(), before.size() + 1);
}

}  // namespace
}  // namespace kvn::titles
