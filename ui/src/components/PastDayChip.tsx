// While the list converts at a past day's rates: a chip that names the day and its source, and the
// way back to today. The chip opens the day picker again.
import { CalendarClock, X } from "lucide-preact";
import type { PastDayChip as ChipModel } from "../../../web/past";

interface Props {
  chip: ChipModel;
  onPick: () => void;
  onToday: () => void;
}

export function PastDayChip({ chip, onPick, onToday }: Props) {
  return (
    <div data-past-day-chip class="flex justify-center px-4 pt-1">
      <div class="flex min-w-0 items-center rounded-2xl bg-amber-100 text-xs font-medium text-amber-900 ring-1 ring-amber-300 dark:bg-amber-950 dark:text-amber-200 dark:ring-amber-800">
        <button type="button" onClick={onPick} class="flex min-w-0 items-center gap-1.5 py-1 pr-1 pl-3 text-left">
          <CalendarClock size={14} class="shrink-0" aria-hidden="true" />
          {/* The whole day is read, on two lines if need be: the figures are not today's. */}
          <span data-chip-text>{chip.text}</span>
        </button>
        <button
          type="button"
          aria-label={chip.backLabel}
          onClick={onToday}
          class="ml-1 flex shrink-0 items-center gap-1 self-stretch rounded-r-2xl py-1 pr-3 pl-2 hover:bg-amber-200 dark:hover:bg-amber-900"
        >
          {chip.back}
          <X size={12} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
