// The licence list "/licenses.txt": a heading line, then one entry per shipped package ("name
// version (licence)", a blank line, the full licence text), entries parted by a blank line, sixty
// hyphens and a blank line. npm packages come from what the bundle holds; the C++ libraries from
// assets/licences/native.json, their versions from the build machine. Anything unreadable stops the
// build rather than shipping an incomplete list.
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { isAbsolute, join } from "node:path";

const heading = "Cambrel is built with these open-source packages. Thank you to everyone who made them.";
const separator = "\n\n" + "-".repeat(60) + "\n\n";

interface Entry {
  name: string;
  version: string;
  license: string;
  text: string;
}

type VersionSource = { pkgConfig: string } | { dpkg: string } | { file: string; pattern: string };

interface NativeLibrary {
  name: string;
  license: string;
  version: VersionSource;
  notice?: string;
  texts: string[];
}

// ".../node_modules/@dnd-kit/core/dist/core.esm.js" gives ".../node_modules/@dnd-kit/core".
export function npmPackageOf(id: string): string | null {
  const path = id.replace(/\\/g, "/").replace(/[?#].*$/, "");
  const at = path.lastIndexOf("/node_modules/");
  if (at < 0 || path.startsWith("\0")) return null;
  const rest = path.slice(at + "/node_modules/".length).split("/");
  const depth = rest[0]?.startsWith("@") ? 2 : 1;
  if (rest.length <= depth) return null;
  return path.slice(0, at) + "/node_modules/" + rest.slice(0, depth).join("/");
}

const plain = (text: string) => text.replace(/\r\n?/g, "\n").replace(/\s+$/, "");

function npmEntry(dir: string): Entry {
  const manifest = JSON.parse(readFileSync(join(dir, "package.json"), "utf8"));
  const file = readdirSync(dir).find((name) => /^licen[cs]e(\.(md|txt))?$/i.test(name));
  if (!file) throw new Error(`${manifest.name} has no licence file`);
  const license = typeof manifest.license === "string" ? manifest.license : manifest.license?.type;
  if (!license) throw new Error(`${manifest.name} names no licence`);
  return { name: manifest.name, version: manifest.version, license, text: plain(readFileSync(join(dir, file), "utf8")) };
}

function versionOf(source: VersionSource): string {
  if ("pkgConfig" in source) {
    return execFileSync("pkg-config", ["--modversion", source.pkgConfig], { encoding: "utf8" }).trim();
  }
  if ("dpkg" in source) {
    const full = execFileSync("dpkg-query", ["-W", "-f=${Version}", source.dpkg], { encoding: "utf8" }).trim();
    // "3.1.6~dfsg-5" is upstream 3.1.6: no epoch, repack suffix or Debian revision.
    return full.replace(/^\d+:/, "").replace(/[~+-].*$/, "");
  }
  const match = new RegExp(source.pattern, "m").exec(readFileSync(source.file, "utf8"));
  if (!match) throw new Error(`no version in ${source.file}`);
  return match.slice(1).join(".");
}

function nativeEntries(repo: string): Entry[] {
  const folder = join(repo, "assets/licences");
  const { libraries } = JSON.parse(readFileSync(join(folder, "native.json"), "utf8")) as { libraries: NativeLibrary[] };
  return libraries.map((library) => {
    const parts = library.texts.map((name) => {
      const path = isAbsolute(name) ? name : join(folder, name);
      if (!existsSync(path)) throw new Error(`${library.name}: ${path} is missing`);
      return plain(readFileSync(path, "utf8"));
    });
    if (library.notice) parts.unshift(library.notice);
    return { name: library.name, version: versionOf(library.version), license: library.license, text: parts.join("\n\n") };
  });
}

export function licenceList(repo: string, npmPackages: string[]): string {
  const entries = [...new Set(npmPackages)].map(npmEntry).concat(nativeEntries(repo));
  entries.sort((a, b) => a.name.localeCompare(b.name, "en", { sensitivity: "base" }));
  const body = entries.map((e) => `${e.name} ${e.version} (${e.license})\n\n${e.text}`).join(separator);
  return `${heading}\n\n${body}\n`;
}
