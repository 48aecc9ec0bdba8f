// Takes peer connections and shared workers out of a Browser page from a
// file before its own scripts run: from its window and from the window of
// every frame it makes, which each get this guard too as soon as the page
// can reach them (a DOM insertion, a frame's window asked for, the parser's
// next script). The engine offers no switch for peer connections per
// profile; the page's folder is all such a page can read in any case.
(function () {
    "use strict";
    var removed = ["RTCPeerConnection", "webkitRTCPeerConnection", "SharedWorker"];
    var guarded = new WeakSet();
    var root = window;
    try {
        if (window.top.document)
            root = window.top;
    } catch (e) {}

    function strip(w) {
        removed.forEach(function (name) {
            try {
                delete w[name];
            } catch (e) {}
            try {
                if (name in w)
                    Object.defineProperty(w, name, {value: undefined, writable: false, configurable: false});
            } catch (e) {}
        });
    }

    function sweep(w) {
        var count = 0;
        try {
            count = w.length;
        } catch (e) {
            return;
        }
        for (var i = 0; i < count; ++i) {
            try {
                var child = w[i];
                guard(child);
                sweep(child);
            } catch (e) {}
        }
    }

    function sweepAll() {
        sweep(root);
    }

    // Wraps a method or setter so that every frame is guarded after it ran.
    function afterwards(proto, name) {
        var d = proto && Object.getOwnPropertyDescriptor(proto, name);
        if (!d)
            return;
        if (typeof d.value === "function") {
            var method = d.value;
            d.value = function () {
                try {
                    return method.apply(this, arguments);
                } finally {
                    sweepAll();
                }
            };
        } else if (d.set) {
            var setter = d.set;
            d.set = function (value) {
                try {
                    setter.call(this, value);
                } finally {
                    sweepAll();
                }
            };
        } else {
            return;
        }
        Object.defineProperty(proto, name, d);
    }

    // Wraps a getter of a frame's window or document so that what it gives is guarded.
    function guardedResult(proto, name) {
        var d = proto && Object.getOwnPropertyDescriptor(proto, name);
        if (!d || !(d.get || typeof d.value === "function"))
            return;
        var read = d.get || d.value;
        var wrapped = function () {
            var result = read.apply(this, arguments);
            try {
                if (result && result.defaultView)
                    guard(result.defaultView);
                else if (result)
                    guard(result);
            } catch (e) {}
            return result;
        };
        if (d.get)
            d.get = wrapped;
        else
            d.value = wrapped;
        Object.defineProperty(proto, name, d);
    }

    function guard(w) {
        if (!w || guarded.has(w))
            return;
        guarded.add(w);
        strip(w);
        var node = w.Node && w.Node.prototype;
        ["appendChild", "insertBefore", "replaceChild"].forEach(function (n) { afterwards(node, n); });
        [w.Element, w.Document, w.DocumentFragment].forEach(function (type) {
            ["append", "prepend", "replaceChildren"].forEach(function (n) { afterwards(type && type.prototype, n); });
        });
        [w.Element, w.CharacterData, w.DocumentType].forEach(function (type) {
            ["before", "after", "replaceWith"].forEach(function (n) { afterwards(type && type.prototype, n); });
        });
        var element = w.Element && w.Element.prototype;
        ["insertAdjacentElement", "insertAdjacentHTML", "innerHTML", "outerHTML"].forEach(function (n) {
            afterwards(element, n);
        });
        afterwards(w.ShadowRoot && w.ShadowRoot.prototype, "innerHTML");
        ["write", "writeln", "execCommand"].forEach(function (n) { afterwards(w.Document && w.Document.prototype, n); });
        ["insertNode", "surroundContents"].forEach(function (n) { afterwards(w.Range && w.Range.prototype, n); });
        [w.HTMLIFrameElement, w.HTMLFrameElement, w.HTMLObjectElement].forEach(function (type) {
            ["contentWindow", "contentDocument"].forEach(function (n) { guardedResult(type && type.prototype, n); });
        });
        [w.HTMLObjectElement, w.HTMLEmbedElement, w.HTMLIFrameElement, w.HTMLFrameElement].forEach(function (type) {
            guardedResult(type && type.prototype, "getSVGDocument");
        });
        // The parser's insertions: observers run before its next script does.
        try {
            new w.MutationObserver(sweepAll).observe(w.document, {childList: true, subtree: true});
        } catch (e) {}
    }

    guard(window);
    sweepAll();
})();
