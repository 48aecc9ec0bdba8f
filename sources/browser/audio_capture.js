// Sound capture of a browser input, run at the creation of every document
// and frame. It taps the page's media elements and Web Audio output, mixes
// them in a 48 kHz capture context and posts interleaved stereo float chunks
// as base64 through the console, tagged with the page's private prefix.
(function () {
    "use strict";
    if (window.__kvnAudio || typeof AudioContext === "undefined" || typeof AudioNode === "undefined" ||
        typeof HTMLMediaElement === "undefined")
        return;
    Object.defineProperty(window, "__kvnAudio", {value: true, writable: false, configurable: false});

    var TAG = "%1";
    var FRAMES = 1024;
    var post = console.debug.bind(console);
    var ID = Math.random().toString(36).slice(2, 10);
    var nativeConnect = AudioNode.prototype.connect;
    var nativeDisconnect = AudioNode.prototype.disconnect;
    var nativeCreateMediaElementSource = AudioContext.prototype.createMediaElementSource;
    var nativePlay = HTMLMediaElement.prototype.play;

    var lastLoud = -1e9;
    function deliver(samples, loud) {
        var now = Date.now();
        if (loud)
            lastLoud = now;
        else if (now - lastLoud > 1000)
            return;
        var bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
        var text = "";
        for (var i = 0; i < bytes.length; i += 4096)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
        post(TAG + ID + ":" + btoa(text));
    }

    var capture = null;  // {context, mix}
    var bridges = new Map();  // page context -> media-stream destination
    var routed = new WeakMap();  // element -> {node, stream}
    var skipped = new WeakSet();

    var WORKLET = "class KvnCapture extends AudioWorkletProcessor {" +
        "constructor(){super();this.buf=new Float32Array(2048);this.n=0;this.loud=false;}" +
        "process(inputs){var input=inputs[0]||[];var l=input[0],r=input[1]||input[0];" +
        "for(var i=0;i<128;i++){var a=l?l[i]:0,b=r?r[i]:0;if(a!==0||b!==0)this.loud=true;" +
        "this.buf[this.n++]=a;this.buf[this.n++]=b;" +
        "if(this.n===2048){this.port.postMessage({s:this.buf,loud:this.loud},[this.buf.buffer]);" +
        "this.buf=new Float32Array(2048);this.n=0;this.loud=false;}}return true;}}" +
        "registerProcessor('kvn-capture',KvnCapture);";

    function useScriptProcessor(ctx, mix) {
        var node = ctx.createScriptProcessor(FRAMES, 2, 2);
        node.onaudioprocess = function (e) {
            var input = e.inputBuffer;
            var l = input.getChannelData(0);
            var r = input.numberOfChannels > 1 ? input.getChannelData(1) : l;
            var out = new Float32Array(2 * FRAMES);
            var loud = false;
            for (var i = 0; i < FRAMES; i++) {
                out[2 * i] = l[i];
                out[2 * i + 1] = r[i];
                if (l[i] !== 0 || r[i] !== 0)
                    loud = true;
            }
            deliver(out, loud);
        };
        nativeConnect.call(mix, node);
        nativeConnect.call(node, ctx.destination);
    }

    function captureContext() {
        if (capture)
            return capture;
        var ctx = new AudioContext({sampleRate: 48000, latencyHint: "interactive"});
        var mix = ctx.createGain();
        capture = {context: ctx, mix: mix};
        if (ctx.audioWorklet && typeof AudioWorkletNode !== "undefined") {
            var url = URL.createObjectURL(new Blob([WORKLET], {type: "application/javascript"}));
            ctx.audioWorklet.addModule(url).then(function () {
                var node = new AudioWorkletNode(ctx, "kvn-capture", {
                    numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2], channelCount: 2,
                    channelCountMode: "explicit", channelInterpretation: "speakers"});
                node.port.onmessage = function (e) { deliver(e.data.s, e.data.loud); };
                nativeConnect.call(mix, node);
                nativeConnect.call(node, ctx.destination);
            }, function () { useScriptProcessor(ctx, mix); });
        } else {
            useScriptProcessor(ctx, mix);
        }
        return capture;
    }

    function wake() {
        if (capture && capture.context.state !== "running")
            capture.context.resume().catch(function () {});
    }

    function isPageDestination(target) {
        return target instanceof AudioDestinationNode && (!capture || target.context !== capture.context);
    }

    function bridgeOf(pageContext, create) {
        var bridge = bridges.get(pageContext);
        if (!bridge && create) {
            var cap = captureContext();
            bridge = pageContext.createMediaStreamDestination();
            var source = cap.context.createMediaStreamSource(bridge.stream);
            nativeConnect.call(source, cap.mix);
            bridges.set(pageContext, bridge);
        }
        return bridge;
    }

    AudioNode.prototype.connect = function (target) {
        if (isPageDestination(target)) {
            var bridge = bridgeOf(target.context, true);
            var args = Array.prototype.slice.call(arguments);
            args[0] = bridge;
            nativeConnect.apply(this, args);
            wake();
            return target;
        }
        return nativeConnect.apply(this, arguments);
    };

    AudioNode.prototype.disconnect = function (target) {
        if (target && isPageDestination(target)) {
            var bridge = bridgeOf(target.context, false);
            if (bridge) {
                var args = Array.prototype.slice.call(arguments);
                args[0] = bridge;
                try { return nativeDisconnect.apply(this, args); } catch (e) { return undefined; }
            }
        }
        return nativeDisconnect.apply(this, arguments);
    };

    function capturable(el) {
        if (el.srcObject || el.crossOrigin)
            return true;
        var src = el.currentSrc || el.src || el.getAttribute("src");
        if (!src)
            return true;
        try {
            var url = new URL(src, document.baseURI);
            return url.protocol === "blob:" || url.protocol === "data:" || url.origin === location.origin;
        } catch (e) {
            return false;
        }
    }

    function streamGain(el, tap) {
        tap.gain.gain.value = el.muted || el.paused ? 0 : el.volume;
    }

    function attachStream(el, tap) {
        var stream = tap.stream;
        if (tap.source || stream.getAudioTracks().length === 0)
            return;
        tap.source = capture.context.createMediaStreamSource(stream);
        nativeConnect.call(tap.source, tap.gain);
    }

    function route(el) {
        var tap = routed.get(el);
        if (tap && tap.stream && tap.stream !== el.srcObject) {
            try { nativeDisconnect.call(tap.gain); } catch (e) {}
            routed.delete(el);
            tap = null;
        }
        if (tap || skipped.has(el))
            return;
        if (!capturable(el)) {
            skipped.add(el);
            post(TAG + "!" + (el.currentSrc || el.src || el.getAttribute("src") || ""));
            return;
        }
        try {
            var cap = captureContext();
            if (el.srcObject instanceof MediaStream) {
                var gain = cap.context.createGain();
                tap = {stream: el.srcObject, gain: gain, node: gain, source: null};
                routed.set(el, tap);
                ["volumechange", "play", "pause", "playing", "ended"].forEach(function (name) {
                    el.addEventListener(name, function () { streamGain(el, tap); });
                });
                tap.stream.addEventListener("addtrack", function () { attachStream(el, tap); });
                attachStream(el, tap);
                streamGain(el, tap);
                nativeConnect.call(gain, cap.mix);
            } else {
                var node = nativeCreateMediaElementSource.call(cap.context, el);
                nativeConnect.call(node, cap.mix);
                routed.set(el, {stream: null, node: node});
            }
        } catch (e) {
            skipped.add(el);
        }
        wake();
    }

    AudioContext.prototype.createMediaElementSource = function (el) {
        var tap = routed.get(el);
        if ((capture && this === capture.context) || (tap && tap.stream))
            return nativeCreateMediaElementSource.call(this, el);
        if (!tap) {
            skipped.add(el);
            return nativeCreateMediaElementSource.call(this, el);
        }
        var dest = capture.context.createMediaStreamDestination();
        try { nativeDisconnect.call(tap.node, capture.mix); } catch (e) {}
        nativeConnect.call(tap.node, dest);
        return this.createMediaStreamSource(dest.stream);
    };

    HTMLMediaElement.prototype.play = function () {
        route(this);
        return nativePlay.apply(this, arguments);
    };

    window.addEventListener("play", function (e) {
        if (e.target instanceof HTMLMediaElement)
            route(e.target);
    }, true);
    window.addEventListener("loadstart", function (e) {
        var tap = e.target instanceof HTMLMediaElement ? routed.get(e.target) : null;
        if (tap && tap.stream)
            route(e.target);
    }, true);

    // The top document's capture runs from the start: a capture context takes
    // a loaded machine seconds to start, and the page's first sound would
    // wait for it. It posts nothing until the page makes a sound.
    if (window === window.top) {
        try { captureContext(); wake(); } catch (e) {}
    }
})();
