// Linked into every program and test of a sanitizer build (KVN_SANITIZE), so
// that ctest, the end-to-end runs of the real program and a developer's shell
// all check with the same settings; variables in the environment still win.

// LeakSanitizer's own check at exit is off: leak_filter.cpp runs it in its
// place and leaves out the blocks Mesa's generated shader code leaves behind,
// which no suppression can name (leak_report.h says why).
// The clock tests start the program under libfaketime's LD_PRELOAD, which
// comes before the sanitizer's runtime in the library list.
// Qt WebEngine's Chromium deletes some objects through a type of another
// size (new-delete-type-mismatch when a page goes, wholly inside the
// library): programs that host it go without that one check.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
#ifdef KVN_HOSTS_WEBENGINE
    return "detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:verify_asan_link_order=0:new_delete_type_mismatch=0";
#else
    return "detect_leaks=1:leak_check_at_exit=0:abort_on_error=0:verify_asan_link_order=0";
#endif
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks inside system libraries that live until exit. RtAudio's PulseAudio
// back end leaves a few small libpulse operations behind per probe and closed
// stream; x265 loses one block of its own per encoder (a direct leak from
// x265_malloc, with FFmpeg's context closed and freed); Qt WebEngine's
// Chromium leaves a few objects of its own behind when a page goes; Qt PDF
// leaves a few blocks of its document loader behind.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:libpulse\n"
           "leak:libx265\n"
           "leak:libQt6WebEngineCore\n"
           "leak:libQt6Pdf\n";
}
