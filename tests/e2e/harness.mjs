// End-to-end harness: a private X display (Xvfb with a window manager), private XDG folders, the real
// host executables, and WebKitWebDriver sessions on the real page. Every start owns its display and
// folders, so tests never share state; `await env.stop()` ends everything that env started.
//
//   const env = await startEnvironment();
//   const app = env.launch(env.binary("cambrel"));       // the shipped executable
//   const win = await env.waitForWindow(app.pid);
//   const driver = await env.session();                  // cambrel-webdriver under WebKitWebDriver
//   await driver.executeScript("return document.title");
//   await env.stop();

import { before, after } from "node:test";
import { spawn, execFile } from "node:child_process";
import { mkdtemp, mkdir, writeFile, readFile, rm, chmod } from "node:fs/promises";
import { existsSync, readdirSync, readFileSync, readlinkSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import webdriver from "selenium-webdriver";
import http from "selenium-webdriver/http/index.js";

const run = promisify(execFile);
export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
export const buildDir = process.env.CAMBREL_BUILD_DIR ? resolve(process.env.CAMBREL_BUILD_DIR) : join(repoRoot, "build/native");

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls until fn returns a value other than undefined/false, or fails after timeoutMs.
export async function waitFor(fn, { timeoutMs = 15000, intervalMs = 50, what = "condition" } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      const value = await fn();
      if (value !== undefined && value !== false && value !== null) return value;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ""}`);
    await sleep(intervalMs);
  }
}

async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// Xvfb picks a free display itself and writes its number to the given descriptor.
async function startXvfb(screen) {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const display = await new Promise((resolveDisplay, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("Xvfb did not start")), 10000);
    child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        resolveDisplay(`:${text.trim()}`);
      }
    });
    child.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { child, display };
}

function track(child) {
  const exited = new Promise((resolveExit) => {
    child.once("exit", (code, signal) => resolveExit({ code, signal }));
  });
  return { child, pid: child.pid, exited, output: collect(child) };
}

function collect(child) {
  const out = { text: "" };
  child.stdout?.on("data", (c) => (out.text += c));
  child.stderr?.on("data", (c) => (out.text += c));
  return out;
}

async function stopChild(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), graceMs);
  await gone;
  clearTimeout(timer);
}

// A default handler for web, mail and phone addresses that records what it was asked to open, so a
// test sees what the desktop would have opened in the user's browser.
async function installOpenerRecorder(dataHome, configHome, logFile) {
  const script = join(dataHome, "record-open.sh");
  await writeFile(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${logFile}'\n`);
  await chmod(script, 0o755);
  await mkdir(join(dataHome, "applications"), { recursive: true });
  const schemes = ["http", "https", "mailto", "tel"].map((s) => `x-scheme-handler/${s}`);
  await writeFile(
    join(dataHome, "applications", "cambrel-test-opener.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\nMimeType=${schemes.join(";")};\nNoDisplay=true\n`,
  );
  await writeFile(
    join(configHome, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `${s}=cambrel-test-opener.desktop`).join("\n")}\n`,
  );
}

// The environment that all the tests of one file share: started before the first test, then
// `setUp()` in the same hook (a file's own top-level hooks may run alongside this one), and stopped
// after the last. What it returns stands for that environment once it has started.
export function sharedEnvironment(options, setUp) {
  let env;
  before(async () => {
    env = await startEnvironment(options);
    await setUp?.();
  });
  after(async () => {
    await env?.stop();
  });
  return new Proxy({}, { get: (_, name) => env?.[name] });
}

export async function startEnvironment({ screen = "1024x900x24", windowManager = true } = {}) {
  const root = await mkdtemp(join(tmpdir(), "cambrel-e2e-"));
  const dirs = {
    root,
    data: join(root, "data"),
    // The program's own folder in it: the web view's storage, the record's copy, the screen's snapshot.
    app: join(root, "data", "app.cambrel.cambrel"),
    config: join(root, "config"),
    cache: join(root, "cache"),
    runtime: join(root, "runtime"),
  };
  for (const d of [dirs.data, dirs.config, dirs.cache, dirs.runtime]) await mkdir(d, { recursive: true, mode: 0o700 });
  const openedLog = join(root, "opened.log");
  await installOpenerRecorder(dirs.data, dirs.config, openedLog);

  const xvfb = await startXvfb(screen);
  const env = {
    ...process.env,
    DISPLAY: xvfb.display,
    GDK_BACKEND: "x11",
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    HOME: root,
    NO_AT_BRIDGE: "1",
    LIBGL_ALWAYS_SOFTWARE: "1",
    // Skia's GPU painting threads crash now and then in Mesa's software renderer under Xvfb.
    WEBKIT_SKIA_GPU_PAINTING_THREADS: "0",
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.WAYLAND_DISPLAY;

  const children = [];
  let wm = null;
  if (windowManager) {
    wm = spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" });
    children.push(wm);
    await waitFor(async () => (await x(env, "xprop", ["-root", "_NET_SUPPORTING_WM_CHECK"])).includes("window id"), {
      what: "the window manager",
    });
  }

  const sessions = [];
  const self = {
    env,
    dirs,
    display: xvfb.display,
    binary: (name) => join(buildDir, "host", name),

    // Starts an executable on this display with this environment's folders.
    launch(binary, args = [], extraEnv = {}) {
      const child = spawn(binary, args, { env: { ...env, ...extraEnv }, stdio: ["ignore", "pipe", "pipe"] });
      children.push(child);
      return track(child);
    },

    // The visible top-level window of a process, once it is mapped.
    async waitForWindow(pid, { timeoutMs = 20000 } = {}) {
      const id = await waitFor(
        async () => {
          const { stdout } = await run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), "--name", "."], { env });
          return stdout.trim().split("\n").filter(Boolean)[0];
        },
        { timeoutMs, what: `a window of process ${pid}` },
      );
      return id;
    },

    // Live processes of this environment (its data folder) whose executable has one of these names.
    processes(...names) {
      return readdirSync("/proc")
        .filter((p) => /^\d+$/.test(p))
        .filter((p) => {
          try {
            return (
              names.includes(basename(readlinkSync(`/proc/${p}/exe`))) &&
              readFileSync(`/proc/${p}/environ`, "utf8").includes(`XDG_DATA_HOME=${dirs.data}\0`) &&
              !readFileSync(`/proc/${p}/stat`, "utf8").includes(") Z ")
            );
          } catch {
            return false;
          }
        })
        .map(Number);
    },

    geometry: (id) => geometry(env, id),
    title: async (id) => (await x(env, "xdotool", ["getwindowname", id])).trim(),
    xdotool: (...args) => x(env, "xdotool", args),
    wmctrl: (...args) => x(env, "wmctrl", args),
    xprop: (...args) => x(env, "xprop", args),
    screenSize: async () => {
      const out = await x(env, "xdpyinfo", []);
      const m = /dimensions:\s+(\d+)x(\d+) pixels/.exec(out);
      return { width: Number(m[1]), height: Number(m[2]) };
    },
    // The environment for these locales (names like "ar_EG"), compiled from Debian's locale sources
    // into this environment's own folder: { LOCPATH }.
    async locales(...names) {
      const folder = join(root, "locales");
      await mkdir(folder, { recursive: true });
      for (const name of names) {
        if (!existsSync(join(folder, `${name}.UTF-8`))) await run("localedef", ["-i", name, "-f", "UTF-8", join(folder, `${name}.UTF-8`)]);
      }
      return { LOCPATH: folder };
    },
    // A graceful close, as the window's close button does: WM_DELETE_WINDOW through the window manager.
    close: (id) => x(env, "wmctrl", ["-i", "-c", id]),

    // The addresses the desktop was asked to open, in order.
    async opened() {
      return existsSync(openedLog) ? (await readFile(openedLog, "utf8")).split("\n").filter(Boolean) : [];
    },

    // A WebDriver session on cambrel-webdriver (or another host executable built with automation).
    // extraEnv reaches the host through the driver, which starts it.
    async session({ binary = self.binary("cambrel-webdriver"), args = ["--automation"], extraEnv = {} } = {}) {
      const port = await freePort();
      const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
        env: { ...env, ...extraEnv },
        stdio: ["ignore", "pipe", "pipe"],
      });
      children.push(driverProcess);
      const log = collect(driverProcess);
      const url = `http://127.0.0.1:${port}`;
      await waitFor(async () => (await fetch(`${url}/status`)).ok, { what: "WebKitWebDriver", intervalMs: 25 });
      const capabilities = new webdriver.Capabilities();
      capabilities.set("webkitgtk:browserOptions", { binary, args });
      const executor = new http.Executor(new http.HttpClient(url));
      let driver;
      try {
        driver = await webdriver.WebDriver.createSession(executor, capabilities);
        await driver.getSession();
      } catch (error) {
        throw new Error(`${error.message}\n${log.text}`);
      }
      // Ready once the entry document has run its script.
      await waitFor(() => driver.executeScript("return document.readyState === 'complete'"), { what: "the page" });
      const entry = { driver, driverProcess, log };
      sessions.push(entry);
      driver.stopDriver = async () => {
        try {
          await driver.quit();
        } catch {}
        await stopChild(driverProcess);
      };
      return driver;
    },

    async stop() {
      for (const s of sessions) await s.driver.stopDriver();
      for (const c of children.reverse()) await stopChild(c);
      await stopChild(xvfb.child);
      if (!process.env.CAMBREL_E2E_KEEP) await rm(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
  return self;
}

async function x(env, command, args) {
  const { stdout } = await run(command, args, { env });
  return stdout;
}

async function geometry(env, id) {
  const out = await x(env, "xwininfo", ["-id", id]);
  const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)[1]);
  return { x: num("Absolute upper-left X"), y: num("Absolute upper-left Y"), width: num("Width"), height: num("Height") };
}

// Runs an asynchronous page expression and gives back { ok, value } or { ok: false, error }.
export async function pageCall(driver, expression) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => ${expression}).then(
       (value) => done({ ok: true, value: value === undefined ? null : value }),
       (error) => done({ ok: false, error: typeof error === "string" ? error : String(error && error.message || error) }));`,
  );
}
