// The real host and page under WebKitWebDriver: the bridge and its refusals, the page policy as the
// web view enforces it, the opener, navigation that never leaves the application origin, and storage
// that survives a restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, existsSync } from "node:fs";
import { join, relative } from "node:path";
import { sharedEnvironment, pageCall, waitFor, sleep, buildDir } from "./harness.mjs";

const cache = readFileSync(join(buildDir, "CMakeCache.txt"), "utf8");
const setting = (name) => new RegExp(`^${name}:[A-Z]+=(.*)$`, "m").exec(cache)?.[1];
const configuredPolicy = setting("CAMBREL_PAGE_POLICY");
const embeddedFolder = setting("CAMBREL_UI_DIST");

// The hashes the host must send: one per script file of the embedded build, in key order.
function scriptHashes(folder) {
  const files = [];
  const walk = (dir) => {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, e.name);
      if (e.isDirectory()) walk(path);
      else if (e.name.endsWith(".js")) files.push("/" + relative(folder, path));
    }
  };
  walk(folder);
  return files
    .sort()
    .map((key) => `'sha256-${createHash("sha256").update(readFileSync(join(folder, key))).digest("base64")}'`);
}

const directives = (policy) =>
  Object.fromEntries(policy.split(";").map((d) => d.trim().split(/\s+/)).filter((d) => d[0]).map(([n, ...s]) => [n, s]));

let driver;
const env = sharedEnvironment({}, async () => {
  driver = await env.session();
});

test("the page runs on the application origin with the bridge defined before its scripts", async () => {
  await waitFor(() => driver.executeScript(`return document.querySelector("#root header") !== null`), { what: "the main screen" });
  const seen = await driver.executeScript(
    `return { title: document.title, origin: location.origin, ready: document.querySelector("#root header") !== null,
              kinds: Object.keys(hostBridge).sort(),
              frozen: Object.isFrozen(hostBridge), replaced: (() => { try { window.hostBridge = 1; } catch {} return window.hostBridge === 1; })() }`,
  );
  assert.deepEqual(seen, {
    title: "Cambrel \u2013 Currency Calculator",
    origin: "cambrel://localhost",
    ready: true,
    kinds: ["invoke", "transformCallback", "unregisterCallback"],
    frozen: true,
    replaced: false,
  });
});

test("commands outside the permission table or without a handler are refused with their texts", async () => {
  const cases = [
    ["plugin:process|exit", "Command plugin:process|exit not allowed by ACL"],
    ["plugin:fs|read_file", "Command plugin:fs|read_file not allowed by ACL"],
    ["plugin:app|version", "Command plugin:app|version not found"],
    ["greet", "Command greet not found"],
    ["%FF", "Command %FF not found"],
    // Names that are not printable ASCII never reach a lookup or an error text.
    ["plugin:opener|\u00ff", "Refused: a command name is printable ASCII text"],
    ["plugin:opener|\ud800", "Refused: a command name is printable ASCII text"],
    ["plugin:opener|open_url\n{}", "Refused: a command name is printable ASCII text"],
  ];
  for (const [name, text] of cases) {
    assert.deepEqual(await pageCall(driver, `hostBridge.invoke(${JSON.stringify(name)})`), { ok: false, error: text }, name);
  }
});

test("a message without this launch's key is refused without telling the key, and no body crashes the host", async () => {
  const refusal = "Refused: the request does not carry this launch's invoke key";
  // Straight to the message handler, as any page script could.
  const posted = await pageCall(
    driver,
    `(async () => {
       const handler = window.webkit.messageHandlers.cambrelInvoke;
       // A value, not a string, is refused unread (WebKit itself takes its time over deeper ones).
       const deep = [];
       let inner = deep;
       for (let i = 0; i < 20000; i++) { const next = []; inner.push(next); inner = next; }
       const deepText = "[".repeat(300000) + "]".repeat(300000);
       const file = new File(["secret"], "a.txt");
       const form = new FormData();
       form.append("file", file);
       const messages = ["plugin:opener|open_url\\n{\\"url\\":\\"https://x.example\\"}",
         "00000000000000000000000000000000\\nplugin:opener|open_url\\n{\\"url\\":\\"https://x.example\\"}",
         "not json", "", 42, null, { key: "x", args: {} }, deep, deepText, "x\\n" + deepText,
         "\\xff\\n%FF\\n{}", new Blob(["x"]), file];
       const answers = [];
       for (const m of messages) {
         try { answers.push(await handler.postMessage(m)); } catch (e) { answers.push("threw " + e.name); }
       }
       // The old command endpoint answers without reading what it is sent.
       for (const body of ["{}", new Blob(["x".repeat(100000)]), form]) {
         answers.push(await fetch("ipc://localhost/plugin%3Aopener%7Copen_url", { method: "POST", body })
           .then(async (r) => r.status + " " + await r.text(), (e) => "failed " + e.name));
       }
       return answers;
     })()`,
  );
  assert.equal(posted.ok, true, posted.error);
  for (const answer of posted.value) {
    assert.doesNotMatch(String(answer), /[0-9a-f]{32}/, "no key in the answer");
    if (String(answer).startsWith("{")) assert.deepEqual(JSON.parse(answer), { ok: false, value: refusal });
    else assert.match(String(answer), /^(threw DataCloneError|403 "Refused: commands go through the bridge"|failed TypeError)$/);
  }
  assert.ok(posted.value.filter((a) => String(a).startsWith("{")).length >= 10, JSON.stringify(posted.value.map(String)));
  assert.deepEqual(await env.opened(), []);
  // The host is still there and answers.
  assert.deepEqual(await pageCall(driver, `hostBridge.invoke("plugin:app|version")`), { ok: false, error: "Command plugin:app|version not found" });
});

test("no prototype hook or replaced global that page script installs sees the key", async () => {
  // The hooks also break the driver's own script plumbing, so the page keeps its findings in
  // sessionStorage and the test reads them after a reload.
  try {
    await driver.executeScript(
    `sessionStorage.removeItem("hooks");
     const keep = JSON.stringify.bind(JSON), storage = sessionStorage, S0 = String;
     (async () => {
      try {
       const seen = [], rapply = Reflect.apply, S = String;
       let busy = false;
       // Hooks call hooks: whatever record itself sets off is not recorded again.
       const record = (what, value) => {
         if (busy) return;
         busy = true;
         try { seen[seen.length] = what + ":" + S(value); } catch { seen[seen.length] = what; }
         busy = false;
       };
       const undo = [];
       const replace = (owner, name, value) => {
         const before = Object.getOwnPropertyDescriptor(owner, name);
         Object.defineProperty(owner, name, { __proto__: null, configurable: true, writable: true, value });
         if (before) Object.setPrototypeOf(before, null);
         undo.push(() => (before ? Object.defineProperty(owner, name, before) : delete owner[name]));
       };
       const getter = (owner, name) => {
         const before = Object.getOwnPropertyDescriptor(owner, name);
         Object.defineProperty(owner, name, { __proto__: null, configurable: true, get() { record("get " + S(name), this); return before?.value; } });
         if (before) Object.setPrototypeOf(before, null);
         undo.push(() => (before ? Object.defineProperty(owner, name, before) : delete owner[name]));
       };
       const spy = (owner, name) => {
         const original = owner[name];
         replace(owner, name, function (...args) {
           record(S(name), this);
           for (let i = 0; i < args.length; i++) record(S(name) + " arg", args[i]);
           return rapply(original, this, args);
         });
       };
       const hostHandler = window.webkit.messageHandlers.cambrelInvoke;
       replace(hostHandler, "postMessage", (m) => { record("postMessage", m); return Promise.reject("replaced"); });
       replace(Object.getPrototypeOf(hostHandler), "postMessage", (m) => { record("proto postMessage", m); return Promise.reject("replaced"); });
       replace(Object.prototype, "toJSON", function () { record("toJSON", Object.values(this).join(",")); return this; });
       replace(JSON, "stringify", (v) => { record("stringify", v); return "{}"; });
       replace(JSON, "parse", (v) => { record("parse", v); return {}; });
       replace(window, "fetch", (...a) => { record("fetch", a[1]?.body); return Promise.reject("replaced"); });
       for (const name of ["join", "push", "map", "concat", "slice", "toString", Symbol.iterator]) spy(Array.prototype, name);
       for (const name of ["concat", "replace", "slice", "split", "toString", "valueOf", "substring", Symbol.iterator]) spy(String.prototype, name);
       for (const name of ["get", "set", "has", "delete"]) spy(Map.prototype, name);
       for (const name of ["then", "catch", "finally"]) spy(Promise.prototype, name);
       for (const name of ["call", "apply", "bind", "toString"]) spy(Function.prototype, name);
       spy(Reflect, "apply");
       replace(window, "String", (v) => { record("String", v); return "x"; });
       for (const name of ["key", "args", "body", "method", "headers", "message", "ok", "value", "callback", "once", "then", "0", "1", "2", "length"]) {
         getter(Object.prototype, name);
       }
       let answer;
       try { answer = await hostBridge.invoke("plugin:app|version", { probe: 1 }); } catch (e) { answer = e; }
       let closed;
       try { closed = await hostBridge.invoke("plugin:resources|close", { rid: 987654 }); } catch (e) { closed = e; }
       for (let i = undo.length - 1; i >= 0; i--) undo[i]();
       storage.setItem("hooks", keep({ answer, closed, seen }));
      } catch (error) {
        storage.setItem("hooks", keep({ error: S0(error && error.stack) + S0(error) }));
      }
     })();`,
    );
  } catch {}
  await sleep(2000);
  await driver.navigate().refresh();
  await waitFor(() => driver.executeScript("return document.readyState === 'complete' && sessionStorage.getItem('hooks') !== null"));
  const snooped = { value: JSON.parse(await driver.executeScript("return sessionStorage.getItem('hooks')")) };
  assert.equal(snooped.value.answer, "Command plugin:app|version not found");
  assert.equal(snooped.value.closed, "resource id 987654 is not valid", "the arguments still arrive as given");
  const leaks = snooped.value.seen.filter((text) => /[0-9a-f]{32}/.test(text) || text.includes("plugin:app|version\n"));
  assert.deepEqual(leaks, []);
  assert.ok(snooped.value.seen.length > 20, "the hooks were called");
});

test("the entry document carries the configured policy plus 'self' and one hash per script", async () => {
  const hashes = scriptHashes(embeddedFolder);
  assert.ok(hashes.length >= 1);
  for (const path of ["/", "/index.html", "/some/in-page/address"]) {
    const answer = await pageCall(
      driver,
      `fetch(${JSON.stringify(path)}).then((r) => ({ type: r.headers.get("content-type"), policy: r.headers.get("content-security-policy") }))`,
    );
    assert.equal(answer.value.type, "text/html", path);
    const got = directives(answer.value.policy);
    const want = directives(configuredPolicy);
    // The host closes these where the configured policy leaves them out.
    for (const name of ["base-uri", "object-src", "form-action"]) want[name] ??= ["'none'"];
    assert.deepEqual(got["script-src"], ["'self'", "'wasm-unsafe-eval'", ...hashes], path);
    assert.equal(answer.value.policy.includes("'nonce-"), false);
    delete got["script-src"];
    delete want["script-src"];
    assert.deepEqual(got, want, path);
  }
  const icon = await pageCall(
    driver,
    `fetch("/favicon.svg").then((r) => ({ type: r.headers.get("content-type"), policy: r.headers.get("content-security-policy") }))`,
  );
  assert.deepEqual(icon.value, { type: "image/svg+xml", policy: "default-src 'none'" });
});

test("the policy blocks inline scripts and eval but lets WebAssembly compile", async () => {
  const inline = await pageCall(
    driver,
    `new Promise((done) => {
       document.addEventListener("securitypolicyviolation", (e) => done(e.effectiveDirective), { once: true });
       const s = document.createElement("script");
       s.textContent = "window.__ranInline = true";
       document.head.append(s);
       setTimeout(() => done("no violation, ran: " + window.__ranInline), 2000);
     })`,
  );
  assert.equal(inline.value, "script-src-elem");
  assert.equal(await driver.executeScript("return window.__ranInline === undefined"), true);
  const evaluated = await pageCall(driver, `Promise.resolve().then(() => eval("1 + 1"))`);
  assert.equal(evaluated.ok, false);
  assert.match(evaluated.error, /unsafe-eval/);
  const wasm = await pageCall(driver, `WebAssembly.instantiate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])).then(() => "compiled")`);
  assert.deepEqual(wasm, { ok: true, value: "compiled" });
});

test("links go to the desktop's browser by the opener's rules; the view never leaves its origin", async () => {
  await driver.executeScript(`
    for (const [id, href, target] of [["blank", "https://example.com/blank", "_blank"], ["file", "file:///etc/hostname", "_blank"],
                                      ["plain", "https://example.com/plain", ""], ["mail", "mailto:someone@example.com", "_blank"]]) {
      const a = document.createElement("a");
      a.id = id; a.href = href; a.textContent = id; a.style.display = "block"; a.style.padding = "8px";
      if (target) a.target = target;
      document.body.prepend(a);
    }`);
  const { By } = await import("selenium-webdriver");
  // One address a second: the clicks are spaced.
  for (const id of ["blank", "file", "plain", "mail"]) {
    await driver.findElement(By.id(id)).click();
    await sleep(1100);
  }
  await waitFor(async () => (await env.opened()).length >= 3, { what: "the opened links" });
  await sleep(300);
  assert.deepEqual(await env.opened(), ["https://example.com/blank", "https://example.com/plain", "mailto:someone@example.com"]);
  assert.equal(await driver.executeScript("return location.href"), "cambrel://localhost/");

  // Script cannot take the view elsewhere, and nothing is opened for it.
  await driver.executeScript(`location.href = "https://example.com/away"`);
  await sleep(500);
  assert.equal(await driver.executeScript("return location.href"), "cambrel://localhost/");
  assert.equal((await env.opened()).length, 3);

  // Without a click or a key press in the last second, script opens nothing, however often it asks;
  // with one, a burst of clicks opens one address a second.
  const calls = await pageCall(driver, `Promise.all(Array.from({ length: 20 }, (_, i) =>
    hostBridge.invoke("plugin:opener|open_url", { url: "https://example.com/tab" + i }).then(() => "opened", (e) => e)))`);
  assert.deepEqual(new Set(calls.value), new Set(["Opening a link needs a click or a key press"]));
  const blank = await driver.findElement(By.id("blank"));
  const started = Date.now();
  await driver.actions().click(blank).click(blank).click(blank).perform();
  const took = Date.now() - started;
  await sleep(500);
  const burst = (await env.opened()).slice(3);
  assert.ok(burst.length >= 1 && burst.length <= 1 + Math.floor(took / 1000), `${burst.length} opened in ${took} ms`);
});

test("child frames of the application get no bridge", async () => {
  const seen = await pageCall(
    driver,
    `new Promise((done) => {
       const f = document.createElement("iframe");
       f.src = "/frame";
       f.onload = () => done({ bridge: typeof f.contentWindow.hostBridge, title: f.contentDocument.title });
       document.body.append(f);
     })`,
  );
  assert.deepEqual(seen.value, { bridge: "undefined", title: "Cambrel \u2013 Currency Calculator" });
});

test("localStorage survives a restart, kept in a data folder named by the identifier", async () => {
  await driver.executeScript(`localStorage.setItem("cambrel-e2e", "kept")`);
  await driver.stopDriver();
  const again = await env.session();
  assert.equal(await again.executeScript(`return localStorage.getItem("cambrel-e2e")`), "kept");
  const folders = readdirSync(env.dirs.data).filter((d) => d.endsWith(".cambrel"));
  assert.equal(folders.length, 1);
  assert.ok(existsSync(join(env.dirs.data, folders[0])));
  driver = again;
});

test("the page can maximise and restore the window, as a double click on its header does", async () => {
  const { execFile } = await import("node:child_process");
  const state = async () => {
    const out = await new Promise((r) =>
      execFile("xprop", ["-root", "_NET_ACTIVE_WINDOW"], { env: env.env }, (_, stdout) => r(stdout)),
    );
    const id = /0x[0-9a-f]+/.exec(out)[0];
    return env.xprop("-id", id, "_NET_WM_STATE");
  };
  assert.deepEqual(await pageCall(driver, `hostBridge.invoke("plugin:window|internal_toggle_maximize")`), { ok: true, value: null });
  await waitFor(async () => (await state()).includes("MAXIMIZED_HORZ"), { what: "maximised" });
  await pageCall(driver, `hostBridge.invoke("plugin:window|internal_toggle_maximize")`);
  await waitFor(async () => !(await state()).includes("MAXIMIZED_HORZ"), { what: "restored" });
  // Without a press to start from, dragging does nothing, and says so by succeeding quietly.
  assert.deepEqual(await pageCall(driver, `hostBridge.invoke("plugin:window|start_dragging")`), { ok: true, value: null });
});
