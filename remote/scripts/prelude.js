// Run time of every user script, evaluated in global scope before it: the
// helpers translated VB.NET calls by name, .NET-like types and members, the
// VB functions, and the script objects over the native "__api". Plain ASCII.
// Nothing (VB) is null; null and undefined both count as Nothing.

// ---- Helpers

function __hide(o, name, value) {
    Object.defineProperty(o, name, {value: value, writable: true, configurable: true, enumerable: false});
}
function __prop(o, name, getter) {
    Object.defineProperty(o, name, {get: getter, configurable: true, enumerable: false});
}
function __isNothing(v) { return v === null || v === undefined; }
function __ic(c) { return c === true || (!__isNothing(c) && typeof c === "object" && c.__ignoreCase === true); }
function __str(v) {
    if (__isNothing(v)) return "";
    if (v === true) return "True";
    if (v === false) return "False";
    return String(v);
}
function __cat() {
    var out = "";
    for (var i = 0; i < arguments.length; i++) out += __str(arguments[i]);
    return out;
}
function __coalesce(a, b) { return __isNothing(a) ? b : a; }
function __exc(v) { return v instanceof Error ? v : new Error(__str(v)); }
function __nullRef() { return new Error("Object reference not set to an instance of an object"); }
function __range(i, n) {
    if (typeof i !== "number" || Math.floor(i) !== i || i < 0 || !(i < n))
        throw new Error("Index was outside the bounds of the array: " + i);
    return i;
}
function __isIterable(v) { return !__isNothing(v) && typeof v[Symbol.iterator] === "function"; }
function __each(v) {
    if (__isNothing(v)) throw __nullRef();
    if (!__isIterable(v)) throw new Error("For Each: the value is not a collection");
    return v;
}
function __arr(v) {
    if (__isNothing(v)) return [];
    if (Array.isArray(v)) return v;
    if (typeof v === "function" && Array.isArray(v.__items)) return v.__items;
    if (typeof v !== "string" && __isIterable(v)) return Array.from(v);
    return [v];
}
function __item(o) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (__isNothing(o)) throw __nullRef();
    if (typeof o === "function") return o.apply(null, args);
    if (typeof o === "string") return o.charAt(__range(args[0], o.length));
    if (Array.isArray(o)) return o[__range(args[0], o.length)];
    if (typeof o.Item === "function") return o.Item.apply(o, args);
    return o[args[0]];
}
function __setItem(o, idx, value) {
    if (__isNothing(o)) throw __nullRef();
    if (typeof o.__set === "function") o.__set(idx[0], value);
    else if (Array.isArray(o)) o[__range(idx[0], o.length)] = value;
    else o[idx[0]] = value;
}
function __newArray(n, fill) {
    var a = [];
    for (var i = 0; i < n; i++) a.push(arguments.length > 1 ? fill : null);
    return a;
}
function __from(c, items) {
    for (var i = 0; i < items.length; i++) {
        if (c.__dict) c.Add(items[i][0], items[i][1]);
        else c.Add(items[i]);
    }
    return c;
}
function __list(a) {
    var f = function (i) { return a[__range(i, a.length)]; };
    __hide(f, "__items", a);
    __hide(f, "Item", f);
    __hide(f, "item", f);
    __prop(f, "Count", function () { return a.length; });
    __prop(f, "Length", function () { return a.length; });
    Object.defineProperty(f, "length", {get: function () { return a.length; }, configurable: true});
    __hide(f, Symbol.iterator, function () { return a[Symbol.iterator](); });
    __hide(f, "forEach", function (cb) { return a.forEach(cb); });
    __hide(f, "map", function (cb) { return a.map(cb); });
    __hide(f, "ToArray", function () { return a.slice(); });
    __hide(f, "ToString", function () { return "Collection (" + a.length + ")"; });
    for (var i = 0; i < a.length; i++) f[i] = a[i];
    return f;
}

// ---- Collections

function List(init) {
    var items = (typeof init === "number" || __isNothing(init)) ? [] : __arr(init).slice();
    var f = function (i) { return f.Item(i); };
    __hide(f, "__items", items);
    __hide(f, "Item", function (i) { return items[__range(i, items.length)]; });
    __hide(f, "__set", function (i, v) { items[__range(i, items.length)] = v; });
    __hide(f, "Add", function (v) { items.push(v); });
    __hide(f, "AddRange", function (o) { var src = __arr(o).slice(); for (var i = 0; i < src.length; i++) items.push(src[i]); });
    __hide(f, "Insert", function (i, v) { items.splice(i, 0, v); });
    __hide(f, "Remove", function (v) { var i = items.indexOf(v); if (i < 0) return false; items.splice(i, 1); return true; });
    __hide(f, "RemoveAt", function (i) { items.splice(__range(i, items.length), 1); });
    __hide(f, "Clear", function () { items.length = 0; });
    __hide(f, "Contains", function (v) { return items.indexOf(v) >= 0; });
    __hide(f, "IndexOf", function (v) { return items.indexOf(v); });
    __hide(f, "Sort", function () { items.sort(function (x, y) { return x < y ? -1 : (x > y ? 1 : 0); }); });
    __hide(f, "Reverse", function () { items.reverse(); });
    __hide(f, "ToArray", function () { return items.slice(); });
    __hide(f, "ToString", function () { return "List (" + items.length + ")"; });
    __prop(f, "Count", function () { return items.length; });
    __hide(f, Symbol.iterator, function () { return items.slice()[Symbol.iterator](); });
    __hide(f, "forEach", function (cb) { return items.forEach(cb); });
    return f;
}
var ArrayList = List;

function Dictionary(comparer) {
    var ic = __ic(comparer);
    var map = new Map();
    var keyOf = function (k) {
        if (__isNothing(k)) throw new Error("Dictionary: the key is Nothing");
        return ic && typeof k === "string" ? k.toUpperCase() : k;
    };
    var f = function (k) { return f.Item(k); };
    __hide(f, "__dict", true);
    __hide(f, "Item", function (k) {
        var e = map.get(keyOf(k));
        if (!e) throw new Error("The given key was not present in the dictionary: " + k);
        return e.Value;
    });
    __hide(f, "__set", function (k, v) {
        var key = keyOf(k), e = map.get(key);
        if (e) e.Value = v; else map.set(key, {Key: k, Value: v});
    });
    __hide(f, "Add", function (k, v) {
        var key = keyOf(k);
        if (map.has(key)) throw new Error("An item with the same key has already been added: " + k);
        map.set(key, {Key: k, Value: v});
    });
    __hide(f, "ContainsKey", function (k) { return map.has(keyOf(k)); });
    __hide(f, "Contains", function (k) { return map.has(keyOf(k)); });
    __hide(f, "ContainsValue", function (v) {
        var found = false;
        map.forEach(function (e) { if (e.Value === v) found = true; });
        return found;
    });
    __hide(f, "TryGetValue", function (k, setter) {
        var e = map.get(keyOf(k));
        if (typeof setter === "function") setter(e ? e.Value : null);
        return !!e;
    });
    __hide(f, "Remove", function (k) { return map.delete(keyOf(k)); });
    __hide(f, "Clear", function () { map.clear(); });
    __hide(f, "ToString", function () { return "Dictionary (" + map.size + ")"; });
    __prop(f, "Count", function () { return map.size; });
    __prop(f, "Keys", function () { return __list(Array.from(map.values()).map(function (e) { return e.Key; })); });
    __prop(f, "Values", function () { return __list(Array.from(map.values()).map(function (e) { return e.Value; })); });
    __hide(f, Symbol.iterator, function () {
        return Array.from(map.values()).map(function (e) { return {Key: e.Key, Value: e.Value}; })[Symbol.iterator]();
    });
    return f;
}
var Hashtable = Dictionary;

var StringComparison = {
    Ordinal: {__ignoreCase: false}, CurrentCulture: {__ignoreCase: false}, InvariantCulture: {__ignoreCase: false},
    OrdinalIgnoreCase: {__ignoreCase: true}, CurrentCultureIgnoreCase: {__ignoreCase: true},
    InvariantCultureIgnoreCase: {__ignoreCase: true}
};
var StringComparer = StringComparison;
var StringSplitOptions = {None: {__splitOpt: 0}, RemoveEmptyEntries: {__splitOpt: 1}};

// ---- Numbers, parsing and conversions

function __num(v) {
    if (typeof v === "number") return v;
    if (v === true) return -1;
    if (v === false || __isNothing(v)) return 0;
    var t = String(v).trim().replace(",", ".");
    var n = Number(t);
    if (t === "" || isNaN(n)) throw new Error("Conversion from string \"" + v + "\" to a number is not valid");
    return n;
}
function __even(n) {
    var r = Math.round(n);
    var frac = n - Math.trunc(n);
    if (Math.abs(frac) === 0.5) { var lo = Math.floor(n), hi = lo + 1; r = (lo % 2 === 0) ? lo : hi; }
    return r === 0 ? 0 : r;
}
function __intType(min, max) {
    var read = function (s) {
        if (typeof s === "number") return Math.floor(s) === s ? s : null;
        var m = /^[ \t]*([+-]?\d+)[ \t]*$/.exec(__str(s));
        return m ? Number(m[1]) : null;
    };
    return {
        MinValue: min, MaxValue: max,
        TryParse: function (s, setter) {
            var v = read(s), ok = v !== null && v >= min && v <= max;
            if (typeof setter === "function") setter(ok ? v : 0);
            return ok;
        },
        Parse: function (s) {
            var v = read(s);
            if (v === null || v < min || v > max) throw new Error("Input string was not in a correct format: " + __str(s));
            return v;
        }
    };
}
var Integer = __intType(-2147483648, 2147483647), Int32 = Integer;
var Long = __intType(-9007199254740991, 9007199254740991), Int64 = Long;
var Short = __intType(-32768, 32767), Int16 = Short;
var Byte = __intType(0, 255);
function __readDouble(s) {
    if (typeof s === "number") return s;
    var t = __str(s).trim().replace(",", ".");
    return /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/.test(t) ? Number(t) : null;
}
var Double = {
    MinValue: -Number.MAX_VALUE, MaxValue: Number.MAX_VALUE, NaN: NaN,
    IsNaN: function (v) { return isNaN(v); },
    TryParse: function (s, setter) {
        var v = __readDouble(s);
        if (typeof setter === "function") setter(v === null ? 0 : v);
        return v !== null;
    },
    Parse: function (s) {
        var v = __readDouble(s);
        if (v === null) throw new Error("Input string was not in a correct format: " + __str(s));
        return v;
    }
};
var Single = Double, Decimal = Double;
__hide(Boolean, "TryParse", function (s, setter) {
    var t = __str(s).trim().toLowerCase(), ok = t === "true" || t === "false";
    if (typeof setter === "function") setter(t === "true");
    return ok;
});
__hide(Boolean, "Parse", function (s) {
    var t = __str(s).trim().toLowerCase();
    if (t !== "true" && t !== "false") throw new Error("String was not recognized as a valid Boolean: " + __str(s));
    return t === "true";
});

function CInt(v) { return __even(__num(v)); }
var CLng = CInt, CShort = CInt, CByte = CInt;
function CDbl(v) { return __num(v); }
var CSng = CDbl, CDec = CDbl;
function CStr(v) { return __str(v); }
function CBool(v) {
    if (typeof v === "string") {
        var t = v.trim().toLowerCase();
        if (t === "true") return true;
        if (t === "false") return false;
        return __num(v) !== 0;
    }
    return !!v;
}
function CObj(v) { return v; }
function CDate(v) { return v instanceof Date ? v : DateTime.Parse(v); }
function __ctype(v, type) {
    switch (type) {
    case "integer": case "long": case "short": case "byte": case "int16": case "int32": case "int64": return CInt(v);
    case "double": case "single": case "decimal": return CDbl(v);
    case "string": return CStr(v);
    case "boolean": return CBool(v);
    default: return v;
    }
}
var Convert = {
    ToInt32: CInt, ToInt16: CInt, ToInt64: CInt, ToDouble: CDbl, ToSingle: CDbl, ToDecimal: CDbl,
    ToString: CStr, ToBoolean: CBool
};
function Val(v) {
    var m = /^[ \t]*([+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?)/.exec(__str(v));
    return m ? Number(m[1]) : 0;
}
function Str(v) { return __str(v); }

// ---- Formatting

function __pad(t, n) { t = String(t); while (t.length < n) t = "0" + t; return t; }
function __group(whole) {
    var out = "";
    for (var i = 0; i < whole.length; i++) {
        if (i > 0 && (whole.length - i) % 3 === 0) out += ",";
        out += whole.charAt(i);
    }
    return out;
}
function __fmt(v, format) {
    if (v instanceof Date) return __dateFmt(v, format);
    if (typeof v !== "number" || __isNothing(format) || format === "") return __str(v);
    format = String(format);
    var neg = v < 0, mag = Math.abs(v);
    var std = /^([FfNnDdXxPp])(\d*)$/.exec(format);
    if (std) {
        var letter = std[1], up = letter.toUpperCase();
        var count = std[2] === "" ? (up === "D" || up === "X" ? 0 : 2) : Number(std[2]);
        var out;
        if (up === "F") out = mag.toFixed(count);
        else if (up === "N") { var parts = mag.toFixed(count).split("."); out = __group(parts[0]) + (parts.length > 1 ? "." + parts[1] : ""); }
        else if (up === "P") out = (mag * 100).toFixed(count) + "%";
        else if (up === "D") out = __pad(Math.floor(mag + 0.5), count);
        else {
            var hex = Math.floor(mag + 0.5).toString(16);
            return __pad(letter === "X" ? hex.toUpperCase() : hex, count);
        }
        return (neg ? "-" : "") + out;
    }
    var dot = format.indexOf(".");
    var before = dot < 0 ? format : format.substring(0, dot), after = dot < 0 ? "" : format.substring(dot + 1);
    var minWhole = (before.match(/0/g) || []).length, group = before.indexOf(",") >= 0;
    var maxDec = (after.match(/[0#]/g) || []).length, minDec = (after.match(/0/g) || []).length;
    var fixed = mag.toFixed(maxDec).split(".");
    var whole = __pad(fixed[0], minWhole), dec = fixed.length > 1 ? fixed[1] : "";
    while (dec.length > minDec && dec.charAt(dec.length - 1) === "0") dec = dec.substring(0, dec.length - 1);
    if (whole === "0" && minWhole === 0 && dec !== "") whole = "";
    if (group) whole = __group(whole);
    var text = whole + (dec !== "" ? "." + dec : "");
    if (text === "") text = "0";
    var zero = Number(text.replace(/,/g, "")) === 0;
    return (neg && !zero ? "-" : "") + text;
}
function __dateFmt(d, format) {
    if (__isNothing(format) || format === "") format = "dd.MM.yyyy HH:mm:ss";
    format = String(format);
    var h12 = d.getHours() % 12 === 0 ? 12 : d.getHours() % 12;
    var tokens = [
        ["yyyy", function () { return String(d.getFullYear()); }],
        ["yy", function () { return __pad(d.getFullYear() % 100, 2); }],
        ["MM", function () { return __pad(d.getMonth() + 1, 2); }],
        ["M", function () { return String(d.getMonth() + 1); }],
        ["dd", function () { return __pad(d.getDate(), 2); }],
        ["d", function () { return String(d.getDate()); }],
        ["HH", function () { return __pad(d.getHours(), 2); }],
        ["H", function () { return String(d.getHours()); }],
        ["hh", function () { return __pad(h12, 2); }],
        ["h", function () { return String(h12); }],
        ["mm", function () { return __pad(d.getMinutes(), 2); }],
        ["m", function () { return String(d.getMinutes()); }],
        ["ss", function () { return __pad(d.getSeconds(), 2); }],
        ["s", function () { return String(d.getSeconds()); }],
        ["fff", function () { return __pad(d.getMilliseconds(), 3); }],
        ["ff", function () { return __pad(Math.floor(d.getMilliseconds() / 10), 2); }],
        ["f", function () { return String(Math.floor(d.getMilliseconds() / 100)); }],
        ["tt", function () { return d.getHours() < 12 ? "AM" : "PM"; }]
    ];
    var out = "", i = 0;
    outer: while (i < format.length) {
        for (var t = 0; t < tokens.length; t++) {
            if (format.substr(i, tokens[t][0].length) === tokens[t][0]) {
                out += tokens[t][1]();
                i += tokens[t][0].length;
                continue outer;
            }
        }
        out += format.charAt(i++);
    }
    return out;
}
function Format(v, format) { return __fmt(v, format); }
function __format(format, args) {
    format = __str(format);
    var out = "", i = 0;
    while (i < format.length) {
        var ch = format.charAt(i);
        if (ch === "{" && format.charAt(i + 1) === "{") { out += "{"; i += 2; continue; }
        if (ch === "}" && format.charAt(i + 1) === "}") { out += "}"; i += 2; continue; }
        if (ch === "{") {
            var m = /^\{(\d+)(?:,\s*(-?\d+))?(?::([^}]*))?\}/.exec(format.substring(i));
            if (m) {
                var arg = args[Number(m[1])];
                var text = m[3] !== undefined && m[3] !== "" ? __fmt(arg, m[3]) : __str(arg);
                if (m[2] !== undefined) {
                    var w = Number(m[2]);
                    while (text.length < Math.abs(w)) text = w > 0 ? " " + text : text + " ";
                }
                out += text;
                i += m[0].length;
                continue;
            }
        }
        out += ch;
        i++;
    }
    return out;
}
function __primitive(o) { return (o !== null && o !== undefined && typeof o.valueOf === "function") ? o.valueOf() : o; }
__hide(Object.prototype, "ToString", function (format) {
    if (this instanceof Date) return __dateFmt(this, format);
    var p = __primitive(this);
    return (__isNothing(format) || format === "") ? __str(p) : __fmt(p, format);
});
__hide(Object.prototype, "Equals", function (o) { return __primitive(this) === __primitive(o); });

// ---- Errors

function Exception(message) {
    return new Error(arguments.length === 0 || __isNothing(message) ? "Exception" : __str(message));
}
var ApplicationException = Exception, ArgumentException = Exception;
var InvalidOperationException = Exception, FormatException = Exception;
__prop(Error.prototype, "Message", function () { return this.message; });
__prop(Error.prototype, "StackTrace", function () { return this.stack ? String(this.stack) : ""; });
__prop(Error.prototype, "InnerException", function () { return null; });

// ---- Strings

__prop(String.prototype, "Length", function () { return this.length; });
function __cmpText(s, c) { return __ic(c) ? String(s).toUpperCase() : String(s); }
__hide(String.prototype, "StartsWith", function (v, c) { return __cmpText(this, c).startsWith(__cmpText(__str(v), c)); });
__hide(String.prototype, "EndsWith", function (v, c) { return __cmpText(this, c).endsWith(__cmpText(__str(v), c)); });
__hide(String.prototype, "IndexOf", function (v, a, b) {
    var start = typeof a === "number" ? a : 0, c = typeof a === "number" ? b : a;
    return __cmpText(this, c).indexOf(__cmpText(__str(v), c), start);
});
__hide(String.prototype, "Contains", function (v, c) { return this.IndexOf(v, c) >= 0; });
__hide(String.prototype, "Equals", function (v, c) { return typeof v === "string" && __cmpText(this, c) === __cmpText(v, c); });
__hide(String.prototype, "LastIndexOf", function (v, a) {
    if (typeof a === "number") return String(this).lastIndexOf(__str(v), a);
    return __cmpText(this, a).lastIndexOf(__cmpText(__str(v), a));
});
__hide(String.prototype, "Substring", function (i, n) {
    var s = String(this);
    if (n === undefined) n = s.length - i;
    if (i < 0 || i > s.length || n < 0 || i + n > s.length)
        throw new Error("Substring: index and length must refer to a location within the string");
    return s.substr(i, n);
});
__hide(String.prototype, "ToUpper", function () { return this.toUpperCase(); });
__hide(String.prototype, "ToLower", function () { return this.toLowerCase(); });
__hide(String.prototype, "ToUpperInvariant", function () { return this.toUpperCase(); });
__hide(String.prototype, "ToLowerInvariant", function () { return this.toLowerCase(); });
function __trimChars(s, args, atStart, atEnd) {
    var chars = [];
    for (var i = 0; i < args.length; i++) chars = chars.concat(__arr(args[i]));
    var drop = chars.length === 0 ? function (ch) { return /\s/.test(ch); } : function (ch) { return chars.indexOf(ch) >= 0; };
    var a = 0, b = s.length;
    if (atStart) while (a < b && drop(s.charAt(a))) a++;
    if (atEnd) while (b > a && drop(s.charAt(b - 1))) b--;
    return s.substring(a, b);
}
__hide(String.prototype, "Trim", function () { return __trimChars(String(this), arguments, true, true); });
__hide(String.prototype, "TrimStart", function () { return __trimChars(String(this), arguments, true, false); });
__hide(String.prototype, "TrimEnd", function () { return __trimChars(String(this), arguments, false, true); });
__hide(String.prototype, "Replace", function (find, withText) {
    find = __str(find);
    if (find === "") throw new Error("Replace: the text to find is empty");
    return String(this).split(find).join(__str(withText));
});
function __escapeRe(t) { return t.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"); }
__hide(String.prototype, "Split", function () {
    var seps = [], option = 0;
    for (var i = 0; i < arguments.length; i++) {
        var a = arguments[i];
        if (!__isNothing(a) && typeof a === "object" && a.__splitOpt !== undefined) option = a.__splitOpt;
        else if (typeof a === "string") { if (a !== "") seps.push(a); }
        else if (Array.isArray(a)) a.forEach(function (x) { if (typeof x === "string" && x !== "") seps.push(x); });
    }
    var re = seps.length === 0 ? /\s/ : new RegExp(seps.map(__escapeRe).join("|"));
    var parts = String(this).split(re);
    return option === 1 ? parts.filter(function (p) { return p !== ""; }) : parts;
});
__hide(String.prototype, "PadLeft", function (n, ch) { return String(this).padStart(n, ch === undefined ? " " : __str(ch)); });
__hide(String.prototype, "PadRight", function (n, ch) { return String(this).padEnd(n, ch === undefined ? " " : __str(ch)); });
__hide(String.prototype, "Insert", function (i, v) { var s = String(this); return s.substring(0, i) + __str(v) + s.substring(i); });
__hide(String.prototype, "Remove", function (i, n) {
    var s = String(this);
    return n === undefined ? s.substring(0, i) : s.substring(0, i) + s.substring(i + n);
});
__hide(String.prototype, "Chars", function (i) { return this.charAt(__range(i, this.length)); });
__hide(String.prototype, "ToCharArray", function () { return String(this).split(""); });
__hide(String.prototype, "CompareTo", function (v) { return String.Compare(String(this), v); });

String.Empty = "";
String.IsNullOrEmpty = function (s) { return __isNothing(s) || s === ""; };
String.IsNullOrWhiteSpace = function (s) { return __isNothing(s) || String(s).trim() === ""; };
String.Compare = function (a, b, c) {
    var x = __cmpText(__str(a), c), y = __cmpText(__str(b), c);
    return x < y ? -1 : (x > y ? 1 : 0);
};
String.Equals = function (a, b, c) {
    if (__isNothing(a)) return __isNothing(b);
    return typeof b === "string" && String.Compare(a, b, c) === 0;
};
String.Concat = function () {
    var out = "";
    for (var i = 0; i < arguments.length; i++) __arr(arguments[i]).forEach(function (x) { out += __str(x); });
    return out;
};
String.Join = function (sep) {
    var values = Array.prototype.slice.call(arguments, 1);
    if (values.length === 1) values = __arr(values[0]);
    return values.map(__str).join(__str(sep));
};
String.Format = function (format) {
    var args = Array.prototype.slice.call(arguments, 1);
    if (args.length === 1 && Array.isArray(args[0])) args = args[0];
    return __format(format, args);
};

function StringBuilder(initial) {
    this.__text = __str(initial);
}
__hide(StringBuilder.prototype, "Append", function (v) { this.__text += __str(v); return this; });
__hide(StringBuilder.prototype, "AppendLine", function (v) { this.__text += __str(v) + "\r\n"; return this; });
__hide(StringBuilder.prototype, "AppendFormat", function () { this.__text += String.Format.apply(null, arguments); return this; });
__hide(StringBuilder.prototype, "Clear", function () { this.__text = ""; return this; });
__hide(StringBuilder.prototype, "ToString", function () { return this.__text; });
__prop(StringBuilder.prototype, "Length", function () { return this.__text.length; });

// ---- Arrays

__prop(Array.prototype, "Length", function () { return this.length; });
__prop(Array.prototype, "Count", function () { return this.length; });
__hide(Array.prototype, "Contains", function (v) { return this.indexOf(v) >= 0; });
__hide(Array.prototype, "GetUpperBound", function () { return this.length - 1; });
__hide(Array.prototype, "GetLength", function () { return this.length; });
__hide(Array.prototype, "ToArray", function () { return this.slice(); });
__hide(Array.prototype, "ToList", function () { return List(this); });
__hide(Array.prototype, "ToString", function () { return "Array (" + this.length + ")"; });
__hide(Array, "IndexOf", function (a, v) { return __arr(a).indexOf(v); });

// ---- Math, dates, time spans, random numbers

[["Max", "max"], ["Min", "min"], ["Abs", "abs"], ["Floor", "floor"], ["Ceiling", "ceil"], ["Truncate", "trunc"],
 ["Sqrt", "sqrt"], ["Pow", "pow"], ["Sign", "sign"], ["Sin", "sin"], ["Cos", "cos"], ["Tan", "tan"],
 ["Atan", "atan"], ["Atan2", "atan2"], ["Log", "log"], ["Log10", "log10"], ["Exp", "exp"]].forEach(function (p) {
    __hide(Math, p[0], Math[p[1]]);
});
__hide(Math, "Round", function (v, digits) {
    var k = Math.pow(10, typeof digits === "number" ? digits : 0);
    return __even(v * k) / k;
});

function DateTime(year, month, day, hour, minute, second, ms) {
    return new Date(year, (month === undefined ? 1 : month) - 1, day === undefined ? 1 : day,
                    hour || 0, minute || 0, second || 0, ms || 0);
}
__prop(DateTime, "Now", function () { return new Date(); });
__prop(DateTime, "UtcNow", function () { var d = new Date(); return new Date(d.getTime() + d.getTimezoneOffset() * 60000); });
__prop(DateTime, "Today", function () { var d = new Date(); d.setHours(0, 0, 0, 0); return d; });
DateTime.Parse = function (s) {
    var d = new Date(__str(s));
    if (isNaN(d.getTime())) throw new Error("String was not recognized as a valid DateTime: " + __str(s));
    return d;
};
[["Year", function (d) { return d.getFullYear(); }], ["Month", function (d) { return d.getMonth() + 1; }],
 ["Day", function (d) { return d.getDate(); }], ["Hour", function (d) { return d.getHours(); }],
 ["Minute", function (d) { return d.getMinutes(); }], ["Second", function (d) { return d.getSeconds(); }],
 ["Millisecond", function (d) { return d.getMilliseconds(); }], ["DayOfWeek", function (d) { return d.getDay(); }],
 ["Ticks", function (d) { return d.getTime() * 10000; }],
 ["TimeOfDay", function (d) { var m = new Date(d.getTime()); m.setHours(0, 0, 0, 0); return d.getTime() - m.getTime(); }]
].forEach(function (p) { __prop(Date.prototype, p[0], function () { return p[1](this); }); });
[["AddMilliseconds", 1], ["AddSeconds", 1000], ["AddMinutes", 60000], ["AddHours", 3600000], ["AddDays", 86400000]]
    .forEach(function (p) { __hide(Date.prototype, p[0], function (v) { return new Date(this.getTime() + v * p[1]); }); });
__hide(Date.prototype, "Subtract", function (o) {
    return o instanceof Date ? this.getTime() - o.getTime() : new Date(this.getTime() - o);
});
__hide(Date.prototype, "ToShortTimeString", function () { return __dateFmt(this, "HH:mm"); });
__hide(Date.prototype, "ToLongTimeString", function () { return __dateFmt(this, "HH:mm:ss"); });
__hide(Date.prototype, "ToShortDateString", function () { return __dateFmt(this, "dd.MM.yyyy"); });
__hide(Date.prototype, "ToLongDateString", function () { return __dateFmt(this, "dd.MM.yyyy"); });
[["TotalMilliseconds", 1], ["TotalSeconds", 1000], ["TotalMinutes", 60000], ["TotalHours", 3600000], ["TotalDays", 86400000]]
    .forEach(function (p) { __prop(Number.prototype, p[0], function () { return Number(this) / p[1]; }); });
var TimeSpan = {
    FromMilliseconds: function (v) { return v; }, FromSeconds: function (v) { return v * 1000; },
    FromMinutes: function (v) { return v * 60000; }, FromHours: function (v) { return v * 3600000; }
};
function Random() {}
__hide(Random.prototype, "Next", function (a, b) {
    if (a === undefined) return Math.floor(Math.random() * 2147483647);
    if (b === undefined) return Math.floor(Math.random() * a);
    return a + Math.floor(Math.random() * (b - a));
});
__hide(Random.prototype, "NextDouble", function () { return Math.random(); });

// ---- VB run-time functions and constants

var vbCrLf = "\r\n", vbNewLine = "\r\n", vbCr = "\r", vbLf = "\n", vbTab = "\t", vbNullString = "";
function Len(s) { return __str(s).length; }
function Left(s, n) { return __str(s).substring(0, n); }
function Right(s, n) { s = __str(s); return n >= s.length ? s : s.substring(s.length - n); }
function Mid(s, start, n) { s = __str(s); return n === undefined ? s.substring(start - 1) : s.substr(start - 1, n); }
function UCase(s) { return __str(s).toUpperCase(); }
function LCase(s) { return __str(s).toLowerCase(); }
function Trim(s) { return __str(s).replace(/^ +| +$/g, ""); }
function LTrim(s) { return __str(s).replace(/^ +/, ""); }
function RTrim(s) { return __str(s).replace(/ +$/, ""); }
function InStr(a, b, c) {
    if (typeof a === "number" && arguments.length >= 3) return __str(b).indexOf(__str(c), a - 1) + 1;
    return __str(a).indexOf(__str(b)) + 1;
}
function InStrRev(s, find) { return __str(s).lastIndexOf(__str(find)) + 1; }
function Replace(s, find, withText) { return __str(s).Replace(find, withText); }
function Split(s, delimiter) { return __str(s).split(delimiter === undefined ? " " : __str(delimiter)); }
function Join(items, delimiter) { return __arr(items).map(__str).join(delimiter === undefined ? " " : __str(delimiter)); }
function StrReverse(s) { return __str(s).split("").reverse().join(""); }
function Space(n) { return " ".repeat(Math.max(0, n)); }
function IsNumeric(v) { return typeof v === "number" || (typeof v === "string" && Double.TryParse(v)); }
function IsNothing(v) { return __isNothing(v); }
function IIf(c, a, b) { return c ? a : b; }
function Int(v) { return Math.floor(__num(v)); }
function Fix(v) { return Math.trunc(__num(v)); }
function Rnd() { return Math.random(); }
function Randomize() {}
function Chr(n) { return String.fromCharCode(n); }
var ChrW = Chr;
function Asc(s) { s = __str(s); return s === "" ? 0 : s.charCodeAt(0); }
var AscW = Asc;
function UBound(a) { return __arr(a).length - 1; }
function LBound() { return 0; }
function Hex(n) {
    var v = Math.floor(__num(n) + 0.5);
    return (v < 0 ? "-" : "") + Math.abs(v).toString(16).toUpperCase();
}

// ---- Script objects

var API = {
    Function: function () { return __api.Function.apply(__api, arguments); },
    XML: function () { return __api.XML(); }
};
function Sleep(ms) { __api.Sleep(ms | 0); }
var Thread = {Sleep: Sleep};
var Threading = {Thread: Thread};
function __print(s, args) { __api.print(args.length > 1 ? String.Format.apply(null, args) : __str(s)); }
var Console = {
    WriteLine: function (s) { __print(s, arguments); },
    Write: function (s) { __print(s, arguments); }
};
var console = (function () {
    var log = function () { __api.print(Array.prototype.map.call(arguments, String).join(" ")); };
    return {log: log, error: log, warn: log, info: log};
})();
function MsgBox(s) { __api.print(__str(s)); }
var Input = {
    Find: function (r) {
        var found = __api.findInput(__str(r));
        if (!found) return null;
        found.Text = function (field) {
            var v = found.fields ? found.fields[field] : undefined;
            return v === undefined || v === null ? "" : v;
        };
        return found;
    }
};
var Dynamic = {Value: function (n) { return __api.dynamicValue(n | 0); }};
var Environment = {NewLine: "\r\n"};
__prop(Environment, "TickCount", function () { return Date.now(); });

// ---- XML documents (read-only, parsed natively; nodes by number, 0 the document)

function __xmlAttr(name, value) {
    return {Name: name, LocalName: name, Value: value, InnerText: value};
}
function __XmlNode(doc, n) {
    this.__doc = doc;
    this.__n = n;
    this.__cached = null;
}
function __xmlApi(proto) {
    __hide(proto, "__info", function () {
        if (!this.__cached) this.__cached = this.__document().__call("xmlInfo", [this.__n]) || {};
        return this.__cached;
    });
    __hide(proto, "__sel", function (path) {
        var doc = this.__document();
        var found = doc.__call("xmlSelect", [this.__n, path]) || [];
        var out = [];
        for (var i = 0; i < found.length; i++)
            out.push(typeof found[i] === "number" ? doc.__node(found[i]) : __xmlAttr("", found[i]));
        return out;
    });
    __hide(proto, "SelectNodes", function (path) { return __list(this.__sel(path)); });
    __hide(proto, "SelectSingleNode", function (path) { var r = this.__sel(path); return r.length ? r[0] : null; });
    __hide(proto, "GetElementsByTagName", function (name) {
        return this.SelectNodes((this.__n === 0 ? "//" : ".//") + name);
    });
    __hide(proto, "__children", function () {
        var doc = this.__document(), ids = this.__info().children || [];
        return ids.map(function (id) { return doc.__node(id); });
    });
    __hide(proto, "Item", function (name) {
        var c = this.__children();
        for (var i = 0; i < c.length; i++) if (c[i].Name === name) return c[i];
        return null;
    });
    __prop(proto, "ChildNodes", function () { return __list(this.__children()); });
    __prop(proto, "FirstChild", function () { var c = this.__children(); return c.length ? c[0] : null; });
    __prop(proto, "LastChild", function () { var c = this.__children(); return c.length ? c[c.length - 1] : null; });
    __prop(proto, "HasChildNodes", function () { return this.__children().length > 0; });
    [["InnerText", 0], ["InnerXml", 1], ["OuterXml", 2]].forEach(function (p) {
        __prop(proto, p[0], function () {
            var t = this.__document().__call("xmlNodeText", [this.__n, p[1]]);
            return __isNothing(t) ? "" : t;
        });
    });
}

function XmlDocument() {
    this.xml = "";
    this.__h = 0;
    this.__nodes = {};
    this.__cached = null;
    this.__n = 0;
    this.XmlResolver = null;
    this.PreserveWhitespace = false;
}
__xmlApi(XmlDocument.prototype);
__xmlApi(__XmlNode.prototype);
__hide(XmlDocument.prototype, "__document", function () { return this; });
__hide(__XmlNode.prototype, "__document", function () { return this.__doc; });
__hide(XmlDocument.prototype, "__call", function (method, args) {
    if (!this.__h) return null;
    var r = __api[method].apply(__api, [this.__h].concat(args));
    if (r === null || r === undefined) {
        // The native side released the document: the same text numbers its nodes the same way.
        this.__h = __api.xmlParse(this.xml) || 0;
        if (!this.__h) return null;
        r = __api[method].apply(__api, [this.__h].concat(args));
    }
    return r;
});
__hide(XmlDocument.prototype, "__node", function (n) {
    if (n === 0) return this;
    if (!this.__nodes[n]) this.__nodes[n] = new __XmlNode(this, n);
    return this.__nodes[n];
});
__hide(XmlDocument.prototype, "LoadXml", function (text) {
    if (this.__h) __api.xmlFree(this.__h);
    this.xml = __str(text);
    this.__nodes = {};
    this.__cached = null;
    this.__h = __api.xmlParse(this.xml) || 0;
    if (!this.__h) throw new Error("XmlDocument.LoadXml: the text is not well-formed XML");
});
__prop(XmlDocument.prototype, "DocumentElement", function () { return this.FirstChild; });
__prop(XmlDocument.prototype, "Name", function () { return "#document"; });
__hide(XmlDocument.prototype, "ToString", function () { return "System.Xml.XmlDocument"; });

__prop(__XmlNode.prototype, "Name", function () { return this.__info().name || ""; });
__prop(__XmlNode.prototype, "LocalName", function () { return this.Name; });
__prop(__XmlNode.prototype, "Value", function () { return this.InnerText; });
__prop(__XmlNode.prototype, "OwnerDocument", function () { return this.__doc; });
__prop(__XmlNode.prototype, "ParentNode", function () {
    var p = this.__info().parent;
    if (typeof p !== "number" || p < 0) return null;
    return this.__doc.__node(p);
});
__hide(__XmlNode.prototype, "__sibling", function (step) {
    var parent = this.ParentNode;
    if (!parent) return null;
    var c = parent.__children();
    for (var i = 0; i < c.length; i++)
        if (c[i].__n === this.__n) return (i + step >= 0 && i + step < c.length) ? c[i + step] : null;
    return null;
});
__prop(__XmlNode.prototype, "NextSibling", function () { return this.__sibling(1); });
__prop(__XmlNode.prototype, "PreviousSibling", function () { return this.__sibling(-1); });
__prop(__XmlNode.prototype, "Attributes", function () {
    var info = this.__info(), names = info.names || [], values = info.values || [];
    var attrs = names.map(function (n, i) { return __xmlAttr(n, values[i] === undefined ? "" : values[i]); });
    var list = __list(attrs);
    var item = function (x) {
        if (typeof x === "number") return attrs[__range(x, attrs.length)];
        for (var i = 0; i < attrs.length; i++) if (attrs[i].Name === x) return attrs[i];
        return null;
    };
    __hide(list, "Item", item);
    __hide(list, "GetNamedItem", item);
    __hide(list, "ItemOf", item);
    return list;
});
__hide(__XmlNode.prototype, "GetAttribute", function (name) { var a = this.Attributes.Item(name); return a ? a.Value : ""; });
__hide(__XmlNode.prototype, "HasAttribute", function (name) { return this.Attributes.Item(name) !== null; });
__hide(__XmlNode.prototype, "ToString", function () { return "System.Xml.XmlElement"; });

// ---- The namespace object

var System = {
    XML: {XmlDocument: XmlDocument}, Xml: {XmlDocument: XmlDocument},
    Collections: {Generic: {Dictionary: Dictionary, List: List}, Hashtable: Dictionary, ArrayList: List},
    Threading: {Thread: Thread}, Text: {StringBuilder: StringBuilder},
    Math: Math, Convert: Convert, String: String, Int32: Integer, Int64: Long, Double: Double, Boolean: Boolean,
    DateTime: DateTime, TimeSpan: TimeSpan, Console: Console, Environment: Environment, Exception: Exception,
    ApplicationException: Exception, ArgumentException: Exception, InvalidOperationException: Exception,
    FormatException: Exception, StringComparison: StringComparison, StringComparer: StringComparer,
    StringSplitOptions: StringSplitOptions, Random: Random, Array: Array
};
