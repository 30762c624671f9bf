// The currency picker: a search field and the core's sections of the catalogue. A click on a row
// adds the code to the list or removes it; the sheet stays open for the next one.
import { Check, Plus, Search } from "lucide-preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { PickerRow } from "../../../web/sheets";
import type { Store } from "../../../web/store";
import { FlagBadge } from "../components/FlagBadge";
import { Sheet } from "../components/Sheet";
import { useStoreState } from "../hooks/useStoreState";
import { SectionHeading } from "./SectionHeading";
import { useScreenTexts } from "../texts";

interface Props {
  store: Store;
  onClose: () => void;
}

export function CurrencyPicker({ store, onClose }: Props) {
  const state = useStoreState(store);
  const texts = useScreenTexts();
  const [query, setQuery] = useState("");
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  // The catalogue is the core's; it is worked out again only when the rates table changes.
  const sections = useMemo(() => store.pickerSections(query), [store, state.rates, state.currencies, query]);

  const toggle = (row: PickerRow) => {
    if (row.disabled) return;
    if (row.listed) store.removeCurrency(row.code);
    else store.addCurrency(row.code);
  };

  const search = (
    <label class="mx-5 mb-2 flex items-center gap-2 rounded-xl bg-white px-3 py-2.5 ring-1 ring-zinc-200 focus-within:ring-2 focus-within:ring-emerald-500 dark:bg-zinc-800 dark:ring-zinc-700">
      <Search size={16} class="shrink-0 text-zinc-400" />
      <input
        ref={field}
        type="text"
        value={query}
        onInput={(event) => setQuery(event.currentTarget.value)}
        placeholder={texts.pickerSearch}
        aria-label={texts.pickerSearch}
        autocomplete="off"
        autocorrect="off"
        autocapitalize="off"
        spellcheck={false}
        enterKeyHint="search"
        class="min-w-0 flex-1 bg-transparent text-base outline-none placeholder:text-zinc-400"
      />
    </label>
  );

  return (
    <Sheet title={texts.pickerTitle} label={texts.pickerLabel} onClose={onClose} top={search}>
      {sections.map((section) => (
        <section key={section.title}>
          <SectionHeading>{section.title}</SectionHeading>
          {section.rows.length === 0 ? (
            <p class="px-2 py-6 text-center text-sm text-zinc-500">{texts.pickerEmpty}</p>
          ) : (
            <ul>
              {section.rows.map((row) => (
                <li key={row.code}>
                  <PickerButton row={row} onClick={() => toggle(row)} />
                </li>
              ))}
            </ul>
          )}
        </section>
      ))}
    </Sheet>
  );
}

function PickerButton({ row, onClick }: { row: PickerRow; onClick: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={row.listed}
      disabled={row.disabled}
      onClick={onClick}
      data-code={row.code}
      class="flex w-full items-center gap-3 rounded-xl p-2 text-left hover:bg-zinc-200/50 disabled:cursor-default dark:hover:bg-zinc-800"
    >
      <FlagBadge code={row.code} flag={row.flag} size="2rem" />
      <span class="w-12 shrink-0 font-semibold">{row.code}</span>
      <span class="min-w-0 flex-1 truncate text-sm text-zinc-600 dark:text-zinc-400">{row.name}</span>
      {row.listed ? (
        <span class="grid size-6 shrink-0 place-items-center rounded-full bg-emerald-500 text-white">
          <Check size={14} strokeWidth={3} />
        </span>
      ) : (
        <span class="grid size-6 shrink-0 place-items-center rounded-full text-zinc-400 ring-1 ring-zinc-300 dark:ring-zinc-600">
          <Plus size={14} />
        </span>
      )}
    </button>
  );
}
