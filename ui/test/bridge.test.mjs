// The page's bridge module against a stand-in hostBridge: the EventChannel's ordered delivery with
// held early messages and its release after the end, its serialised form, a failing handler that
// does not stop the channel, and the command shapes of HostResource and openUrl.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import ts from "typescript";

const source = readFileSync(new URL("../src/bridge.ts", import.meta.url), "utf8");
const { outputText } = ts.transpileModule(source, { compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext } });
const file = join(mkdtempSync(join(tmpdir(), "cambrel-bridge-")), "bridge.mjs");
writeFileSync(file, outputText);
const bridge = await import(pathToFileURL(file).href);

function fakeHost() {
  const host = {
    callbacks: new Map(),
    released: [],
    calls: [],
    next: 1,
    transformCallback(callback) {
      const id = host.next++;
      host.callbacks.set(id, callback);
      return id;
    },
    unregisterCallback(id) {
      host.callbacks.delete(id);
      host.released.push(id);
    },
    async invoke(name, args) {
      host.calls.push([name, JSON.parse(JSON.stringify(args))]);
      return null;
    },
    send(id, payload) {
      host.callbacks.get(id)?.(payload);
    },
  };
  return host;
}

test("an EventChannel delivers in index order, holding early messages, and lets go after the end", () => {
  const host = fakeHost();
  const channel = new bridge.EventChannel(host);
  const seen = [];
  channel.onmessage = (m) => seen.push(m);
  assert.equal(JSON.stringify({ onEvent: channel }), `{"onEvent":"__CHANNEL__:${channel.id}"}`);

  host.send(channel.id, { index: 2, message: "c" });
  host.send(channel.id, { index: 1, message: "b" });
  assert.deepEqual(seen, []);
  host.send(channel.id, { index: 4, end: true });
  assert.deepEqual(host.released, [], "the end waits for the messages before it");
  host.send(channel.id, { index: 0, message: "a" });
  assert.deepEqual(seen, ["a", "b", "c"]);
  assert.deepEqual(host.released, []);
  host.send(channel.id, { index: 3, message: "d" });
  assert.deepEqual(seen, ["a", "b", "c", "d"]);
  assert.deepEqual(host.released, [channel.id]);
});

test("an end that comes last releases at once; a throwing handler does not stop the channel", (t) => {
  // The handler's error is thrown again from a timer; the test catches it there.
  const later = [];
  t.mock.method(globalThis, "setTimeout", (callback) => later.push(callback));
  const host = fakeHost();
  const channel = new bridge.EventChannel(host);
  const seen = [];
  channel.onmessage = (m) => {
    seen.push(m);
    if (m === 0) throw new Error("handler failed");
  };
  host.send(channel.id, { index: 0, message: 0 });
  host.send(channel.id, { index: 1, message: 1 });
  host.send(channel.id, { index: 2, end: true });
  assert.deepEqual(seen, [0, 1]);
  assert.deepEqual(host.released, [channel.id]);
  assert.equal(later.length, 1);
  assert.throws(later[0], /handler failed/);
});

test("HostResource and openUrl send their commands with camel-case members, absent ones left out", async () => {
  const host = fakeHost();
  globalThis.window = { hostBridge: host };
  try {
    await new bridge.HostResource(7).close();
    await bridge.openUrl("https://example.com/");
    assert.deepEqual(host.calls, [
      ["plugin:resources|close", { rid: 7 }],
      ["plugin:opener|open_url", { url: "https://example.com/" }],
    ]);
    assert.equal(bridge.isDesktopHost(), true);
  } finally {
    delete globalThis.window;
  }
  assert.equal(bridge.isDesktopHost(), false);
  await assert.rejects(bridge.invoke("plugin:opener|open_url", { url: "x" }));
});
