/*
 * Checks which source decides the data folder, that asking for it makes the folder, and that case
 * changes touch ASCII letters only. The data folder test alters the environment and the override
 * as it goes, so its checks hold only in this order.
 */
#include "model/folders.h"
#include "model/text.h"
#include "support/test_env.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace kvn {

TEST(Folders, DataFolderFollowsOverrideThenAppDataThenXdg)
{
    const QString home = test::homeFolder();
    EXPECT_EQ(dataFolder(), home + "/AppData/Roaming/Kavren");

    qunsetenv("APPDATA");
    EXPECT_EQ(dataFolder(), home + "/.local/share/Kavren");
    EXPECT_TRUE(QFileInfo(home + "/.local/share/Kavren").isDir());

    const QString custom = home + "/not/yet/there";
    setDataFolderOverride(custom);
    EXPECT_EQ(dataFolder(), custom);  // no "/Kavren" appended
    EXPECT_TRUE(QFileInfo(custom).isDir());
    setDataFolderOverride({});
}

TEST(Folders, DocumentsAndResources)
{
    EXPECT_EQ(documentsFolder(), test::homeFolder() + "/Documents");
    EXPECT_FALSE(resourcesFolder().isEmpty());
}

TEST(Lower, OnlyAsciiLettersChange)
{
    EXPECT_EQ(lower("Camera 10 ÄB"), "camera 10 Äb");
    EXPECT_EQ(lower(""), "");
    // The explicit length keeps the zero byte and the B after it.
    EXPECT_EQ(lower(std::string("A\0B", 3)), std::string("a\0b", 3));
    EXPECT_EQ(upper("rtmp 10 äb"), "RTMP 10 äB");
    EXPECT_EQ(upperAscii('z'), 'Z');
    // '{' directly follows 'z' in ASCII, so it catches a range one too long.
    EXPECT_EQ(upperAscii('{'), '{');
}

}  // namespace kvn
