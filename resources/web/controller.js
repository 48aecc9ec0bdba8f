// The operator's remote: the inputs with their tally and thumbnails, the
// transitions with the T-bar, overlays, fade to black and the master audio.
// A poll changes only what changed: the cards stay the same elements while
// the show keeps its inputs, so a large show costs little per poll.
"use strict";

(() => {
    const {el, setText, call} = Kvn;

    const kPollMs = 500;
    const kFaderEnd = 255;             // SetFader's range
    const kAudioOnly = new Set(["AudioFile", "AudioInput"]);
    const kThumbEveryMs = 400;         // one thumbnail request at a time, this often
    const kThumbOnAirMs = 2000;        // programme and preview refresh this often
    const kThumbOtherMs = 10000;       // the other visible cards


    // ---- Page structure

    const recPill = el("span", {class: "pill", id: "rec", text: "REC"});
    const streamPill = el("span", {class: "pill", id: "stream", text: "STREAM"});
    Kvn.frame("controller", el("span", {class: "pills"}, recPill, streamPill));

    const list = el("section", {class: "inputs", id: "inputs", "aria-label": "Inputs"});
    const empty = el("p", {class: "empty", text: "The show has no inputs.", hidden: true});

    const cutButton = el("button", {type: "button", class: "take cut", id: "cut", text: "Cut",
                                    onclick: () => call("Cut")});
    const transitionButtons = [1, 2, 3, 4].map(n => {
        const effect = el("span", {class: "effect", text: "Transition " + n});
        const duration = el("span", {class: "sub"});
        const button = el("button", {type: "button", class: "take", id: "transition" + n,
                                     onclick: () => call("Transition" + n)}, effect, duration);
        return {button, effect, duration};
    });
    const ftbButton = el("button", {type: "button", class: "take ftb", id: "ftb", text: "FTB",
                                    title: "Fade to black", onclick: () => call("FadeToBlack")});
    const takeRow = el("div", {class: "take-row"}, cutButton, ...transitionButtons.map(t => t.button), ftbButton);

    const fader = el("input", {type: "range", min: 0, max: kFaderEnd, value: 0, id: "tbar",
                               class: "tbar", "aria-label": "T-bar"});
    const sendFader = Kvn.throttle(value => call("SetFader", {Value: value}), 60);
    fader.addEventListener("input", () => sendFader(fader.value));
    fader.addEventListener("change", () => {
        sendFader(fader.value);
        // A T-bar taken to the end finishes the transition; the bar springs back.
        if (Number(fader.value) >= kFaderEnd)
            setTimeout(() => { fader.value = 0; }, 150);
    });

    const overlayButtons = [1, 2, 3, 4].map(n => {
        const sub = el("span", {class: "sub"});
        const button = el("button", {type: "button", class: "overlay", id: "overlay" + n,
                                     title: "Overlay " + n + " with the preview input",
                                     onclick: () => call("OverlayInput" + n)},
                          el("span", {text: "Overlay " + n}), sub);
        return {button, sub};
    });

    const volume = el("input", {type: "range", min: 0, max: 100, value: 100, id: "volume",
                                class: "volume", "aria-label": "Master volume"});
    const volumeText = el("span", {class: "volume-text", text: "100"});
    let volumeHeld = false;
    const sendVolume = Kvn.throttle(value => call("SetMasterVolume", {Value: value}), 80);
    volume.addEventListener("pointerdown", () => { volumeHeld = true; });
    volume.addEventListener("input", () => { setText(volumeText, volume.value); sendVolume(volume.value); });
    volume.addEventListener("change", () => { volumeHeld = false; sendVolume(volume.value); });
    // A tap toggles what the button shows, at once; taps go out one after
    // another, so two quick ones mute and unmute again. Until the last has
    // been answered, a poll that began before it cannot show the old state.
    const muteButton = el("button", {type: "button", class: "mute", id: "mute", text: "Mute",
                                     onclick: () => tapMute()});
    let shownMuted = false;
    let muteQueue = Promise.resolve();
    let mutesPending = 0;
    let muteAnsweredAt = 0;
    function showMute(muted) {
        shownMuted = muted;
        muteButton.classList.toggle("on", muted);
        setText(muteButton, muted ? "Muted" : "Mute");
    }
    function tapMute() {
        const wanted = !shownMuted;
        showMute(wanted);
        ++mutesPending;
        muteQueue = muteQueue.then(() => call(wanted ? "MasterAudioOff" : "MasterAudioOn")).finally(() => {
            --mutesPending;
            muteAnsweredAt = performance.now();
        });
    }

    const thumbsToggle = el("input", {type: "checkbox", id: "thumbs"});
    thumbsToggle.checked = localStorage.getItem("kavren.thumbnails") !== "off";
    thumbsToggle.addEventListener("change", () => {
        localStorage.setItem("kavren.thumbnails", thumbsToggle.checked ? "on" : "off");
        document.body.classList.toggle("no-thumbs", !thumbsToggle.checked);
    });
    document.body.classList.toggle("no-thumbs", !thumbsToggle.checked);

    const panel = el("aside", {class: "panel", "aria-label": "Switching"},
        el("div", {class: "group take-group"}, takeRow),
        el("div", {class: "group"}, el("label", {class: "caption", for: "tbar", text: "T-bar"}), fader),
        el("div", {class: "group overlays"}, ...overlayButtons.map(o => o.button)),
        el("div", {class: "group audio"},
            el("label", {class: "caption", for: "volume", text: "Master"}), volume, volumeText, muteButton),
        el("label", {class: "group check"}, thumbsToggle, " Thumbnails"));

    document.body.append(el("main", {class: "controller"}, panel, el("div", {class: "list-wrap"}, empty, list)));

    // ---- Input cards, kept by key

    const cards = new Map();  // key -> card
    let order = "";

    function makeCard(key) {
        const number = el("span", {class: "number"});
        const title = el("span", {class: "title"});
        const img = el("img", {class: "thumb", alt: ""});
        const root = el("button", {type: "button", class: "card", "data-key": key},
                        el("span", {class: "thumb-box"}, img), el("span", {class: "label"}, number, title));
        root.addEventListener("click", () => {
            root.classList.add("pending");
            call("PreviewInput", {Input: key}).finally(() => root.classList.remove("pending"));
        });
        const card = {key, root, number, title, img, tally: -1, type: "", thumbAt: 0, noPicture: false, url: ""};
        thumbs.observe(card);
        return card;
    }

    function updateCard(card, input) {
        setText(card.number, input.number);
        setText(card.title, input.title);
        if (card.root.title !== input.title)
            card.root.title = input.title;
        if (card.tally !== input.tally) {
            card.tally = input.tally;
            card.root.classList.toggle("program", input.tally === 1);
            card.root.classList.toggle("preview", input.tally === 2);
            card.thumbAt = 0;  // on air now: refresh soon
        }
        if (card.type !== input.type) {
            card.type = input.type;
            card.noPicture = kAudioOnly.has(input.type);
            card.root.classList.toggle("audio-only", card.noPicture);
        }
    }

    function renderInputs(inputs) {
        const keys = inputs.map(input => input.key);
        const signature = keys.join("\n");
        if (signature !== order) {
            order = signature;
            const wanted = new Set(keys);
            for (const [key, card] of cards)
                if (!wanted.has(key)) {
                    thumbs.forget(card);
                    card.root.remove();
                    cards.delete(key);
                }
            const fragment = document.createDocumentFragment();
            for (const key of keys) {
                if (!cards.has(key))
                    cards.set(key, makeCard(key));
                fragment.append(cards.get(key).root);
            }
            list.append(fragment);  // moves the kept cards into the new order
            empty.hidden = keys.length > 0;
        }
        for (const input of inputs)
            updateCard(cards.get(input.key), input);
    }

    function renderControls(state, polledAt) {
        state.transitions = state.transitions || [];
        transitionButtons.forEach((t, i) => {
            const slot = state.transitions[i];
            setText(t.effect, slot ? slot.effect : "Transition " + (i + 1));
            setText(t.duration, slot && slot.effect !== "Cut" ? slot.duration + " ms" : "");
        });
        overlayButtons.forEach((o, i) => {
            const number = (state.overlays || [])[i] || 0;
            o.button.classList.toggle("on", number > 0);
            setText(o.sub, number > 0 ? "Input " + number : "");
        });
        ftbButton.classList.toggle("on", !!state.fadeToBlack);
        const master = state.master || {};
        if (mutesPending === 0 && polledAt >= muteAnsweredAt)
            showMute(!!master.muted);
        if (!volumeHeld && document.activeElement !== volume && typeof master.volume === "number") {
            const value = String(Math.round(master.volume));
            if (volume.value !== value)
                volume.value = value;
            setText(volumeText, value);
        }
        recPill.classList.toggle("on", !!state.recording);
        streamPill.classList.toggle("on", !!state.streaming);
    }

    function render(state, polledAt) {
        performance.mark("kvn-update-start");
        renderInputs(Array.isArray(state.inputs) ? state.inputs : []);
        renderControls(state, polledAt);
        performance.measure("kvn-update", "kvn-update-start");
        performance.clearMarks("kvn-update-start");
    }

    // ---- Thumbnails: only cards on screen, one request at a time, the ones
    // on air more often; a card whose input gives no picture stops asking.

    const thumbs = (() => {
        const visible = new Set();
        let busy = false;
        const observer = "IntersectionObserver" in window
            ? new IntersectionObserver(entries => {
                for (const entry of entries) {
                    const card = entry.target.kvnCard;
                    if (entry.isIntersecting)
                        visible.add(card);
                    else
                        visible.delete(card);
                }
            })
            : null;

        function width(card) {
            const css = card.img.parentElement.clientWidth || 160;
            return Math.min(640, Math.ceil(css * (window.devicePixelRatio || 1) / 80) * 80);
        }

        function due(card, now) {
            const period = card.tally > 0 ? kThumbOnAirMs : kThumbOtherMs;
            return !card.noPicture && now - card.thumbAt >= period;
        }

        async function load(card) {
            busy = true;
            card.thumbAt = performance.now();
            try {
                const source = encodeURIComponent(card.key);
                const response = await fetch("/snapshot.jpg?source=" + source + "&w=" + width(card),
                                             {cache: "no-store"});
                if (response.status === 404) {
                    card.noPicture = true;
                } else if (response.ok) {
                    const url = URL.createObjectURL(await response.blob());
                    if (card.url)
                        URL.revokeObjectURL(card.url);
                    card.url = url;
                    card.img.src = url;
                    card.root.classList.add("has-thumb");
                }
            } catch (error) {
                // The poll reports the connection; the card keeps its picture.
            } finally {
                busy = false;
            }
        }

        setInterval(() => {
            if (busy || !thumbsToggle.checked || document.hidden || document.body.dataset.connection !== "ok")
                return;
            const now = performance.now();
            let best = null;
            for (const card of visible)
                if (due(card, now) && (!best || card.tally > best.tally ||
                                       (card.tally === best.tally && card.thumbAt < best.thumbAt)))
                    best = card;
            if (best)
                load(best);
        }, kThumbEveryMs);

        return {
            observe(card) {
                card.root.kvnCard = card;
                if (observer)
                    observer.observe(card.root);
                else
                    visible.add(card);
            },
            forget(card) {
                visible.delete(card);
                if (observer)
                    observer.unobserve(card.root);
                if (card.url)
                    URL.revokeObjectURL(card.url);
            },
        };
    })();

    const poller = Kvn.poll("/statejson", kPollMs, render);
    // A button's effect shows at once, not at the next steady poll.
    Kvn.afterCall.push(() => poller.now());
})();
