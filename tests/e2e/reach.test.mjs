// What page script can reach in the real web view: it cannot read what another program put on the
// clipboard, yet row copies still land there through the host; and a file of the application origin
// opened as a document (a flag, the licence list) gets the closed policy and no bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn, execFile } from "node:child_process";
import { randomBytes } from "node:crypto";
import { sharedEnvironment, pageCall, waitFor, sleep } from "./harness.mjs";
import { By, rows, toastText, waitForScreen } from "./page.mjs";

let driver;
const env = sharedEnvironment({}, async () => {
  driver = await env.session();
  await waitForScreen(driver);
});

const clipboardText = () =>
  new Promise((resolve) =>
    execFile("xclip", ["-o", "-selection", "clipboard"], { env: env.env, timeout: 5000 }, (error, stdout) =>
      resolve(error ? null : stdout),
    ),
  );

// Another program owns the clipboard with a secret, until it is stopped or loses the selection.
async function ownClipboard(text) {
  const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-i"], { env: env.env, stdio: ["pipe", "ignore", "ignore"] });
  owner.stdin.end(text);
  await waitFor(async () => (await clipboardText()) === text, { what: "the other program's clipboard" });
  return owner;
}

test("page script cannot read what another program copied, with or without a click", async () => {
  const secret = "secret-" + randomBytes(8).toString("hex");
  const owner = await ownClipboard(secret);
  try {
    const read = await pageCall(driver, `navigator.clipboard.readText()`);
    const pasted = await pageCall(
      driver,
      `(() => {
         const t = document.createElement("textarea"); document.body.append(t); t.focus();
         const done = document.execCommand("paste"); const value = t.value; t.remove();
         return { done, value };
       })()`,
    );
    // The same from a real click, which WebKit counts as a user gesture.
    await driver.executeScript(`
      window.__reads = [];
      const b = document.createElement("button"); b.id = "reader"; b.textContent = "read";
      b.style.cssText = "position:fixed;left:0;top:0;z-index:99;width:80px;height:40px";
      b.onclick = () => {
        const t = document.createElement("textarea"); document.body.append(t); t.focus();
        window.__reads.push("paste:" + document.execCommand("paste") + ":" + t.value); t.remove();
        navigator.clipboard.readText().then((v) => window.__reads.push("read:" + v), (e) => window.__reads.push("refused:" + e.name));
      };
      document.body.append(b);`);
    await driver.findElement(By.id("reader")).click();
    await sleep(1000);
    const clicked = await driver.executeScript(`document.getElementById("reader").remove(); return window.__reads`);

    const seen = JSON.stringify({ read, pasted, clicked });
    assert.equal(seen.includes(secret), false, seen);
    assert.equal(pasted.value.done, false, "execCommand('paste') does nothing");
    assert.equal(await clipboardText(), secret, "the other program still owns the clipboard");
  } finally {
    owner.kill();
  }
});

test("a long press and a right click on a row put its value on the desktop's clipboard", async () => {
  await driver.actions().sendKeys("1234.5").perform();
  await waitFor(async () => (await rows(driver))[0].value.replace(/,/g, "") === "1234.50", { what: "the typed amount" });
  // The clipboard holds the stored form: the same number, without grouping or trailing zeros.
  const holds = async (shown) => {
    const text = await clipboardText();
    return text !== null && /^-?\d+(\.\d+)?$/.test(text) && Number(text) === Number(shown.replace(/,/g, ""));
  };
  const owners = [await ownClipboard("before long press")];
  try {
    const gbp = (await rows(driver)).find((r) => r.code === "GBP");
    const row = await driver.findElement(By.css('li[data-code="GBP"] button[aria-pressed]'));
    await driver.actions().move({ origin: row }).press().pause(800).release().perform();
    await waitFor(async () => (await toastText(driver)) === `Copied ${gbp.value} GBP`, { what: "the long-press copy" });
    await waitFor(() => holds(gbp.value), { what: "the long-press value on the clipboard" });

    owners.push(await ownClipboard("before right click"));
    await waitFor(async () => (await toastText(driver)) === null, { what: "the toast to go", timeoutMs: 4000 });
    const eur = (await rows(driver)).find((r) => r.code === "EUR");
    await driver.actions().contextClick(await driver.findElement(By.css('li[data-code="EUR"] button[aria-pressed]'))).perform();
    await waitFor(async () => (await toastText(driver)) === `Copied ${eur.value} EUR`, { what: "the right-click copy" });
    await waitFor(() => holds(eur.value), { what: "the right-click value on the clipboard" });
  } finally {
    for (const owner of owners) owner.kill();
  }
});

test("every response carries a policy; files other than the app's HTML get the closed one", async () => {
  await driver.get("cambrel://localhost/");
  await waitForScreen(driver);
  const policies = await pageCall(
    driver,
    `Promise.all(["/", "/flags/us.svg", "/licenses.txt", "/favicon.svg"].map((p) =>
       fetch(p).then((r) => [p, r.headers.get("content-type"), r.headers.get("content-security-policy")])))`,
  );
  const [entry, ...files] = policies.value;
  assert.equal(entry[1], "text/html");
  for (const directive of ["base-uri 'none'", "object-src 'none'", "form-action 'none'"]) {
    assert.ok(entry[2].split(/;\s*/).includes(directive), `${directive} in ${entry[2]}`);
  }
  assert.deepEqual(files, [
    ["/flags/us.svg", "image/svg+xml", "default-src 'none'"],
    ["/licenses.txt", "text/plain", "default-src 'none'"],
    ["/favicon.svg", "image/svg+xml", "default-src 'none'"],
  ]);
});

test("a flag or the licence list opened as the document gets no bridge and runs no script", async () => {
  for (const path of ["/flags/us.svg", "/licenses.txt"]) {
    await driver.get("cambrel://localhost" + path);
    await waitFor(() => driver.executeScript(`return location.pathname === ${JSON.stringify(path)} && document.readyState === "complete"`), {
      what: path,
    });
    const seen = await driver.executeScript(
      `return { bridge: typeof window.hostBridge, deliver: typeof window.__cambrelDeliver, type: document.contentType }`,
    );
    assert.deepEqual(seen, { bridge: "undefined", deliver: "undefined", type: path.endsWith(".svg") ? "image/svg+xml" : "text/plain" });

    const evaluated = await pageCall(driver, `Promise.resolve().then(() => eval("1 + 1"))`);
    assert.equal(evaluated.ok, false, `eval in ${path}`);
    const inline = await pageCall(
      driver,
      `new Promise((done) => {
         document.addEventListener("securitypolicyviolation", (e) => done("blocked by " + e.effectiveDirective), { once: true });
         const s = document.createElementNS(document.documentElement.namespaceURI, "script");
         s.textContent = "window.__ranInline = true";
         document.documentElement.append(s);
         setTimeout(() => done(window.__ranInline ? "ran" : "no violation"), 2000);
       })`,
    );
    assert.equal(inline.value, "blocked by script-src-elem", path);
    assert.equal(await driver.executeScript(`return window.__ranInline === undefined`), true);
  }
  // Back in the application, the bridge is there again.
  await driver.get("cambrel://localhost/");
  await waitForScreen(driver);
  assert.equal(await driver.executeScript(`return typeof hostBridge.invoke`), "function");
});
