// The title inputs and their text fields: each field is edited here and sent
// with SetText. A field being edited keeps what the operator typed; the
// others follow the show.
"use strict";

(() => {
    const {el, setText, call} = Kvn;

    const kPollMs = 2000;

    Kvn.frame("titles");
    const list = el("main", {class: "titles", id: "titles"});
    const empty = el("p", {class: "empty", text: "The show has no title inputs.", hidden: true});
    document.body.append(empty, list);

    let structure = "";
    const fields = new Map();  // "<key>\n<field name>" -> field controls
    const headers = new Map(); // key -> {number, title}

    function makeField(input, field) {
        const id = "field-" + input.key + "-" + field.name;
        const label = el("label", {for: id, text: field.name});
        if (field.type !== "Text") {
            const value = el("div", {class: "readonly", text: field.type + ": " + field.value});
            return {root: el("div", {class: "field"}, label, value), value, type: field.type};
        }
        const box = el("textarea", {id, rows: 1, "data-key": input.key, "data-field": field.name,
                                    "aria-label": field.name});
        const send = el("button", {type: "button", class: "send", text: "Set"});
        const root = el("div", {class: "field"}, label, box, send);
        const controls = {root, box, type: field.type, sent: null};
        const submit = async () => {
            const value = box.value;
            controls.sent = value;
            if (await call("SetText", {Input: input.key, SelectedName: field.name, Value: value}))
                root.classList.toggle("dirty", box.value !== value);
        };
        send.addEventListener("click", submit);
        box.addEventListener("input", () => root.classList.add("dirty"));
        box.addEventListener("keydown", event => {
            // Enter sends; Shift+Enter keeps a line break.
            if (event.key === "Enter" && !event.shiftKey) {
                event.preventDefault();
                submit();
            }
        });
        return controls;
    }

    function build(titles) {
        fields.clear();
        headers.clear();
        list.replaceChildren(...titles.map(input => {
            const number = el("span", {class: "number"});
            const title = el("span");
            headers.set(input.key, {number, title});
            const card = el("section", {class: "title-card", "data-key": input.key}, el("h2", null, number, title));
            for (const field of input.fields || []) {
                const controls = makeField(input, field);
                fields.set(input.key + "\n" + field.name, controls);
                card.append(controls.root);
            }
            return card;
        }));
    }

    function render(titles) {
        if (!Array.isArray(titles))
            titles = [];
        const signature = JSON.stringify(titles.map(input =>
            [input.key, (input.fields || []).map(field => [field.name, field.type])]));
        if (signature !== structure) {
            structure = signature;
            build(titles);
        }
        empty.hidden = titles.length > 0;
        for (const input of titles) {
            const header = headers.get(input.key);
            setText(header.number, input.number);
            setText(header.title, input.title);
            for (const field of input.fields || []) {
                const controls = fields.get(input.key + "\n" + field.name);
                if (controls.type !== "Text") {
                    setText(controls.value, field.type + ": " + field.value);
                    continue;
                }
                const editing = document.activeElement === controls.box || controls.root.classList.contains("dirty");
                if (!editing && controls.box.value !== field.value)
                    controls.box.value = field.value;
                if (controls.root.classList.contains("dirty") && controls.sent === field.value &&
                    controls.box.value === field.value)
                    controls.root.classList.remove("dirty");
            }
        }
    }

    const poller = Kvn.poll("/titlesjson", kPollMs, render);
    Kvn.afterCall.push(() => poller.now());
})();
