// The history: saved calculations under day headings, newest first. A click brings one back onto
// the main screen with today's rates; each can be deleted, and all of them after a confirmation. An
// entry recorded at a past day's rates says so, and bringing it back offers that day or today.
import { History, X } from "lucide-preact";
import { useEffect, useMemo, useRef, useState } from "preact/hooks";
import type { HistoryDay } from "../../../web/past";
import type { HistoryItem } from "../../../web/sheets";
import type { Store } from "../../../web/store";
import { Sheet } from "../components/Sheet";
import { useNow } from "../hooks/useNow";
import { useStoreState } from "../hooks/useStoreState";
import { SectionHeading } from "./SectionHeading";

export const clearConfirmMs = 3000;

interface Props {
  store: Store;
  onClose: () => void;
}

export function HistorySheet({ store, onClose }: Props) {
  const state = useStoreState(store);
  const now = useNow();
  const model = useMemo(() => store.historySheet(now), [store, state.history, state.keepHistory, now]);
  const [confirming, setConfirming] = useState(false);
  // The entry whose two ways back are offered.
  const [choosing, setChoosing] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const clear = () => {
    clearTimeout(timer.current);
    if (confirming) {
      setConfirming(false);
      store.clearHistory();
      return;
    }
    setConfirming(true);
    timer.current = setTimeout(() => setConfirming(false), clearConfirmMs);
  };
  const restore = (item: HistoryItem, day: HistoryDay | null) => {
    if (day && choosing !== item.id) {
      setChoosing(item.id);
      return;
    }
    if (day) store.showToday();
    store.restoreHistory(item.entry);
    onClose();
  };
  const restoreAtDay = (item: HistoryItem, day: HistoryDay) => {
    store.restoreHistory(item.entry);
    void store.showDay(day.day);
    onClose();
  };

  const empty = model.sections.length === 0;
  const clearButton = !empty && (
    <button
      type="button"
      onClick={clear}
      class={`shrink-0 rounded-full px-3 py-1 text-sm font-medium transition-colors ${
        confirming
          ? "bg-rose-500 text-white"
          : "text-zinc-600 hover:bg-zinc-200/80 dark:text-zinc-300 dark:hover:bg-zinc-800"
      }`}
    >
      {confirming ? model.clearConfirm : model.clear}
    </button>
  );

  return (
    <Sheet title={model.title} onClose={onClose} actions={clearButton}>
      {empty ? (
        <div class="flex flex-col items-center gap-2 px-6 py-12 text-center text-sm text-zinc-500 dark:text-zinc-400">
          <History size={32} class="text-zinc-300 dark:text-zinc-600" />
          <p>{model.emptyText}</p>
        </div>
      ) : (
        <>
          {model.sections.map((section, index) => (
            <section key={`${index}-${section.label}`}>
              <SectionHeading>{section.label}</SectionHeading>
              <ul>
                {section.items.map((item) => {
                  const day = store.historyDay(item.entry.at, now);
                  return (
                    <HistoryRow
                      key={`${item.id}-${item.index}`}
                      item={item}
                      day={day}
                      deleteLabel={model.deleteLabel}
                      choosing={choosing === item.id}
                      onRestore={() => restore(item, day)}
                      onRestoreAtDay={() => day && restoreAtDay(item, day)}
                      onDelete={() => store.removeHistory(item.id)}
                    />
                  );
                })}
              </ul>
            </section>
          ))}
          <p class="px-2 pt-3 text-center text-xs text-zinc-500 dark:text-zinc-400">{model.footnote}</p>
        </>
      )}
    </Sheet>
  );
}

interface RowProps {
  item: HistoryItem;
  day: HistoryDay | null;
  deleteLabel: string;
  choosing: boolean;
  onRestore: () => void;
  onRestoreAtDay: () => void;
  onDelete: () => void;
}

function HistoryRow({ item, day, deleteLabel, choosing, onRestore, onRestoreAtDay, onDelete }: RowProps) {
  return (
    <li class="flex flex-wrap items-start gap-1 rounded-xl hover:bg-zinc-200/50 dark:hover:bg-zinc-800" data-id={item.id} data-rates-day={day?.day}>
      <button type="button" onClick={onRestore} class="min-w-0 flex-1 p-2 text-left">
        <span class="flex items-baseline gap-2">
          {/* A long sum gives way at its start, so that " = " and the amount stay in view: the line
              runs right to left for the ellipsis only, its text left to right. */}
          <span dir="rtl" class="min-w-0 flex-1 truncate text-left font-semibold tabular-nums">
            <span dir="ltr" data-amount>
              {item.expression && <span class="font-normal text-zinc-500 dark:text-zinc-400">{item.expression}</span>}
              {item.amount}
            </span>
          </span>
          <span class="shrink-0 text-xs text-zinc-500 tabular-nums dark:text-zinc-400">{item.time}</span>
        </span>
        {item.others && <span data-amount class="block truncate text-sm text-zinc-500 tabular-nums dark:text-zinc-400">{item.others}</span>}
        {day && <span data-day-note class="block text-xs font-medium text-amber-700 dark:text-amber-400">{day.note}</span>}
      </button>
      <button
        type="button"
        aria-label={deleteLabel}
        title={deleteLabel}
        onClick={onDelete}
        class="mt-1.5 grid size-8 shrink-0 place-items-center rounded-full text-zinc-400 hover:bg-zinc-300/60 hover:text-zinc-600 dark:hover:bg-zinc-700 dark:hover:text-zinc-200"
      >
        <X size={16} />
      </button>
      {choosing && day && (
        <div class="flex w-full gap-2 px-2 pb-2" data-restore-choice>
          <button type="button" onClick={onRestoreAtDay} class="flex-1 rounded-full bg-amber-100 py-1 text-sm font-medium text-amber-900 hover:bg-amber-200 dark:bg-amber-950 dark:text-amber-200">
            {day.useDay}
          </button>
          <button type="button" onClick={onRestore} class="flex-1 rounded-full bg-zinc-200/80 py-1 text-sm font-medium text-zinc-700 hover:bg-zinc-300/80 dark:bg-zinc-800 dark:text-zinc-300">
            {day.useToday}
          </button>
        </div>
      )}
    </li>
  );
}
