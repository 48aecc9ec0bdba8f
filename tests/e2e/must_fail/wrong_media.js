// fails-with: judges failed.*expect-media clip\.mp4 format:duration~3\.0±0\.05: got "1\.0.*expect-media clip\.mp4 stream:0:codec_name=hevc: got "h264"
// Media facts that do not hold fail the run: a number outside its tolerance
// and a different text.
kvn.log("expect-media clip.mp4 stream:0:width=320");
kvn.log("expect-media clip.mp4 format:duration~3.0±0.05");
kvn.log("expect-media clip.mp4 stream:0:codec_name=hevc");
"ok";
