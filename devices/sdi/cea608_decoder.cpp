// CEA-608 byte pairs into the four channel screens: printable pairs, the
// miscellaneous control codes, tab offsets, mid-row codes, special and
// extended characters and preamble address codes. Malformed pairs are
// ignored; no write leaves the 15 x 32 memories.
#include "devices/sdi/caption_chars.h"
#include "devices/sdi/captions.h"

#include <algorithm>

namespace kvn::sdi {

namespace {

constexpr int kLastRow = kCaptionRows - 1;

void clearRow(CaptionMemory& memory, int row)
{
    memory[row].fill(0);
}

void carriageReturn(Cea608Channel& ch)
{
    if (ch.mode == kModeRollUp) {
        const int row = std::clamp(ch.cursorRow, 0, kLastRow);
        const int top = std::max(row - ch.rollUpRows + 1, 0);
        for (int r = 0; r < top; ++r)
            clearRow(ch.displayed, r);
        for (int r = top; r < row; ++r)
            ch.displayed[r] = ch.displayed[r + 1];
        clearRow(ch.displayed, row);
    } else if (ch.cursorRow < kLastRow) {
        ++ch.cursorRow;
    }
    ch.cursorColumn = 0;
}

// The miscellaneous control codes (first byte 0x14 or 0x15, second 0x20..0x2F).
void miscControl(Cea608Channel& ch, std::uint8_t d)
{
    ch.hasText = true;
    const int row = std::clamp(ch.cursorRow, 0, kLastRow);
    switch (d) {
    case 0x20:  // RCL: resume caption loading
        ch.mode = kModePopOn;
        break;
    case 0x21:  // BS: backspace
        if (ch.cursorColumn > 0) {
            ch.cursorColumn = std::min(ch.cursorColumn - 1, kCaptionColumns - 1);
            ch.writingMemory()[row][ch.cursorColumn] = 0;
        }
        break;
    case 0x24:  // DER: delete to end of row
        for (int c = std::clamp(ch.cursorColumn, 0, kCaptionColumns); c < kCaptionColumns; ++c)
            ch.writingMemory()[row][c] = 0;
        break;
    case 0x25:  // RU2, RU3, RU4
    case 0x26:
    case 0x27:
        if (ch.mode != kModeRollUp) {
            clearMemory(ch.displayed);
            clearMemory(ch.nonDisplayed);
            ch.cursorRow = kLastRow;
            ch.cursorColumn = 0;
        }
        ch.mode = kModeRollUp;
        ch.rollUpRows = d - 0x23;
        break;
    case 0x29:  // RDC: resume direct captioning
        ch.mode = kModePaintOn;
        break;
    case 0x2A:  // TR, RTD: text restart, resume text display
    case 0x2B:
        ch.mode = kModeText;
        break;
    case 0x2C:  // EDM: erase displayed memory
        clearMemory(ch.displayed);
        break;
    case 0x2D:  // CR
        carriageReturn(ch);
        break;
    case 0x2E:  // ENM: erase non-displayed memory
        clearMemory(ch.nonDisplayed);
        break;
    case 0x2F:  // EOC: end of caption, the memories change places
        std::swap(ch.displayed, ch.nonDisplayed);
        ch.mode = kModePopOn;
        break;
    default:  // AOF, AON, FON
        break;
    }
}

// The row index of a preamble address code, -1 for 0x10 with 0x60..0x7F.
int pacRow(std::uint8_t k, std::uint8_t d)
{
    // Rows by k = 0x10..0x17, for d 0x40..0x5F and d 0x60..0x7F.
    static constexpr int kRows[8][2] = {{10, -1}, {0, 1}, {2, 3}, {11, 12}, {13, 14}, {4, 5}, {6, 7}, {8, 9}};
    return kRows[k - 0x10][d < 0x60 ? 0 : 1];
}

void preambleAddress(Cea608Channel& ch, std::uint8_t k, std::uint8_t d)
{
    const int row = pacRow(k, d);
    if (row < 0)
        return;
    const int n = (d >> 1) & 0x0F;
    const int indent = n >= 8 ? (n - 8) * 4 : 0;
    const int oldRow = std::clamp(ch.cursorRow, 0, kLastRow);
    if (ch.mode == kModeRollUp && row != oldRow) {
        // The roll-up window moves with the cursor.
        const CaptionMemory saved = ch.displayed;
        clearMemory(ch.displayed);
        for (int i = 0; i < ch.rollUpRows; ++i) {
            if (oldRow - i < 0 || row - i < 0)
                continue;
            ch.displayed[row - i] = saved[oldRow - i];
        }
    }
    ch.cursorRow = row;
    ch.cursorColumn = indent;
    ch.hasText = true;
}

void controlPair(Cea608Channel& ch, std::uint8_t k, std::uint8_t d)
{
    if ((k == 0x14 || k == 0x15) && d >= 0x20 && d <= 0x2F) {
        miscControl(ch, d);
    } else if (k == 0x17 && d >= 0x21 && d <= 0x23) {  // tab offsets
        ch.cursorColumn = std::min(ch.cursorColumn + (d - 0x20), kCaptionColumns - 1);
    } else if (k == 0x11 && d >= 0x20 && d <= 0x2F) {  // mid-row code: a space
        ch.putChar(U' ');
    } else if (k == 0x11 && d >= 0x30 && d <= 0x3F) {
        ch.putChar(cea608TwoByteChar(k, d));
    } else if ((k == 0x12 || k == 0x13) && d >= 0x20 && d <= 0x3F) {
        // The extended character replaces the standard one sent before it.
        if (ch.cursorColumn > 0)
            --ch.cursorColumn;
        ch.putChar(cea608TwoByteChar(k, d));
    } else if (d >= 0x40 && d <= 0x7F) {
        preambleAddress(ch, k, d);
    }
}

}  // namespace

void decode608Pair(CaptionDecoder& decoder, int field, std::uint8_t b1, std::uint8_t b2)
{
    const int f = field == 2 ? 1 : 0;
    const std::uint8_t c = b1 & 0x7F;
    const std::uint8_t d = b2 & 0x7F;
    std::uint16_t& last = decoder.lastControl[f];
    if (c == 0) {
        if (d != 0)
            last = 0;
        return;
    }
    if (c < 0x10) {  // extended data services and other non-caption data
        last = 0;
        return;
    }
    if (c >= 0x20) {
        last = 0;
        Cea608Channel& ch = decoder.channels[std::clamp(decoder.fieldChannel[f], 0, 3)];
        ch.putChar(cea608FromByte(c));
        if (d >= 0x20)
            ch.putChar(cea608FromByte(d));
        return;
    }
    const std::uint16_t code = static_cast<std::uint16_t>(c << 8 | d);
    if (code == last) {  // the second of a doubled control code
        last = 0;
        return;
    }
    last = code;
    if (d < 0x20)
        return;
    const int index = ((c & 0x08) ? 1 : 0) + (f == 1 ? 2 : 0);
    decoder.fieldChannel[f] = index;
    controlPair(decoder.channels[index], b1 & 0x77, d);
}

}  // namespace kvn::sdi
