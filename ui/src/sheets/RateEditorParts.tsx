// The rate editor's parts, each drawn from the form's view: the market-rate line with its comparison
// choice, the three-way choice of rate, and the fields of a fee and of an own rate. Every change goes
// through `change`, which forwards it to the form and draws the view again.
import { ArrowLeftRight, ChevronDown } from "lucide-preact";
import { useRef } from "preact/hooks";
import type { RateEditor as RateEditorForm, RateEditorView } from "../../../web/sheets";

export interface PartProps {
  view: RateEditorView;
  form: RateEditorForm;
  change: (apply: () => void) => void;
}

const fieldClass =
  "flex items-center gap-2 rounded-xl bg-white px-3 py-2.5 ring-1 ring-zinc-200 focus-within:ring-2 focus-within:ring-emerald-500 dark:bg-zinc-800 dark:ring-zinc-700";
const inputClass = "min-w-0 flex-1 bg-transparent text-right text-base tabular-nums outline-none";
export const noteClass = "text-sm text-zinc-600 dark:text-zinc-400";
const strongClass = "font-medium text-zinc-900 tabular-nums dark:text-zinc-100";

export function MarketRateLine({ view, form, change }: PartProps) {
  return (
    <p class={noteClass}>
      {view.marketLead}
      <span class={strongClass}>{view.marketRate}</span>{" "}
      {/* Without the platform's own look, so a small chevron says that it opens. */}
      <span class="relative inline-flex items-center">
        <select
          aria-label={view.compareLabel}
          value={view.per}
          onChange={(event) => change(() => form.setComparison(event.currentTarget.value))}
          class="appearance-none rounded-md bg-zinc-200/80 py-0.5 pr-5 pl-1.5 font-medium text-zinc-900 dark:bg-zinc-800 dark:text-zinc-100"
        >
          {view.choices.map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
        <ChevronDown size={12} class="pointer-events-none absolute right-1.5 text-zinc-500 dark:text-zinc-400" />
      </span>
    </p>
  );
}

export function ModeChoice({ view, form, change }: PartProps) {
  const buttons = useRef<(HTMLButtonElement | null)[]>([]);
  // Arrow keys move the choice, as in any radio group.
  const onKey = (event: KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" || event.key === "ArrowDown" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowUp" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = (index + step + view.modes.length) % view.modes.length;
    change(() => form.setMode(view.modes[next].mode));
    buttons.current[next]?.focus();
  };
  return (
    <div role="radiogroup" aria-label={view.modesLabel} class="mt-4 grid grid-cols-3 gap-1 rounded-xl bg-zinc-200/80 p-1 dark:bg-zinc-800">
      {view.modes.map((choice, index) => (
        <button
          key={choice.mode}
          ref={(element) => {
            buttons.current[index] = element;
          }}
          type="button"
          role="radio"
          aria-checked={choice.checked}
          tabIndex={choice.checked ? 0 : -1}
          data-mode={choice.mode}
          onClick={() => change(() => form.setMode(choice.mode))}
          onKeyDown={(event) => onKey(event, index)}
          class={`rounded-lg py-1.5 text-sm font-medium transition-colors ${
            choice.checked ? "bg-white shadow-sm dark:bg-zinc-700" : "text-zinc-600 dark:text-zinc-400"
          }`}
        >
          {choice.label}
        </button>
      ))}
    </div>
  );
}

export function FeeField({ view, form, change }: PartProps) {
  return (
    <>
      <label class={fieldClass}>
        <span class="text-sm text-zinc-500">{view.feeLabel}</span>
        <input
          aria-label={view.feeInputLabel}
          inputMode="decimal"
          autocomplete="off"
          value={view.feeText}
          onInput={(event) => change(() => form.setFeeText(event.currentTarget.value))}
          class={inputClass}
        />
        <span class="text-zinc-500">%</span>
      </label>
      <div class="mt-2 flex gap-2">
        {view.quickFees.map((fee) => (
          <button
            key={fee.percent}
            type="button"
            aria-pressed={fee.selected}
            onClick={() => change(() => form.chooseQuickFee(fee.percent))}
            class={`flex-1 rounded-full py-1 text-sm transition-colors ${
              fee.selected ? "bg-emerald-500 text-white" : "bg-zinc-200/80 text-zinc-700 dark:bg-zinc-800 dark:text-zinc-300"
            }`}
          >
            {fee.percent}%
          </button>
        ))}
      </div>
      <p class={`mt-3 ${noteClass}`}>
        {view.feeExplanation}
        {view.feeExample && (
          <>
            {` ${view.feeExample.lead}`}
            <span class={strongClass}>{view.feeExample.value}</span>
            {view.feeExample.unit}
          </>
        )}
      </p>
    </>
  );
}

export function OwnRateField({ view, form, change }: PartProps) {
  return (
    <>
      <div class="flex items-center gap-2">
        <span class="shrink-0 font-medium">{view.rateLead}</span>
        <label class={`min-w-0 flex-1 ${fieldClass}`}>
          <input
            aria-label={view.rateInputLabel}
            inputMode="decimal"
            autocomplete="off"
            value={view.rateText}
            onInput={(event) => change(() => form.setRateText(event.currentTarget.value))}
            class={inputClass}
          />
          <span class="text-zinc-500">{view.rateTo}</span>
        </label>
        <button
          type="button"
          aria-label={view.flipLabel}
          title={view.flipLabel}
          onClick={() => change(() => form.flip())}
          class="grid size-10 shrink-0 place-items-center rounded-full bg-zinc-200/80 text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300"
        >
          <ArrowLeftRight size={16} />
        </button>
      </div>
      <p class={`mt-3 ${noteClass}`}>{view.rateNote}</p>
    </>
  );
}
