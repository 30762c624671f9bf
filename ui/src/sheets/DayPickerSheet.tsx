// Picks the day whose rates the whole list converts at: a date field, a few days to tap, and the
// way back to today. Nothing changes until the day's table is there; a day that cannot be shown
// says why and leaves the list as it is. Its texts and limits are the core's.
import { useMemo, useState } from "preact/hooks";
import type { Store } from "../../../web/store";
import { Sheet } from "../components/Sheet";
import { useNow } from "../hooks/useNow";

interface Props {
  store: Store;
  onClose: () => void;
}

export function DayPickerSheet({ store, onClose }: Props) {
  const now = useNow();
  const model = useMemo(() => store.dayPicker(now), [store, now]);
  const [day, setDay] = useState(model.value);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const show = (asked: string) => {
    setDay(asked);
    setLoading(true);
    setFailure(null);
    store.showDay(asked).then((why) => {
      setLoading(false);
      if (why === null) onClose();
      else setFailure(why);
    });
  };
  const today = () => {
    store.showToday();
    onClose();
  };

  return (
    <Sheet title={model.title} onClose={onClose}>
      <div class="px-2 pb-2" data-day-picker>
        <p class="text-sm text-zinc-600 dark:text-zinc-400">{model.intro}</p>
        <form
          class="mt-4 flex items-center gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            show(day);
          }}
        >
          <label class="flex min-w-0 flex-1 items-center gap-2 rounded-xl bg-white px-3 py-2.5 ring-1 ring-zinc-200 focus-within:ring-2 focus-within:ring-emerald-500 dark:bg-zinc-800 dark:ring-zinc-700">
            <span class="text-sm text-zinc-500">{model.fieldLabel}</span>
            <input
              type="date"
              name="day"
              value={day}
              min={model.min || undefined}
              max={model.max}
              onInput={(event) => setDay(event.currentTarget.value)}
              class="min-w-0 flex-1 bg-transparent text-right text-base tabular-nums outline-none"
            />
          </label>
          <button
            type="submit"
            disabled={loading}
            class="shrink-0 rounded-xl bg-emerald-500 px-4 py-2.5 font-medium text-white shadow-sm hover:bg-emerald-600 disabled:opacity-40"
          >
            {model.show}
          </button>
        </form>
        <ul class="mt-2 grid grid-cols-2 gap-2">
          {model.quick.map((quick) => (
            <li key={quick.label}>
              <button
                type="button"
                disabled={loading}
                onClick={() => show(quick.day)}
                class="w-full rounded-full bg-zinc-200/80 py-1 text-sm text-zinc-700 hover:bg-zinc-300/80 disabled:opacity-40 dark:bg-zinc-800 dark:text-zinc-300"
              >
                {quick.label}
              </button>
            </li>
          ))}
        </ul>
        <p role="status" data-day-failure={failure !== null ? "" : undefined} class="mt-3 min-h-5 text-sm text-amber-700 dark:text-amber-400">
          {loading ? model.loading : failure}
        </p>
        {model.back !== null && (
          <button type="button" onClick={today} class="mt-2 w-full rounded-xl py-2.5 font-medium text-emerald-700 hover:bg-zinc-200/80 dark:text-emerald-400 dark:hover:bg-zinc-800">
            {model.back}
          </button>
        )}
      </div>
    </Sheet>
  );
}
