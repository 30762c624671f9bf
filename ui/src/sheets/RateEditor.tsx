// The rate editor of one currency: the market rate, a fee on it, or the user's own rate. The form
// lives in the core from opening to closing; this view forwards each change and draws the form's
// view, which follows the store's rates while the sheet is open. Its parts are in RateEditorParts.
import { useEffect, useMemo, useState } from "preact/hooks";
import type { RateEditor as RateEditorForm } from "../../../web/sheets";
import type { Store } from "../../../web/store";
import { FlagBadge } from "../components/FlagBadge";
import { Sheet } from "../components/Sheet";
import { useStoreState } from "../hooks/useStoreState";
import { FeeField, MarketRateLine, ModeChoice, noteClass, OwnRateField } from "./RateEditorParts";
import { RateChart } from "./RateChart";
import { ChartLine } from "lucide-preact";

interface Props {
  store: Store;
  code: string;
  onClose: () => void;
}

export function RateEditor({ store, code, onClose }: Props) {
  const state = useStoreState(store);
  const [form] = useState<RateEditorForm>(() => store.openRateEditor(code));
  const [revision, setRevision] = useState(0);
  // The chart asks the relay only once the user asks for it.
  const [chartShown, setChartShown] = useState(false);
  useEffect(() => () => form.close(), [form]);
  const view = useMemo(() => form.view(), [form, state, revision]);
  if (!view) return null;

  const change = (apply: () => void) => {
    apply();
    setRevision((n) => n + 1);
  };
  const save = (event: Event) => {
    event.preventDefault();
    if (form.save()) onClose();
  };
  const parts = { view, form, change };

  const title = (
    <>
      <FlagBadge code={code} flag={view.flag} size="1.75rem" />
      <span class="truncate">{view.label}</span>
    </>
  );

  return (
    <Sheet title={title} label={view.label} onClose={onClose}>
      <form class="px-2" onSubmit={save}>
        <MarketRateLine {...parts} />
        <ModeChoice {...parts} />
        <div class="mt-4">
          {view.mode === "market" && <p class={noteClass}>{view.marketNote}</p>}
          {view.mode === "fee" && <FeeField {...parts} />}
          {view.mode === "rate" && <OwnRateField {...parts} />}
        </div>
        <button
          type="submit"
          disabled={!view.canSave}
          class="mt-5 w-full rounded-xl bg-emerald-500 py-3 font-medium text-white shadow-sm transition-colors enabled:hover:bg-emerald-600 disabled:opacity-40"
        >
          {view.saveText}
        </button>
        {chartShown ? (
          <RateChart
            store={store}
            base={code}
            quote={view.per}
            onPickDay={(day) => {
              void store.showDay(day);
              onClose();
            }}
          />
        ) : (
          <button
            type="button"
            onClick={() => setChartShown(true)}
            class="mt-3 flex w-full items-center justify-center gap-2 rounded-xl py-2 text-sm font-medium text-zinc-600 hover:bg-zinc-200/80 dark:text-zinc-300 dark:hover:bg-zinc-800"
          >
            <ChartLine size={16} aria-hidden="true" />
            {view.chartButton}
          </button>
        )}
      </form>
    </Sheet>
  );
}
