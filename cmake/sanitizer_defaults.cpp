// Linked into every program and test of a sanitizer build (KVN_SANITIZE), so
// that ctest, the end-to-end runs of the real program and a developer's shell
// all check with the same settings; variables in the environment still win.

// Mesa's llvmpipe allocates from code it compiles at run time. Those frames
// carry no frame pointers, so the fast unwinder stops at them: the blocks a
// suppressed libgallium block owns are reported as indirect leaks from an
// unknown module, which no suppression can name. The slow unwinder
// (fast_unwind_on_malloc=0) would walk through, but makes a GL test some
// seventy times slower, so it is not the default here.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Leaks inside system libraries that live until exit. RtAudio's PulseAudio
// back end leaves a few small libpulse operations behind per probe and closed
// stream.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:libpulse\n";
}
