// The stand-in of the OMT codec library, libvmx.so: nothing in it. It is
// there because libomt.so needs it, so that a loader must find it beside
// libomt.so (or load it first), as with the real pair.
