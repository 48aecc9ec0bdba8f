// A tally light for one input, readable across a room: the whole screen
// red while the input is on air, green while it is in preview, black
// otherwise. The input is chosen by number (?input=3) or by key (?key=...);
// without either the page lists the inputs to choose from.
"use strict";

(() => {
    const {el, setText} = Kvn;

    const kTallyPollMs = 250;   // the light: the small tally text, often
    const kStatePollMs = 2000;  // numbers and titles change rarely

    const params = new URLSearchParams(location.search);
    const byKey = params.get("key");
    const byNumber = byKey === null ? params.get("input") : null;
    const wantedNumber = byNumber !== null && /^\s*\d+\s*$/.test(byNumber) ? Number(byNumber) : null;

    let inputs = null;  // from the state document
    let tally = null;   // "1" programme, "2" preview, "0" neither; one character per input

    Kvn.frame("tally");

    if (byKey === null && byNumber === null) {
        // The chooser: one link per input.
        const choice = el("main", {class: "tally-choice", id: "choice"},
                          el("p", {class: "empty", text: "Loading the inputs…"}));
        document.body.append(el("h1", {class: "choice-head", text: "Choose the input of this tally light"}), choice);
        let shown = "";
        Kvn.poll("/statejson", kStatePollMs, state => {
            const list = Array.isArray(state.inputs) ? state.inputs : [];
            const signature = JSON.stringify(list.map(input => [input.key, input.number, input.title]));
            if (signature === shown)
                return;
            shown = signature;
            choice.replaceChildren(...list.map(input =>
                el("a", {href: "/tally?key=" + encodeURIComponent(input.key)},
                   el("span", {class: "number", text: input.number}), el("span", {text: input.title}))));
            if (!list.length)
                choice.append(el("p", {class: "empty", text: "The show has no inputs."}));
        });
        return;
    }

    document.body.classList.add("showing");
    const big = el("div", {class: "big", id: "tally-number"});
    const name = el("div", {class: "name", id: "tally-name"});
    const word = el("div", {class: "state", id: "tally-state"});
    const lost = el("div", {class: "lost", id: "tally-lost", hidden: true});
    const view = el("main", {class: "tally", id: "tally"}, big, name, word, lost,
                    el("a", {class: "choose", href: "/tally", text: "Change input"}));
    document.body.append(view);

    // The input's place in the show: its number less one, or -1 while unknown.
    function position() {
        if (wantedNumber !== null)
            return wantedNumber >= 1 ? wantedNumber - 1 : -1;
        if (!inputs)
            return -1;
        return inputs.findIndex(input => input.key === byKey);
    }

    function show() {
        const index = position();
        const known = tally !== null && (wantedNumber !== null || inputs !== null);
        const exists = known && index >= 0 && index < tally.length;
        const light = exists ? tally[index] : "";
        view.classList.toggle("program", light === "1");
        view.classList.toggle("preview", light === "2");
        view.classList.toggle("missing", known && !exists);
        const input = exists && inputs ? inputs[index] : null;
        if (exists) {
            setText(big, index + 1);
            setText(name, input ? input.title : "");
            setText(word, light === "1" ? "ON AIR" : light === "2" ? "PREVIEW" : "");
        } else if (known) {
            setText(big, "?");
            setText(name, wantedNumber !== null ? "Input " + byNumber.trim() + " is not in the show"
                                                : "No input has the key " + byKey);
            setText(word, "");
        } else {
            setText(big, "");
            setText(name, "Connecting…");
            setText(word, "");
        }
        view.dataset.light = exists ? light : "none";
    }

    // The header is hidden here, so the light says itself when it is stale.
    const connection = new MutationObserver(() => {
        const state = document.body.dataset.connection;
        lost.hidden = state === "ok" || state === "connecting";
        setText(lost, state === "login" ? "Login needed – reload the page" : "Connection lost – reconnecting…");
        if (state === "lost") {
            view.classList.remove("program", "preview");
            view.dataset.light = "none";
        }
    });
    connection.observe(document.body, {attributes: true, attributeFilter: ["data-connection"]});

    Kvn.poll("/tallyupdate", kTallyPollMs, text => {
        tally = text.trim();
        show();
    }, "text");
    Kvn.poll("/statejson", kStatePollMs, state => {
        inputs = Array.isArray(state.inputs) ? state.inputs : [];
        show();
    });
    show();
})();
