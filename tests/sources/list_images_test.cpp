#include "sources/list_images.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kvn {

TEST(ListImages, PictureFilesOfTheFolderInNameOrder)
{
    const QString folder = test::freshFolder("slides");
    for (const char* name : {"b.png", "A.JPG", "c.txt", "a.webp", "d.tga", "e.tiff"}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(folder).mkdir("sub.png");  // folders never count
    EXPECT_EQ(listImages(folder), QStringList({folder + "/A.JPG", folder + "/a.webp", folder + "/b.png",
                                               folder + "/d.tga", folder + "/e.tiff"}));
    EXPECT_TRUE(listImages(folder + "/missing").isEmpty());
}

}  // namespace kvn
