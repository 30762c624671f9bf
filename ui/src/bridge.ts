// The page's side of the desktop host: commands through the injected `hostBridge`, the ordered
// host-to-page `EventChannel`, handles of host-side objects, and opening links. Whether `hostBridge`
// exists is how the page knows it runs in the desktop host; elsewhere links open in a new window.

export interface HostBridge {
  invoke(name: string, args?: unknown, options?: { headers?: [string, string][] }): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

declare global {
  interface Window {
    hostBridge?: HostBridge;
  }
}

function bridge(): HostBridge | undefined {
  return typeof window === "undefined" ? undefined : window.hostBridge;
}

export function isDesktopHost(): boolean {
  return bridge() !== undefined;
}

// Fails with the host's error text when there is no host, as a refused command would.
export function invoke<T = unknown>(name: string, args: object = {}, options?: { headers?: [string, string][] }): Promise<T> {
  const host = bridge();
  if (!host) return Promise.reject("Command " + name + " needs the desktop host");
  return host.invoke(name, args, options) as Promise<T>;
}

type ChannelMessage<T> = { index: number; message: T } | { index: number; end: true };

// Messages come as {index, message} numbered from 0 and a final {index, end}; the host may deliver
// them out of order, so early ones wait for their turn. "1, 0, end" reaches onmessage as 0, 1.
export class EventChannel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void = () => {};
  #next = 0;
  #held = new Map<number, T>();
  #endAt: number | undefined;

  constructor(host: HostBridge | undefined = bridge()) {
    if (!host) throw new Error("EventChannel needs the desktop host");
    const unregister = (id: number) => host.unregisterCallback(id);
    this.id = host.transformCallback((payload) => this.#receive(payload as ChannelMessage<T>, unregister));
  }

  #receive(payload: ChannelMessage<T>, unregister: (id: number) => void) {
    if (!payload || typeof payload.index !== "number") return;
    if ("end" in payload) {
      this.#endAt = payload.index;
    } else if (payload.index === this.#next) {
      this.#deliver(payload.message);
      while (this.#held.has(this.#next)) {
        const message = this.#held.get(this.#next) as T;
        this.#held.delete(this.#next);
        this.#deliver(message);
      }
    } else if (payload.index > this.#next) {
      this.#held.set(payload.index, payload.message);
    }
    if (this.#endAt !== undefined && this.#next >= this.#endAt) unregister(this.id);
  }

  #deliver(message: T) {
    this.#next += 1;
    try {
      this.onmessage(message);
    } catch (error) {
      // A failing handler is reported but does not stop later messages.
      setTimeout(() => {
        throw error;
      });
    }
  }

  toJSON(): string {
    return "__CHANNEL__:" + this.id;
  }
}

// A host-side object (an update, downloaded bytes) known to the page by its resource id.
export class HostResource {
  constructor(readonly rid: number) {}

  close(): Promise<void> {
    return invoke<void>("plugin:resources|close", { rid: this.rid });
  }
}

// The host's write-only clipboard: page script has none of its own there, so nothing it runs can read
// what another program copied.
export function writeClipboard(text: string): Promise<void> {
  return invoke<void>("plugin:clipboard|write_text", { text });
}

export function openUrl(url: string, openWith?: string): Promise<void> {
  return invoke<void>("plugin:opener|open_url", openWith === undefined ? { url } : { url, with: openWith });
}

// Opens a web address in the user's browser; failures are not reported.
export function openLink(url: string): void {
  if (isDesktopHost()) {
    openUrl(url).catch(() => {});
  } else {
    window.open(url, "_blank", "noopener,noreferrer");
  }
}

// The header is a window drag region in the desktop host: a press moves the window, a double
// click toggles maximisation. Only presses on the region's own surface count, not on its children.
export function dragRegionPress(event: MouseEvent): void {
  if (!isDesktopHost() || event.button !== 0 || event.target !== event.currentTarget) return;
  event.preventDefault();
  const command = event.detail === 2 ? "plugin:window|internal_toggle_maximize" : "plugin:window|start_dragging";
  invoke(command).catch(() => {});
}
