/*
 * Plays the NDI runtime for one receiver: the functions in the table take scripted frames from,
 * and write what they were asked into, a single process-wide record. The input under test calls
 * them on its receive thread while the test queues frames and reads the record, so both sides go
 * through the record's mutex. One condition variable carries queued frames and capture turns, the
 * other the calls back to the sender and the end of a hold. A test should reset the record before
 * it starts a source.
 */
#include "fake_ndi_runtime.h"

#include <chrono>

namespace kvn::test {

namespace {

// The table takes plain function pointers, which carry no state, so each function reaches the
// record through here.
FakeNdi& fake() { return FakeNdi::instance(); }

ndi::recv_instance_t recvCreate(const ndi::recv_create_v3_t* settings)
{
    std::lock_guard lock(fake().mutex);
    ++fake().creates;
    // This copy keeps the caller's pointers, which may not outlive the call; the names are
    // therefore copied into strings below.
    fake().createdWith = *settings;
    const ndi::source_t& source = settings->source_to_connect_to;
    // A string must not be built from a null pointer, and "(null)" also keeps a missing name apart
    // from an empty one.
    fake().createdName = source.p_ndi_name ? source.p_ndi_name : "(null)";
    fake().createdUrl = source.p_url_address ? source.p_url_address : "(null)";
    fake().createdReceiverName = settings->p_ndi_recv_name ? settings->p_ndi_recv_name : "(null)";
    // A refused create is still counted and recorded above.
    return fake().createFails ? nullptr : fakeReceiver();
}

void recvDestroy(ndi::recv_instance_t)
{
    std::lock_guard lock(fake().mutex);
    ++fake().destroys;
}

// Writes all three frames whatever the type, so the caller must pass three valid pointers.
ndi::frame_type_e capture(ndi::recv_instance_t, ndi::video_frame_v2_t* video, ndi::audio_frame_v3_t* audio,
                          ndi::metadata_frame_t* metadata, std::uint32_t timeoutMs)
{
    std::unique_lock lock(fake().mutex);
    ++fake().captures;
    fake().queued.notify_all();  // for turns()
    // The wait gives up the mutex, so a test can queue or read meanwhile. The condition guards
    // against wake-ups meant for turns(), which waits on the same variable.
    fake().queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !fake().script.empty(); });
    if (fake().script.empty())
        return ndi::frame_type_none;
    // Copied before the pop, which destroys the entry.
    const FakeNdi::Captured next = fake().script.front();
    fake().script.pop_front();
    *video = next.video;
    *audio = next.audio;
    *metadata = next.metadata;
    return next.type;
}

void freeVideo(ndi::recv_instance_t, const ndi::video_frame_v2_t* frame)
{
    std::lock_guard lock(fake().mutex);
    // The pointer is kept and not just a count, so a test can tell which buffer was given back and
    // in what order.
    fake().freedVideo.push_back(frame->p_data);
}

void freeAudio(ndi::recv_instance_t, const ndi::audio_frame_v3_t*)
{
    std::lock_guard lock(fake().mutex);
    ++fake().freedAudio;
}

void freeMetadata(ndi::recv_instance_t, const ndi::metadata_frame_t*)
{
    std::lock_guard lock(fake().mutex);
    ++fake().freedMetadata;
}

// A call back to the sender: waits out a hold, and wakes waitUntil.
std::unique_lock<std::mutex> callBack()
{
    std::unique_lock lock(fake().mutex);
    // Counted before the notify, so a test waiting for a held call finds it when it wakes.
    ++fake().held;
    fake().called.notify_all();
    fake().called.wait(lock, [] { return !fake().hold; });
    --fake().held;
    fake().called.notify_all();
    // The caller gets the mutex still locked and adds its entry under it. A test woken by the
    // notify above cannot look before that entry is in.
    return lock;
}

bool setTally(ndi::recv_instance_t, const ndi::tally_t* tally)
{
    const auto lock = callBack();
    fake().tallies.emplace_back(tally->on_program, tally->on_preview);
    return true;
}

bool sendMetadata(ndi::recv_instance_t, const ndi::metadata_frame_t* frame)
{
    const auto lock = callBack();
    // The text is copied up to its terminating zero, so p_data must not be null; the stated length
    // is recorded apart for the test to compare.
    fake().metadataSent.emplace_back(frame->p_data);
    fake().metadataLengths.push_back(frame->length);
    fake().metadataTimecodes.push_back(frame->timecode);
    return fake().metadataAccepted;
}

int connectionCount(ndi::recv_instance_t)
{
    std::lock_guard lock(fake().mutex);
    return fake().connections;
}

bool isPtzSupported(ndi::recv_instance_t)
{
    std::lock_guard lock(fake().mutex);
    return fake().ptzSupported;
}

bool record(std::string call, std::vector<float> values)
{
    const auto lock = callBack();
    fake().ptz.push_back({std::move(call), std::move(values)});
    return true;
}

bool panTiltSpeed(ndi::recv_instance_t, float pan, float tilt) { return record("pan_tilt_speed", {pan, tilt}); }
bool panTilt(ndi::recv_instance_t, float pan, float tilt) { return record("pan_tilt", {pan, tilt}); }
bool zoomSpeed(ndi::recv_instance_t, float speed) { return record("zoom_speed", {speed}); }
bool zoom(ndi::recv_instance_t, float value) { return record("zoom", {value}); }
bool focusSpeed(ndi::recv_instance_t, float speed) { return record("focus_speed", {speed}); }
bool autoFocus(ndi::recv_instance_t) { return record("auto_focus", {}); }

}  // namespace

FakeNdi& FakeNdi::instance()
{
    static FakeNdi fakeNdi;
    return fakeNdi;
}

// A null entry stands for a runtime that lacks the function, which lets a test take the input's
// other path.
ndi::Lib FakeNdi::lib(bool withZoom, bool withMetadata) const
{
    ndi::Lib lib;
    lib.recv_create_v3 = recvCreate;
    lib.recv_destroy = recvDestroy;
    lib.recv_capture_v3 = capture;
    lib.recv_free_video_v2 = freeVideo;
    lib.recv_free_audio_v3 = freeAudio;
    lib.recv_free_metadata = freeMetadata;
    lib.recv_set_tally = setTally;
    lib.recv_send_metadata = withMetadata ? sendMetadata : nullptr;
    lib.recv_get_no_connections = connectionCount;
    lib.recv_ptz_is_supported = isPtzSupported;
    lib.recv_ptz_pan_tilt_speed = panTiltSpeed;
    lib.recv_ptz_pan_tilt = panTilt;
    lib.recv_ptz_zoom_speed = zoomSpeed;
    lib.recv_ptz_zoom = withZoom ? zoom : nullptr;
    lib.recv_ptz_focus_speed = focusSpeed;
    lib.recv_ptz_auto_focus = autoFocus;
    return lib;
}

void FakeNdi::queue(const Captured& captured)
{
    {
        std::lock_guard lock(mutex);
        script.push_back(captured);
    }
    // Notified after the unlock, so the woken capture does not run into a mutex still held here.
    queued.notify_all();
}

// The count of held calls is left alone, because each call takes itself off it when it goes on.
void FakeNdi::reset()
{
    std::lock_guard lock(mutex);
    script.clear();
    createFails = false;
    ptzSupported = true;
    metadataAccepted = true;
    connections = 1;
    hold = false;
    creates = captures = destroys = freedAudio = freedMetadata = 0;
    createdWith = {};
    createdName.clear();
    createdUrl.clear();
    createdReceiverName.clear();
    freedVideo.clear();
    tallies.clear();
    ptz.clear();
    metadataSent.clear();
    metadataLengths.clear();
    metadataTimecodes.clear();
}

void FakeNdi::release()
{
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so a call that has just tested the hold and is about to sleep
        // cannot miss the notify.
        hold = false;
    }
    called.notify_all();
}

// With 7 captures counted, the seventh may be waiting now. It takes the first empty entry, the
// eighth takes the second, and the start of the ninth shows that two full turns of the loop lie
// behind. If the loop does not run, this returns after 5 s.
void FakeNdi::turns()
{
    const int before = capturesNow();
    queue({});  // each wakes a capture at once
    queue({});
    std::unique_lock lock(mutex);
    queued.wait_for(lock, std::chrono::seconds(5), [&] { return captures >= before + 2; });
}

int FakeNdi::destroysNow()
{
    // The mutex is not recursive, so this and the two getters below must not be called with it
    // held.
    std::lock_guard lock(mutex);
    return destroys;
}

int FakeNdi::capturesNow()
{
    std::lock_guard lock(mutex);
    return captures;
}

std::size_t FakeNdi::freedVideoNow()
{
    std::lock_guard lock(mutex);
    return freedVideo.size();
}

}  // namespace kvn::test
