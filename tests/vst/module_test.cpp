// The module loader: bundles and plain libraries, the entry points'
// failures, class descriptions through each factory interface, and real
// modules of another maker.
#include "audio/vst/vst3/class_id.h"
#include "audio/vst/vst3/module.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn::vst3 {

using vst::test::bundle;

namespace {
// "<folder>/<name>/Contents/x86_64-linux/<stem>.so" holding `library`'s bytes.
std::string makeBundle(const QString& folder, const QString& name, const QString& stem, const QByteArray& library)
{
    const QString arch = folder + "/" + name + "/Contents/x86_64-linux";
    QDir().mkpath(arch);
    QFile file(arch + "/" + stem + ".so");
    // An ASSERT cannot stand here, because it returns without a value and this function returns a
    // string.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(library);
    return (folder + "/" + name).toStdString();
}

QByteArray bytesOf(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // A file that cannot be read gives empty bytes, so the trouble would show up later, when the
    // module made from them is loaded.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

TEST(Module, LoadsBundlesAndPlainLibrariesAndSaysWhyNot)
{
    const QString folder = kvn::test::freshFolder("modules");
    const QByteArray gain = bytesOf(bundle("KvnGain") + "/Contents/x86_64-linux/KvnGain.so");
    // The same library under a suffix in capitals: the loader must take this folder as a bundle
    // too.
    const std::string upper = makeBundle(folder, "Loud.VST3", "Loud", gain);
    // This bundle has a Contents folder but none for the architecture. The next one has the right
    // layout and a file that is not a library, so the two fail at different steps.
    QDir().mkpath(folder + "/Empty.vst3/Contents/Resources");
    const std::string text = makeBundle(folder, "Text.vst3", "Text", "this is no library\n");
    // Each failing case names a fragment that must occur in the message, not the whole text. For
    // Text.vst3 it is the file name, as the rest of that message is not checked.
    const struct {
        std::string path;
        const char* error;  // empty: loads
    } cases[] = {
        {bundle("KvnGain"), ""},
        {bundle("KvnGain") + "/Contents/x86_64-linux/KvnGain.so", ""},
        {upper, ""},
        {(folder + "/Empty.vst3").toStdString(), "The bundle has no library"},
        {text, "Text.so"},
        {(folder + "/Missing.vst3").toStdString(), "No module at"},
        {bundle("KvnNoFactory"), "exports no GetPluginFactory"},
        {bundle("KvnEntryFalse"), "ModuleEntry failed"},
        {bundle("KvnNullFactory"), "gave no plug-in factory"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so that a message left by an earlier failure cannot
        // satisfy a later check.
        std::string error;
        const std::shared_ptr<Module> module = Module::load(c.path, error);
        if (*c.error == 0) {
            ASSERT_TRUE(module) << c.path << ": " << error;
            // The module reports the path it was asked for, whether that was the bundle folder or
            // the library inside it.
            EXPECT_EQ(module->path(), c.path);
            EXPECT_GT(module->factory()->countClasses(), 0);
        } else {
            EXPECT_FALSE(module) << c.path;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
        }
    }
}

TEST(Module, DescribesClassesThroughTheRichestFactory)
{
    std::string error;
    const auto gain = Module::load(bundle("KvnGain"), error);
    ASSERT_TRUE(gain) << error;
    EXPECT_EQ(gain->factoryInfo().vendor, "Kavren Tests");
    // The result serves as a probe for the third factory interface: true here, false for
    // KvnNoOutput below, whose factory offers only the first.
    EXPECT_TRUE(gain->setHostContext(nullptr)) << "factory 3";
    const std::vector<ClassInfo> classes = gain->classInfos();
    // The audio effect and its edit controller are separate classes of one module, so both are
    // listed, in this order.
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "KvnGain");
    EXPECT_EQ(classes[0].category, kVstAudioEffectClass);
    EXPECT_EQ(classes[0].subCategoriesText(), "Fx");
    EXPECT_EQ(classes[0].vendor, "Kavren Tests");
    EXPECT_EQ(classes[0].sdkVersion, "VST 3.7 (Kavren tests)");
    // The id is written as 32 capital hexadecimal digits, two for each of its 16 bytes.
    EXPECT_EQ(uidText(classes[0].id), "4B564E540000000150524F4300000001");
    EXPECT_EQ(classes[1].category, kVstComponentControllerClass);

    // Factory 1 only: names and categories, nothing of the rest.
    const auto plain = Module::load(bundle("KvnNoOutput"), error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->setHostContext(nullptr));
    const std::vector<ClassInfo> one = plain->classInfos();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "KvnNoOutput");
    // The first factory interface has no place for these fields, so they stay empty and the class
    // is listed all the same.
    EXPECT_TRUE(one[0].vendor.empty() && one[0].subCategories.empty() && one[0].version.empty());
}

TEST(Module, ReadsModulesOfAnotherMaker)
{
    // Has to stand before the load, where an absent module would fail the assertion instead of
    // skipping the test.
    KVN_SKIP_WITHOUT_ZAM();
    std::string error;
    const auto module = Module::load(vst::test::zam("ZamEQ2"), error);
    ASSERT_TRUE(module) << error;
    // Both newer interfaces are asked for first, so the vendor below is known to be readable from
    // a factory that carries it.
    EXPECT_TRUE(query<IPluginFactory2>(module->factory()));
    EXPECT_TRUE(query<IPluginFactory3>(module->factory()));
    const std::vector<ClassInfo> classes = module->classInfos();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0].name, "ZamEQ2");
    EXPECT_EQ(classes[0].category, kVstAudioEffectClass);
    EXPECT_EQ(classes[0].vendor, "Damien Zammit");
    EXPECT_EQ(classes[1].category, kVstComponentControllerClass);
}

}  // namespace kvn::vst3
