// What a Zoom plug-in writes on its pipe, from any bytes: frames read as
// the reader thread reads them (length, type, payload) until the stream
// ends, each taken by its type as the reader takes it: a JSON message, a
// sound block converted for the mix, a picture notice. Nothing may crash
// or hang; a frame holds at most the largest length, a message is an
// object, a sound block's samples lie inside its frame and convert to
// stereo.
#include "meetings/zoom/audio_converters.h"
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "platform/fake_local_pipe.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::zoom;
    auto stream = std::make_unique<kvn::FakeLocalPipe>(100);
    const std::shared_ptr<kvn::FakeLocalPipe::Peer> plugin = stream->peer();
    const std::shared_ptr<kvn::zipc::Pipe> pipe = kvn::zipc::Pipe::over(std::move(stream));
    pipe->allowPeer(7);
    plugin->connect(7);
    if (!pipe->accept(1000))
        std::abort();
    plugin->push(data, size);
    plugin->hangUp();
    AudioConverters converters;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> payload;
    while (pipe->readMessage(type, payload)) {
        if (payload.size() + 1 > kvn::zipc::kMaxFrameLength)
            std::abort();
        switch (type) {
        case kvn::zipc::kJsonFrame:
            if (const std::optional<kvn::Json> message = readMessageObject(payload)) {
                if (!message->is_object())
                    std::abort();
                (void)compactJson(*message);
            }
            break;
        case kvn::zipc::kAudioFrame:
            if (const std::optional<AudioBlock> block = readAudioBlock(payload)) {
                if (block->sampleBytes + block->frames * block->channels * 2 > payload.data() + payload.size())
                    std::abort();
                if (converters.convert(*block).size() % 2 != 0)
                    std::abort();
            }
            break;
        case kvn::zipc::kPictureFrame:
            (void)readPictureNotice(payload);
            break;
        default:
            break;
        }
    }
    return 0;
}
