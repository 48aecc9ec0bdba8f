// What every web-controller page shares: building the page from text (never
// from markup, since titles and field values are the user's own text), calls
// to /api, and polling the state documents with one connection state that
// the header shows.
"use strict";

const Kvn = (() => {
    // el("div", {class: "x", text: "y", onclick: f}, child, "text", ...)
    function el(tag, props, ...children) {
        const node = document.createElement(tag);
        for (const [name, value] of Object.entries(props || {})) {
            if (value === undefined || value === null || value === false)
                continue;
            if (name === "class")
                node.className = value;
            else if (name === "text")
                node.textContent = value;
            else if (name.startsWith("on"))
                node.addEventListener(name.slice(2), value);
            else
                node.setAttribute(name, value === true ? "" : String(value));
        }
        for (const child of children)
            if (child !== undefined && child !== null && child !== false)
                node.append(child);  // a string becomes a text node
        return node;
    }

    function setText(node, text) {
        text = String(text);
        if (node.textContent !== text)
            node.textContent = text;
    }

    // ---- Connection state, shown in the header and the banner.

    let connection = "connecting";
    const connectionTexts = {
        connecting: "Connecting…",
        ok: "Connected",
        lost: "Connection lost – reconnecting…",
        login: "Login needed – reload the page to log in",
    };

    function showConnection() {
        document.body.dataset.connection = connection;
        const dot = document.getElementById("conn");
        if (dot) {
            dot.className = "conn conn-" + connection;
            dot.title = connectionTexts[connection];
            setText(dot, "●");  // the banner says the rest
        }
        const banner = document.getElementById("banner");
        if (banner) {
            banner.hidden = connection === "ok" || connection === "connecting";
            setText(banner.querySelector(".banner-text"), connectionTexts[connection]);
        }
    }

    function setConnection(state) {
        if (state === connection)
            return;
        connection = state;
        if (document.body)
            showConnection();
    }

    // ---- Notices (a failed call), shown for a few seconds.

    let noticeTimer = 0;
    function notify(text) {
        const box = document.getElementById("notice");
        if (!box)
            return;
        setText(box, text);
        box.hidden = false;
        clearTimeout(noticeTimer);
        noticeTimer = setTimeout(() => { box.hidden = true; }, 4000);
    }

    // ---- /api calls. Resolves true when the function ran.

    // Every request of these pages that runs something carries this header:
    // it tells the program the call comes from its own page, which a page
    // of another site cannot make a browser say.
    const ownPage = Object.freeze({"X-Kavren-Page": "1"});

    const afterCall = [];

    async function call(fn, params) {
        const query = new URLSearchParams({Function: fn});
        for (const [name, value] of Object.entries(params || {}))
            if (value !== undefined && value !== null && value !== "")
                query.set(name, String(value));
        let response;
        try {
            response = await fetch("/api/?" + query.toString(), {cache: "no-store", headers: ownPage});
        } catch (error) {
            notify(fn + " was not sent: no connection");
            return false;
        }
        if (response.status === 401) {
            setConnection("login");
            return false;
        }
        if (!response.ok) {
            const text = (await response.text().catch(() => "")).trim();
            notify(fn + ": " + (text || "error " + response.status));
            return false;
        }
        for (const hook of afterCall)
            hook();
        return true;
    }

    // ---- Polling: one request at a time at a steady interval; a failure
    // backs off a little and the page says the connection is lost until a
    // request succeeds again.

    const kRequestTimeoutMs = 4000;
    const kMaxBackoffMs = 3000;

    function poll(url, intervalMs, onData, kind) {
        let failures = 0;
        let timer = 0;
        let running = false;
        let again = false;

        async function tick() {
            clearTimeout(timer);
            if (running) {
                again = true;
                return;
            }
            running = true;
            const started = performance.now();
            const abort = new AbortController();
            const limit = setTimeout(() => abort.abort(), kRequestTimeoutMs);
            try {
                const response = await fetch(url, {cache: "no-store", signal: abort.signal});
                if (response.status === 401) {
                    failures = 0;
                    setConnection("login");
                } else if (!response.ok) {
                    throw new Error("status " + response.status);
                } else {
                    const data = kind === "text" ? await response.text() : await response.json();
                    failures = 0;
                    setConnection("ok");
                    onData(data, started);
                }
            } catch (error) {
                ++failures;
                // A refused or dropped connection is lost at once; a busy
                // answer only when it repeats.
                if (failures >= 2 || error instanceof TypeError || error.name === "AbortError")
                    setConnection("lost");
            } finally {
                clearTimeout(limit);
                running = false;
            }
            const wait = failures ? Math.min(intervalMs * 2 ** Math.min(failures, 4), kMaxBackoffMs) : intervalMs;
            timer = setTimeout(tick, again ? 0 : Math.max(0, wait - (performance.now() - started)));
            again = false;
        }

        tick();
        return {now: tick};
    }

    // ---- The page frame: header with the page links, banner, notice.

    const pages = [
        ["/controller", "Controller", "controller"],
        ["/titles", "Titles", "titles"],
        ["/shortcuts", "Shortcuts", "shortcuts"],
        ["/tally", "Tally", "tally"],
    ];

    function frame(current, extra) {
        const nav = el("nav", {class: "pages"},
            ...pages.map(([href, label, name]) =>
                el("a", {href, class: name === current ? "current" : null, text: label})));
        const header = el("header", {class: "top"},
            el("a", {class: "brand", href: "/", text: "Kavren"}), nav,
            el("span", {class: "spacer"}), extra || null,
            el("span", {id: "conn", class: "conn", role: "status"}));
        const banner = el("div", {id: "banner", class: "banner", hidden: true},
            el("span", {class: "banner-text"}),
            el("button", {type: "button", class: "banner-reload", text: "Reload", onclick: () => location.reload()}));
        const notice = el("div", {id: "notice", class: "notice", role: "alert", hidden: true});
        document.body.prepend(header, banner);
        document.body.append(notice);
        showConnection();
    }

    // Runs f at most every `ms` while it is called, and once more with the
    // last arguments after the calls stop.
    function throttle(f, ms) {
        let last = 0;
        let pending = null;
        let timer = 0;
        return (...args) => {
            pending = args;
            const due = last + ms - performance.now();
            if (due <= 0) {
                last = performance.now();
                const now = pending;
                pending = null;
                f(...now);
            } else if (!timer) {
                timer = setTimeout(() => {
                    timer = 0;
                    if (pending) {
                        last = performance.now();
                        const now = pending;
                        pending = null;
                        f(...now);
                    }
                }, due);
            }
        };
    }

    // ---- The presenter's pages (scoreboard, prompter): a route's action, the
    // toast that shows a refusal and the online dot of their own header.

    // POSTs /<route>/action for an input with fn and, when not empty, value.
    // Resolves the answer ({ok, state} or {ok: false, error}), or null when
    // the request did not reach the program.
    async function routeAction(route, input, fn, value) {
        const query = new URLSearchParams({input, fn});
        if (value !== undefined && value !== null && value !== "")
            query.set("value", String(value));
        try {
            const response = await fetch("/" + route + "/action?" + query.toString(),
                                         {method: "POST", cache: "no-store", headers: ownPage});
            return await response.json().catch(() => ({}));
        } catch (error) {
            return null;
        }
    }

    let toastTimer = 0;
    function toast(text) {
        const box = document.getElementById("toast");
        setText(box, text);
        box.hidden = false;
        clearTimeout(toastTimer);
        toastTimer = setTimeout(() => { box.hidden = true; }, 2500);
    }

    function showOnline(online) {
        document.getElementById("conn").className = "conn " + (online ? "online" : "offline");
        setText(document.getElementById("connText"), online ? "Online" : "Offline");
    }

    return {el, setText, call, poll, frame, notify, throttle, setConnection, afterCall, routeAction, toast,
            showOnline, ownPage};
})();
