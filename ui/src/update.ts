// Self-update, the page's side: asks the host whether a newer release exists, has it downloaded and
// verified, and keeps it ready to install. Loaded on demand at the first check.
import type { ReadyUpdate } from "./components/UpdateBanner";
import { EventChannel, HostResource, invoke } from "./bridge";

interface UpdateDescription {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string;
  body?: string;
  rawJson: unknown;
}

class Update extends HostResource {
  #bytes: HostResource | undefined;

  constructor(readonly description: UpdateDescription) {
    super(description.rid);
  }

  async download(): Promise<void> {
    if (this.#bytes) {
      const previous = this.#bytes;
      this.#bytes = undefined;
      await previous.close().catch(() => {});
    }
    // Progress is not shown, so the channel has no handler.
    const channel = new EventChannel();
    const rid = await invoke<number>("plugin:updater|download", { onEvent: channel, rid: this.rid });
    this.#bytes = new HostResource(rid);
  }

  async install(): Promise<void> {
    if (!this.#bytes) throw new Error("Update.install called before Update.download");
    await invoke("plugin:updater|install", { updateRid: this.rid, bytesRid: this.#bytes.rid });
    this.#bytes = undefined;
    await invoke("plugin:process|restart");
  }
}

// A ready update when a newer release was found, downloaded and verified; null when there is none.
export async function downloadUpdate(): Promise<ReadyUpdate | null> {
  const found = await invoke<UpdateDescription | null>("plugin:updater|check", {});
  if (!found) return null;
  const update = new Update(found);
  await update.download();
  return { version: found.version, install: () => update.install() };
}
