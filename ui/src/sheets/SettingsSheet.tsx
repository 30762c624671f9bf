// Settings: the two preferences, a note on the rates, the maker's pages and the licences page.
// Every text is the settings model's; the links open in the user's browser.
import { useMemo, useState } from "preact/hooks";
import type { Store } from "../../../web/store";
import { openLink } from "../bridge";
import { Sheet } from "../components/Sheet";
import { useNow } from "../hooks/useNow";
import { useStoreState } from "../hooks/useStoreState";
import { LicenceText } from "./LicenceText";
import { LinkRow } from "./LinkRow";
import { SectionHeading } from "./SectionHeading";
import { SwitchRow } from "./SwitchRow";

// Tested once, when the program loads: only a touch screen that can vibrate gets the switch.
const offersHaptics =
  typeof navigator.vibrate === "function" && typeof matchMedia === "function" && matchMedia("(pointer: coarse)").matches;

interface Props {
  store: Store;
  onClose: () => void;
}

export function SettingsSheet({ store, onClose }: Props) {
  const state = useStoreState(store);
  const now = useNow();
  const [page, setPage] = useState<"main" | "licenses">("main");
  const model = useMemo(() => store.settingsSheet(now), [store, state, now]);

  if (page === "licenses") {
    return (
      <Sheet title={model.licences} onBack={() => setPage("main")} onClose={onClose}>
        <LicenceText loadingText={model.licencesLoading} failedText={model.licencesFailed} />
      </Sheet>
    );
  }
  return (
    <Sheet title={model.title} onClose={onClose}>
      <SectionHeading>{model.preferences}</SectionHeading>
      {offersHaptics && (
        <SwitchRow label={model.hapticsLabel} hint={model.hapticsHint} on={model.haptics} onChange={(on) => store.setHaptics(on)} />
      )}
      <SwitchRow
        label={model.keepHistoryLabel}
        hint={model.keepHistoryHint}
        on={model.keepHistory}
        onChange={(on) => store.setKeepHistory(on)}
      />
      <SectionHeading>{model.ratesHeading}</SectionHeading>
      <p class="px-2 pb-1 text-sm text-zinc-600 dark:text-zinc-400">{model.ratesText}</p>
      <SectionHeading>{model.aboutHeading}</SectionHeading>
      <LinkRow text={model.privacyLink} external onClick={() => openLink(model.site.privacyUrl)} />
      <LinkRow text={model.contactLink} external onClick={() => openLink(model.site.contactUrl)} />
      <LinkRow text={model.licences} onClick={() => setPage("licenses")} />
      <p class="px-2 pt-4 text-center text-xs text-zinc-500 dark:text-zinc-400">
        {model.footerText}
        <button type="button" onClick={() => openLink(model.site.productUrl)} class="underline-offset-2 hover:underline">
          {model.site.name}
        </button>
      </p>
    </Sheet>
  );
}
