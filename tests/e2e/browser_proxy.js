// The browser inputs' proxy: a setting written before passwords were sealed
// (clear text, spaces around the server) is saved from the "Proxy…" dialog,
// sealed and trimmed; a server text that would smuggle engine switches is
// refused. browser_proxy.check.sh then starts the program again, and a page
// of the machine's own non-loopback address loads through tinyproxy, which
// asks for Basic authentication.
// peers: proxyauth
function proxySetting() { return JSON.parse(kvn.settings()).ext.browser.proxy; }
var port = JSON.parse(kvn.readFile("peers.json")).proxyauth.port;
var page = kvn.addInput("Browser", '{"path":"about:blank"}');

// A server text that is no host name is refused, and nothing is saved.
kvn.updateSettings(JSON.stringify({ext: {browser: {keep: 1, proxy: {type: "http", host: "1.2.3.4 --foo", port: port,
                                                                    user: "kvn", password: "s3cret"}}}}));
kvn.answerModal("OK", 1000);      // the dialog
kvn.answerModal("OK", 3000);      // the warning about the server
kvn.answerModal("Cancel", 5000);  // the dialog again
expectEqual(kvn.inputMenu(page, "Proxy…"), "Proxy…", "the Proxy… item of a Browser input");
expectEqual(proxySetting().host, "1.2.3.4 --foo", "the refused server left as it was");

// The clear-text setting is saved sealed from the dialog.
kvn.updateSettings(JSON.stringify({ext: {browser: {proxy: {host: " 127.0.0.1 "}}}}));
kvn.answerModal("OK", 1000);  // the dialog
kvn.answerModal("OK", 3000);  // "The proxy takes effect when Kavren is started again."
kvn.inputMenu(page, "Proxy…");
var saved = proxySetting();
expectEqual(saved.host, "127.0.0.1", "the server trimmed");
expectEqual(saved.type, "http", "the type");
expectEqual(saved.port, port, "the port");
expectEqual(saved.user, "kvn", "the user");
expectTrue(saved.password.indexOf("kvnseal1:") === 0, "the password sealed: " + saved.password);
expectEqual(JSON.parse(kvn.settings()).ext.browser.keep, 1, "other browser settings kept");
// The settings file is written 400 ms after the change: the check reads it
// once it holds the sealed password.
function filedPassword() {
    var saved = savedSettings();
    var proxy = saved && saved.ext && saved.ext.browser && saved.ext.browser.proxy;
    return proxy && proxy.password;
}
waitFor(function () { return filedPassword() === saved.password; }, "the sealed password in settings.json");
expectTrue(kvn.readFile("data/settings.json").indexOf("s3cret") < 0, "no clear password in settings.json");
expectEqual(kvn.exec("Cut", page), "", "Cut");
"ok";
