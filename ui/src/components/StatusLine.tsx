// The line about the rates under the list: offline marker, age and source (a link to its home page),
// and the refresh button whose arrow spins while a check runs; above it, while changes cannot be
// written, a notice that stays until a write succeeds. Its texts are the core's.
import { CalendarDays, RotateCw, SaveOff, WifiOff } from "lucide-preact";
import type { StatusLine as StatusModel } from "../../../web/store";
import { memo } from "preact/compat";
import { openLink } from "../bridge";
import { useScreenTexts } from "../texts";

interface Props {
  status: StatusModel;
  onRefresh: () => void;
  /** Opens the picker of a past day's rates. */
  onPickDay?: () => void;
}

// The core hands out a new status line only when it reads differently.
function sameStatus(a: Props, b: Props): boolean {
  return a.status === b.status && a.onRefresh === b.onRefresh && a.onPickDay === b.onPickDay;
}

export const StatusLine = memo(function StatusLine({ status, onRefresh, onPickDay }: Props) {
  const { source, sourceUrl, notice } = status;
  const texts = useScreenTexts();
  // A narrow window cuts the age rather than the source's name: the text up to the end of the age
  // gives way, " · " and the name stay.
  const ageEnd = status.age === "" ? -1 : status.text.lastIndexOf(status.age);
  const cut = ageEnd < 0 ? status.text.length : ageEnd + status.age.length;
  const lead = status.text.slice(0, cut);
  const rest = status.text.slice(cut);
  const line = (
    <div data-status class="flex items-center justify-center gap-1.5 px-4 pt-1 text-xs text-zinc-500 dark:text-zinc-400">
      {status.offline && <WifiOff size={14} class="shrink-0 text-amber-500" data-offline />}
      <p class="flex min-w-0 whitespace-pre">
        <span class="min-w-0 truncate">{lead}</span>
        {rest}
        {source !== null &&
          (sourceUrl !== null ? (
            <button type="button" onClick={() => openLink(sourceUrl)} class="max-w-full shrink-0 truncate underline-offset-2 hover:underline">
              {source}
            </button>
          ) : (
            <span class="max-w-full shrink-0 truncate">{source}</span>
          ))}
      </p>
      {onPickDay && (
        <button type="button" aria-label={texts.otherDay} title={texts.otherDay} onClick={onPickDay} class="shrink-0 rounded-full p-1 transition-colors hover:bg-zinc-200 dark:hover:bg-zinc-800">
          <CalendarDays size={14} />
        </button>
      )}
      <button type="button" aria-label={texts.refreshRates} title={texts.refreshRates} onClick={onRefresh} class="shrink-0 rounded-full p-1 transition-colors hover:bg-zinc-200 dark:hover:bg-zinc-800">
        <RotateCw size={14} class={status.loading ? "animate-spin" : ""} />
      </button>
    </div>
  );
  if (notice === null) return line;
  return (
    <>
      <p data-unsaved role="status" class="flex items-center justify-center gap-1.5 px-4 pt-1 text-xs font-medium text-amber-600 dark:text-amber-400">
        <SaveOff size={14} class="shrink-0" aria-hidden="true" />
        {notice}
      </p>
      {line}
    </>
  );
}, sameStatus);
