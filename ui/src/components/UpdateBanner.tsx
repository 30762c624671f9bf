// The pill shown when a downloaded update is ready; a click installs it and restarts the program.
import { Download } from "lucide-preact";
import { filled, useScreenTexts } from "../texts";

export interface ReadyUpdate {
  version: string;
  install: () => Promise<void>;
}

export function UpdateBanner({ update, onInstall }: { update: ReadyUpdate; onInstall: () => void }) {
  const texts = useScreenTexts();
  return (
    <div data-update class="flex shrink-0 justify-center pt-1">
      <button
        type="button"
        onClick={onInstall}
        class="flex items-center gap-1.5 rounded-full bg-emerald-500 px-3 py-1 text-xs font-medium text-white shadow-sm transition-colors hover:bg-emerald-600"
      >
        <Download size={14} />
        {filled(texts.updateReady, { version: update.version })}
      </button>
    </div>
  );
}
