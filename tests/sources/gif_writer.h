#pragma once
// Writes small animated GIFs for the image tests (Qt reads GIF but does not
// write it): one solid colour per frame, with a delay in centiseconds.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>
#include <vector>

namespace kvn::test {

struct GifFrame {
    QColor colour;
    int delayCs;
};

inline bool writeAnimatedGif(const QString& path, int width, int height, const std::vector<GifFrame>& frames)
{
    QByteArray gif("GIF89a");
    const auto u16 = [&](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    u16(width);
    u16(height);
    gif.append(char(0x00));  // no global colour table
    gif.append(char(0));
    gif.append(char(0));
    // Loop forever.
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame& frame : frames) {
        gif.append("\x21\xF9\x04\x00", 4);  // graphic control: no disposal
        u16(frame.delayCs);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));  // image descriptor
        u16(0);
        u16(0);
        u16(width);
        u16(height);
        gif.append(char(0x80));  // local table of 2 entries
        const QColor c = frame.colour;
        gif.append(char(c.red()));
        gif.append(char(c.green()));
        gif.append(char(c.blue()));
        gif.append(3, char(0));
        // LZW with code size 2 (3-bit codes): a clear code before every two
        // pixels keeps the code width fixed.
        gif.append(char(2));
        QByteArray data;
        int bits = 0, used = 0;
        const auto put = [&](int code) {
            bits |= code << used;
            used += 3;
            while (used >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                used -= 8;
            }
        };
        const int pixels = width * height;
        for (int i = 0; i < pixels; ++i) {
            if (i % 2 == 0)
                put(4);
            put(0);
        }
        put(5);
        if (used > 0)
            data.append(char(bits & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            gif.append(char(block.size()));
            gif.append(block);
        }
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}

}  // namespace kvn::test
