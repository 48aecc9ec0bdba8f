// The plug-in state text: the "KNV3" blob, its refusals, legacy states,
// and the memory stream the states pass through.
#include "audio/vst/bytes_stream.h"
#include "audio/vst/state_blob.h"
#include "model/audio_processing.h"

#include <gtest/gtest.h>
#include <limits>

namespace kvn::vst {

namespace {
// The lowest byte comes first: 3 becomes 03 00 00 00. The loop ends before a shift by 32, which is
// undefined for a 32-bit value.
QByteArray le32(std::uint32_t v)
{
    QByteArray out;
    for (int s = 0; s < 32; s += 8)
        out.append(char((v >> s) & 0xFF));
    return out;
}
// Layout: the magic, the version, the length C, the component, the length K, the controller. Both
// lengths are written as given and not taken from the parts, so a case can state a wrong one. With
// empty parts this makes 16 bytes, the least a blob can have.
QByteArray blob(std::uint32_t version, std::uint32_t c, const QByteArray& comp, std::uint32_t k, const QByteArray& ctrl)
{
    return QByteArray("KNV3") + le32(version) + le32(c) + comp + le32(k) + ctrl;
}
}  // namespace

TEST(StateBlob, PartsOfEachShapeOfData)
{
    // In "C one byte too long" the data has 19 bytes, of which 16 are fixed, so C may be at most
    // 3: a C of 4 would eat into the length K. In "C near 2^32" adding the 16 fixed bytes to
    // 0xFFFFFFF0 gives 0 in 32 bits, which would seem to fit. A K of 0 gives no controller at all,
    // not an empty one.
    const struct Case {
        const char* what;
        QByteArray data;
        bool refused;
        QByteArray component;
        std::optional<QByteArray> controller;
    } cases[] = {
        {"both parts", blob(1, 3, "abc", 2, "xy"), false, "abc", QByteArray("xy")},
        {"16 bytes, both empty", blob(1, 0, "", 0, ""), false, "", std::nullopt},
        {"another version reads the same", blob(7, 1, "a", 1, "b"), false, "a", QByteArray("b")},
        {"C one byte too long", blob(1, 4, "abc", 0, ""), true, "", std::nullopt},
        {"C near 2^32 does not wrap", blob(1, 0xFFFFFFF0u, "abc", 0, ""), true, "", std::nullopt},
        {"K past the end drops only the controller", blob(1, 1, "a", 9, "bc"), false, "a", std::nullopt},
        {"12 bytes: legacy", QByteArray("KNV3abcdefgh"), false, "KNV3abcdefgh", std::nullopt},
        {"no magic: legacy", QByteArray("0123456789abcdefXYZ"), false, "0123456789abcdefXYZ", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<StateParts> parts = stateParts(c.data);
        // ASSERT, because a mismatch here would make the lines below read parts that do not exist.
        ASSERT_EQ(!parts, c.refused) << c.what;
        if (!parts)
            continue;
        EXPECT_EQ(parts->component, c.component) << c.what;
        EXPECT_EQ(parts->controller, c.controller) << c.what;
    }
}

// stateBlob writes version 1 and the true lengths, so its result can be compared with a handmade
// blob byte for byte.
TEST(StateBlob, TextIsPaddedBase64)
{
    const QByteArray made = stateBlob("comp", "ctl");
    EXPECT_EQ(made, blob(1, 4, "comp", 3, "ctl"));
    const std::string text = stateText(made);
    EXPECT_EQ(text, made.toBase64().toStdString());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Two bytes are 16 bits, which fill three Base64 digits and one "=". stateText encodes any
    // bytes and does not ask for the magic.
    EXPECT_EQ(stateText("ab"), "YWI=");
    EXPECT_EQ(decodeStateText(text), made);
}

TEST(StateBlob, TextsThatAreNoStateAreRefusedWithTheirReason)
{
    // The component case is valid Base64 and fails only when the decoded blob is taken apart. The
    // text past the cap consists of valid digits, so its length alone is the reason.
    const struct Case {
        const char* what;
        std::string text;
        std::string fault;  // empty: read
    } cases[] = {
        {"blanks and line breaks are skipped", "YW\n I=\r\n", ""},
        {"another character", "YWI=*", "not Base64 text"},
        {"words", "not a state!", "not Base64 text"},
        {"a component part past the end", stateText(blob(1, 4, "abc", 0, "")), "its component part runs past the end"},
        {"a text past the cap", std::string(kMostPluginStateText + 4, 'A'), "larger than 16 MB"},
    };
    for (const Case& c : cases) {
        // New in every turn, so a reason from an earlier case cannot pass for this one.
        std::string fault;
        const std::optional<StateParts> parts = readStateText(c.text, &fault);
        EXPECT_EQ(fault, c.fault) << c.what;
        EXPECT_EQ(parts.has_value(), c.fault.empty()) << c.what;
    }
    std::string fault;
    EXPECT_EQ(readStateText("YW\n I=", &fault)->component, QByteArray("ab")) << "a legacy state";
}

// One stream goes through all steps, and each expected number depends on the cursor the step
// before left: inserting or moving a step changes those after it.
TEST(BytesStream, ReadsWritesAndSeeksLikeAFile)
{
    using namespace vst3;
    const Ref<BytesStream> s = BytesStream::make("abc", 3);
    char buffer[8] = {};
    // Starts at -1, so a read that leaves the count unset shows up.
    int32 got = -1;
    EXPECT_EQ(s->read(buffer, 8, &got), kResultOk);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(s->read(buffer, 8, &got), kResultOk) << "at the end: nothing read, no failure";
    EXPECT_EQ(got, 0);

    int64 at = 0;
    // The end is at 3, and 2 further gives 5. The stream does not grow until something is written
    // there.
    EXPECT_EQ(s->seek(2, IBStream::kIBSeekEnd, &at), kResultOk);
    EXPECT_EQ(at, 5) << "past the end";
    char z = 'z';
    EXPECT_EQ(s->write(&z, 1, &got), kResultOk);
    // The length 6 is given because a string made from the bare literal would stop at the first
    // zero byte.
    EXPECT_EQ(std::string(s->bytes().data(), s->bytes().size()), std::string("abc\0\0z", 6)) << "the gap reads zeros";

    EXPECT_EQ(s->seek(-1, IBStream::kIBSeekSet, &at), kInvalidArgument);
    // The write moved the cursor from 5 to 6; tell asks for it anew, since `at` was also passed to
    // the refused seek.
    EXPECT_EQ(s->tell(&at), kResultOk);
    EXPECT_EQ(at, 6) << "a refused seek leaves the cursor";
    EXPECT_EQ(s->seek(-2, IBStream::kIBSeekCur, &at), kResultOk);
    EXPECT_EQ(at, 4);

    EXPECT_EQ(s->read(nullptr, 1, &got), kInvalidArgument);
    EXPECT_EQ(s->read(buffer, -1, &got), kInvalidArgument);
    EXPECT_EQ(s->write(buffer, -1, &got), kInvalidArgument);
    EXPECT_EQ(s->tell(nullptr), kInvalidArgument);
    EXPECT_EQ(s->setStreamSize(-1), kInvalidArgument);
    // The cut leaves 2 bytes while the cursor stays at 4, beyond the new end.
    EXPECT_EQ(s->setStreamSize(2), kResultOk);
    int64 size = 0;
    EXPECT_EQ(s->getStreamSize(size), kResultOk);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(s->tell(&at), kResultOk);
    EXPECT_EQ(at, 4) << "resizing leaves the cursor";

    void* obj = nullptr;
    EXPECT_EQ(s->queryInterface(ISizeableStream::iid.data(), &obj), kResultOk);
    // queryInterface hands out a reference of its own, which the Ref above does not know of, so it
    // is released by hand.
    static_cast<ISizeableStream*>(obj)->release();
}

// Two streams, because overflowed() has to start out false for the case at the exact cap.
TEST(BytesStream, HoldsNoMoreThanAStateMay)
{
    using namespace vst3;
    const Ref<BytesStream> s = BytesStream::make();
    int64 at = 0;
    // A seek is not bound by the cap, as it stores nothing; only writing and resizing are.
    EXPECT_EQ(s->seek(std::numeric_limits<int64>::max(), IBStream::kIBSeekSet, &at), kResultOk);
    EXPECT_EQ(s->seek(1, IBStream::kIBSeekCur, &at), kInvalidArgument) << "no wrap past the largest cursor";
    char byte = 'x';
    EXPECT_EQ(s->write(&byte, 1, nullptr), kResultFalse) << "a write far past the cap";
    EXPECT_TRUE(s->overflowed());
    // The refused write stored nothing and did not fill the gap before the cursor either.
    EXPECT_TRUE(s->bytes().empty());

    const Ref<BytesStream> t = BytesStream::make();
    // Exactly the cap is still allowed. The cursor is then set to the end, so a single byte is
    // enough to go over.
    EXPECT_EQ(t->setStreamSize(int64(kMostPluginStateBytes)), kResultOk);
    EXPECT_FALSE(t->overflowed());
    EXPECT_EQ(t->seek(0, IBStream::kIBSeekEnd, &at), kResultOk);
    EXPECT_EQ(t->write(&byte, 1, nullptr), kResultFalse) << "one byte past the cap";
    EXPECT_TRUE(t->overflowed());
    EXPECT_EQ(t->setStreamSize(int64(kMostPluginStateBytes) + 1), kResultFalse);
}

}  // namespace kvn::vst
