// Teleprompter scripts as "PrompterLoad" reads them from a file: the first
// byte picks plain text or Markdown, the rest is the file; the script is
// then laid out at a small size as the source draws it.
#include "fuzz_files.h"
#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_script.h"

#include <QGuiApplication>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString path =
        kvn::fuzz::inputFile(data[0] % 2 ? QStringLiteral("script.md") : QStringLiteral("script.txt"), data + 1, size - 1);
    if (path.isEmpty())
        return 0;
    QString text;
    if (!kvn::presenter::loadScript(path.toStdString(), text))
        return 0;
    kvn::presenter::PrompterParams params;
    params.text = text.toStdString();
    params.size = 24;
    kvn::presenter::buildLayout(params, QSize(320, 180));
    return 0;
}
