// The shortcuts marked for the web page, each a button that runs its
// function with the shortcut's input, value, duration and mix.
"use strict";

(() => {
    const {el, call} = Kvn;

    const kPollMs = 3000;

    Kvn.frame("shortcuts");
    const list = el("main", {class: "shortcuts", id: "shortcuts"});
    const empty = el("p", {class: "empty", text: "No shortcuts are marked for the web page.", hidden: true});
    document.body.append(empty, list);

    function button(shortcut) {
        const params = {Input: shortcut.input, Value: shortcut.value};
        if (shortcut.duration > 0)
            params.Duration = shortcut.duration;
        if (shortcut.mix > 1)
            params.Mix = shortcut.mix;
        const node = el("button", {type: "button", class: "shortcut", "data-id": shortcut.id,
                                   title: shortcut.fn, onclick: () => call(shortcut.fn, params)},
                        el("span", {class: "name", text: shortcut.title || shortcut.fn}),
                        shortcut.d1 ? el("span", {class: "sub", text: shortcut.d1}) : null,
                        shortcut.d2 ? el("span", {class: "sub", text: shortcut.d2}) : null);
        if (shortcut.colour) {
            // A colour the style cannot read is ignored by the browser.
            node.style.backgroundColor = shortcut.colour;
            if (node.style.backgroundColor)
                node.classList.add("coloured");
        }
        return node;
    }

    let shown = "";
    Kvn.poll("/shortcutsjson", kPollMs, shortcuts => {
        const web = (Array.isArray(shortcuts) ? shortcuts : []).filter(shortcut => shortcut.web && shortcut.fn);
        const signature = JSON.stringify(web);
        if (signature === shown)
            return;
        shown = signature;
        list.replaceChildren(...web.map(button));
        empty.hidden = web.length > 0;
    });
})();
