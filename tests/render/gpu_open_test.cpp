// Opening the OpenGL device fails with the texts the engine shows.
#include "render/gl/gl_gpu.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtGui/private/qshader_p.h>
#include <gtest/gtest.h>

namespace kvn::test {

namespace {

// Packages from the resources, except the ones replaced.
GlGpu::PackageReader replacing(const QString& name, const QByteArray& bytes)
{
    // Both values are captured by copy, since the reader outlives this call. Empty bytes stand for
    // a package that is not there.
    return [name, bytes](const QString& wanted) { return wanted == name ? bytes : Gpu::readShaderPackage(wanted); };
}

QByteArray glslPackage(QShader::Stage stage, const char* source)
{
    QShader shader;
    shader.setStage(stage);
    shader.setShader(QShaderKey(QShader::GlslShader, QShaderVersion(330)), QShaderCode(source));
    return shader.serialized();
}

std::string openWith(GlGpu::PackageReader reader)
{
    GlGpu device(std::move(reader));
    std::string error;
    const bool ok = device.open(&error);
    // Runs after a failed open as well, and before the text is returned.
    device.shutdown();
    return ok ? "opened" : error;
}

}  // namespace

TEST(GpuOpen, MissingPackagesAreNamed)
{
    // The vertex package is named in full, the fragment packages without their ending.
    EXPECT_EQ(openWith(replacing("quad.vert", {})), "Missing shader quad.vert");
    EXPECT_EQ(openWith(replacing("convert.frag", {})), "Missing shader convert");
    EXPECT_EQ(openWith(replacing("yuv.frag", {})), "Missing shader yuv");
    // Bytes that do not parse as a package count as missing too.
    EXPECT_EQ(openWith(replacing("lut.frag", "not a package")), "Missing shader lut");
    // An empty reader is allowed: the device still finds its packages and opens.
    EXPECT_EQ(openWith({}), "opened");
}

TEST(GpuOpen, CompilerAndLinkerLogsReachTheErrorText)
{
    const std::string compile =
        openWith(replacing("blit.frag", glslPackage(QShader::FragmentStage, "#version 330\nvoid main() { oops }\n")));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The rest is the driver's own log and differs between machines.
    EXPECT_EQ(compile.rfind("GL shader: ", 0), 0u) << compile;
    EXPECT_GT(compile.size(), std::string("GL shader: ").size()) << "the driver's log follows";

    // Compiles, but has no main to link.
    const char* noMain = "#version 330\nout vec4 fragColor;\nvoid helper() { fragColor = vec4(1.0); }\n";
    // The missing main passes the compiler and is found only when the program is linked, hence the
    // other prefix.
    const std::string link = openWith(replacing("blur.frag", glslPackage(QShader::FragmentStage, noMain)));
    EXPECT_EQ(link.rfind("GL program: ", 0), 0u) << link;
}

// Runs in a child process without an X display (see below).
TEST(GpuOpen, WithoutDisplayChild)
{
    if (qEnvironmentVariableIsEmpty("KVN_GPU_CHILD"))
        GTEST_SKIP() << "runs only as the child of WithoutADisplayThereIsNoContext";
    std::string error;
    auto device = Gpu::create(&error);
    // The parent judges this printed line alone; it does not look at the child's exit code.
    std::printf("create: %s\n", device ? "device" : error.c_str());
    if (device)
        device->shutdown();
}

TEST(GpuOpen, WithoutADisplayThereIsNoContext)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // Qt can start on this platform without a display server, so the child gets as far as creating
    // the context.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KVN_GPU_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=GpuOpen.WithoutDisplayChild"});
    // Also false when the child could not be started.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_TRUE(out.contains("create: Unable to create an OpenGL 3.3 context")) << out.constData();
}

}  // namespace kvn::test
