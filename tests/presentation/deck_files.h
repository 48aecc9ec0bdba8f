/*
 * Builds test inputs by running the Python scripts in the tools folder as child processes, and
 * reads or writes whole files. makeDeck and makePdf find their script through toolPath and run it
 * through runPython, turning a failed run into a fatal gtest failure. No state is shared between
 * calls, so the caller picks the folder and owns the files.
 */
#pragma once
// Decks, PDFs and a stand-in soffice made by the tests themselves
// (tools/make_deck.py, tools/make_pdf.py, tools/fake_soffice).
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kvn::test {

// Beside this header: tests/presentation/tools/.
inline QString toolPath(const char* name)
{
    // A relative __FILE__ is resolved against the working directory, so the tests must then start
    // where the compiler ran.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/tools/") + name;
}

inline bool runPython(const QString& script, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    // waitForFinished is also false when the script never started or ran past 60 seconds. The exit
    // code means something only after a normal exit, so it is tested last.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A deck as make_deck.py describes it.
inline void makeDeck(const QString& path, const QString& json)
{
    // A fatal assertion leaves only this helper; the calling test goes on, without a usable deck.
    ASSERT_TRUE(runPython(toolPath("make_deck.py"), {path, json})) << path.toStdString();
}

inline void makePdf(const QString& path, const QStringList& colours)
{
    ASSERT_TRUE(runPython(toolPath("make_pdf.py"), QStringList{path} + colours)) << path.toStdString();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that can't be opened and an empty one both come back as no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace kvn::test
