// The guest page of a Kavren Call: the guest's camera and microphone go to
// the host's call input as H.264 and Opus, the host's return picture and
// sound play here, and the control channel "kavr" carries the host's
// settings, chat and hang-up messages. Every text from outside is shown as
// text, never as markup.
"use strict";

const GATHER_WAIT_MS = 2000;
const AWAY_RETRY_MS = 2000;
const LEAVE_WAIT_MS = 2000;

const params = new URLSearchParams(location.search);
const els = {
    status: document.getElementById("status"),
    join: document.getElementById("join"),
    joinButton: document.getElementById("join-button"),
    name: document.getElementById("name"),
    password: document.getElementById("password"),
    passwordLabel: document.getElementById("password-label"),
    error: document.getElementById("error"),
    call: document.getElementById("call"),
    returnVideo: document.getElementById("return"),
    selfVideo: document.getElementById("self"),
    chatLog: document.getElementById("chat-log"),
    chatForm: document.getElementById("chat-form"),
    chatText: document.getElementById("chat-text"),
    hangup: document.getElementById("hangup"),
};

// `calledAgain`: this join follows the host's "away", so a refusal means
// the call is over (the host closed its input), not a wrong password.
const call = {pc: null, channel: null, id: "", password: "", name: "", stream: null, joining: false,
              calledAgain: false};

if (params.has("pw")) {
    els.password.value = params.get("pw");
    els.password.hidden = true;
    els.passwordLabel.hidden = true;
}
els.name.value = localStorage.getItem("kavren-call-name") || "";

function setStatus(text) { els.status.textContent = text; }
function showError(text) { els.error.textContent = text; }

function addChat(from, text) {
    const item = document.createElement("li");
    const who = document.createElement("span");
    who.className = "from";
    who.textContent = from;
    const line = document.createElement("span");
    line.textContent = text;
    item.append(who, line);
    els.chatLog.append(item);
    els.chatLog.scrollTop = els.chatLog.scrollHeight;
}

function preferH264(transceiver) {
    const capabilities = RTCRtpSender.getCapabilities && RTCRtpSender.getCapabilities("video");
    if (!capabilities || !transceiver.setCodecPreferences)
        return;
    const rank = codec => {
        if (codec.mimeType.toLowerCase() !== "video/h264")
            return 3;
        const fmtp = (codec.sdpFmtpLine || "").toLowerCase();
        return fmtp.includes("packetization-mode=1") && fmtp.includes("profile-level-id=42e0") ? 0
             : fmtp.includes("packetization-mode=1") ? 1 : 2;
    };
    const h264 = capabilities.codecs.filter(c => c.mimeType.toLowerCase() === "video/h264");
    if (h264.length)
        transceiver.setCodecPreferences(capabilities.codecs.slice().sort((a, b) => rank(a) - rank(b)));
}

function gathered(pc) {
    return new Promise(resolve => {
        if (pc.iceGatheringState === "complete")
            return resolve();
        const timer = setTimeout(resolve, GATHER_WAIT_MS);
        pc.addEventListener("icegatheringstatechange", () => {
            if (pc.iceGatheringState === "complete") {
                clearTimeout(timer);
                resolve();
            }
        });
    });
}

// What the host asks of this side: picture size, rate and bit rate.
async function applySettings(settings) {
    const video = settings && settings.video;
    if (!video || !call.pc)
        return;
    const track = call.stream && call.stream.getVideoTracks()[0];
    if (track && video.width > 0 && video.height > 0) {
        try {
            await track.applyConstraints({width: {ideal: video.width}, height: {ideal: video.height},
                                          frameRate: {ideal: video.fps > 0 ? video.fps : 30}});
        } catch (error) {
            console.warn("constraints: " + error.message);
        }
    }
    const sender = call.pc.getSenders().find(s => s.track && s.track.kind === "video");
    if (sender && video.maxKbps > 0) {
        const parameters = sender.getParameters();
        parameters.encodings = parameters.encodings && parameters.encodings.length ? parameters.encodings : [{}];
        parameters.encodings[0].maxBitrate = video.maxKbps * 1000;
        try {
            await sender.setParameters(parameters);
        } catch (error) {
            console.warn("bit rate: " + error.message);
        }
    }
}

function onControl(text) {
    let message;
    try {
        message = JSON.parse(text);
    } catch (error) {
        return;
    }
    if (!message || typeof message !== "object")
        return;
    switch (message.type) {
    case "settings":
        applySettings(message);
        break;
    case "chat":
        addChat(String(message.from || ""), String(message.text || ""));
        break;
    case "bye":
        endCall("The host ended the call");
        finish();
        break;
    case "away":
        endCall("The host went away — calling again");
        call.calledAgain = true;
        setTimeout(() => join(), AWAY_RETRY_MS);
        break;
    case "reconnect":
        endCall("Reconnecting…");
        join();
        break;
    }
}

function closeConnection() {
    if (call.channel)
        call.channel.close();
    if (call.pc)
        call.pc.close();
    call.pc = null;
    call.channel = null;
}

function hangupBody() {
    return JSON.stringify({id: call.id, password: call.password});
}

function sayBye() {
    if (call.channel && call.channel.readyState === "open")
        call.channel.send(JSON.stringify({type: "bye"}));
}

// Tells the host once, even while the tab goes away.
function sendHangup() {
    if (!call.id)
        return;
    const body = hangupBody();
    call.id = "";
    sayBye();
    navigator.sendBeacon("/call/hangup", new Blob([body], {type: "application/json"}));
}

// The host has heard the hang-up once it answers: only then does the
// connection close, so that the host never takes the close for a lost call.
async function leave() {
    els.hangup.disabled = true;
    if (call.id) {
        const body = hangupBody();
        call.id = "";
        sayBye();
        try {
            // Read to its end: the time limit would otherwise cut off the answer's body.
            const response = await fetch("/call/hangup", {method: "POST", headers: {"Content-Type": "application/json"},
                                                          body, signal: AbortSignal.timeout(LEAVE_WAIT_MS)});
            await response.text();
        } catch (error) {
            console.warn("hang-up: " + error.message);
        }
    }
    endCall("You left the call");
    finish();
}

// The call is over for good: camera and microphone off, the join form back.
function finish() {
    for (const video of [els.selfVideo, els.returnVideo]) {
        if (video.srcObject)
            video.srcObject.getTracks().forEach(track => track.stop());
        video.srcObject = null;
    }
    call.stream = null;
    els.call.hidden = true;
    els.join.hidden = false;
    els.hangup.disabled = false;
    els.joinButton.disabled = false;
}

function endCall(text) {
    call.id = "";
    closeConnection();
    setStatus(text);
}

// One join at a time: a second press of Join while one runs does nothing.
async function join() {
    if (call.joining)
        return;
    call.joining = true;
    els.joinButton.disabled = true;
    try {
        await joinOnce();
    } finally {
        call.joining = false;
        els.joinButton.disabled = false;
    }
}

async function joinOnce() {
    showError("");
    setStatus("Joining…");
    closeConnection();
    try {
        if (!call.stream) {
            call.stream = await navigator.mediaDevices.getUserMedia({video: {width: 1280, height: 720}, audio: true});
            els.selfVideo.srcObject = call.stream;
        }
        const pc = new RTCPeerConnection();
        call.pc = pc;
        const channel = pc.createDataChannel("kavr");
        call.channel = channel;
        channel.onmessage = event => typeof event.data === "string" && onControl(event.data);
        for (const track of call.stream.getTracks()) {
            const transceiver = pc.addTransceiver(track, {direction: "sendrecv", streams: [call.stream]});
            if (track.kind === "video")
                preferH264(transceiver);
        }
        const remote = new MediaStream();
        els.returnVideo.srcObject = remote;
        pc.ontrack = event => remote.addTrack(event.track);
        pc.onconnectionstatechange = () => {
            if (pc !== call.pc)
                return;
            if (pc.connectionState === "connected")
                setStatus("Connected");
            else if (pc.connectionState === "failed")
                setStatus("The connection failed");
        };
        await pc.setLocalDescription(await pc.createOffer());
        await gathered(pc);
        const response = await fetch("/call/join", {
            method: "POST",
            headers: {"Content-Type": "application/json"},
            body: JSON.stringify({password: call.password, name: call.name, sdp: pc.localDescription.sdp}),
        });
        const answer = await response.json().catch(() => ({error: "The host gave no answer"}));
        const calledAgain = call.calledAgain;
        call.calledAgain = false;
        if (!response.ok || !answer.ok) {
            closeConnection();
            els.call.hidden = true;
            els.join.hidden = false;
            if (calledAgain && response.status === 403) {
                setStatus("The host ended the call");
                finish();
                return;
            }
            setStatus("");
            showError(answer.error || ("The join failed (" + response.status + ")"));
            return;
        }
        if (pc !== call.pc)
            return;
        call.id = String(answer.id);
        await pc.setRemoteDescription({type: "answer", sdp: answer.sdp});
        applySettings(answer.settings);
        els.join.hidden = true;
        els.call.hidden = false;
        setStatus("Connecting…");
    } catch (error) {
        closeConnection();
        showError(error.message || String(error));
        setStatus("");
    }
}

els.join.addEventListener("submit", event => {
    event.preventDefault();
    call.name = els.name.value.trim();
    call.password = els.password.value;
    localStorage.setItem("kavren-call-name", call.name);
    call.calledAgain = false;
    join();
});

els.chatForm.addEventListener("submit", event => {
    event.preventDefault();
    const text = els.chatText.value.trim();
    if (!text || !call.channel || call.channel.readyState !== "open")
        return;
    call.channel.send(JSON.stringify({type: "chat", text}));
    addChat(call.name || "Me", text);
    els.chatText.value = "";
});

els.hangup.addEventListener("click", () => leave());

window.addEventListener("pagehide", () => sendHangup());
