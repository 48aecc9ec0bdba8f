/*
 * Fixture helpers: write bytes to a file, save a one-colour picture, and compare a pixel with a
 * colour.
 */
#pragma once
// Files and pictures the title tests share.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>

namespace kvn::test {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opens and the write takes the full byte count; `f` closes it on
    // leaving the function.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QImage solidPng(const QString& path, const QColor& colour, int w = 40, int h = 40)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path);
    return image;
}

// True when every channel is within `tolerance`.
inline bool near(QRgb got, const QColor& want, int tolerance = 16)
{
    return std::abs(qRed(got) - want.red()) <= tolerance && std::abs(qGreen(got) - want.green()) <= tolerance &&
           std::abs(qBlue(got) - want.blue()) <= tolerance && std::abs(qAlpha(got) - want.alpha()) <= tolerance;
}

}  // namespace kvn::test
