// A row's amount: the value and, in the active row, the calculation above it. Typing changes every
// row's amount and nothing else in the rows, and writing those texts costs a fraction of redrawing
// ten rows. So Preact draws the amount's elements empty (RowAmountLines), and writeAmounts fills
// them, after every redraw and on every change of the amounts alone. The start screen's snapshot is
// these elements as writeAmounts left them, so there is one way an amount is drawn.
import type { CurrencyRow, RowAmount } from "../../../web/store";

// Left-to-right override, then its end: a tooltip has no style to say it.
export const ltrOverride = (text: string) => "\u202d" + text + "\u202c";

// The core's size steps, from the largest text to the smallest (data-size).
const valueLook =
  "block max-w-full truncate font-semibold tracking-tight tabular-nums text-[1.75rem]/[2.625rem] data-[size=1]:text-[1.5rem]/[2rem] data-[size=2]:text-[1.25rem]/[1.75rem] data-[size=3]:text-[1.125rem]/[1.75rem]";

export function RowAmountLines({ code, active }: { code: string; active: boolean }) {
  return (
    <span class="flex min-w-0 flex-1 flex-col items-end pr-2 text-right">
      {active && (
        // A long sum gives way at its start, so that the end being typed stays in view: the
        // line runs right to left for the ellipsis only, the sum inside it left to right.
        <span dir="rtl" class="block h-5 max-w-full truncate text-sm text-zinc-500 tabular-nums dark:text-zinc-400">
          <span id={`row-${code}-expression`} dir="ltr" data-expression data-amount />
        </span>
      )}
      <span id={`row-${code}-value`} data-amount data-value class={active ? valueLook : `${valueLook} text-zinc-700 dark:text-zinc-200`} />
    </span>
  );
}

// Where a row shows its amount, and the amount written there last.
export interface AmountPlaces {
  value: HTMLElement;
  expression: Element | null;
  shown?: RowAmount;
}

export function findAmountPlaces(root: ParentNode): Map<string, AmountPlaces> {
  const places = new Map<string, AmountPlaces>();
  for (const item of root.querySelectorAll<HTMLElement>("li[data-code]")) {
    const value = item.querySelector<HTMLElement>("[data-value]");
    if (value) places.set(item.dataset.code ?? "", { value, expression: item.querySelector("[data-expression]") });
  }
  return places;
}

function setText(element: Element, text: string): void {
  const node = element.firstChild;
  if (node instanceof Text) {
    if (node.data !== text) node.data = text;
  } else {
    element.replaceChildren(document.createTextNode(text));
  }
}

// An amount is never changed once handed out: the one written last needs no writing again.
export function writeAmounts(places: ReadonlyMap<string, AmountPlaces>, rows: readonly CurrencyRow[]): void {
  for (const { look, amount } of rows) {
    const place = places.get(look.code);
    if (!place || place.shown === amount) continue;
    const { value, expression } = place;
    setText(value, amount.value);
    // The tooltip keeps the digits in the order the row draws them, in right-to-left scripts too.
    const title = ltrOverride(amount.value);
    if (value.title !== title) value.title = title;
    const size = String(amount.valueSize);
    if (value.dataset.size !== size) value.dataset.size = size;
    if (expression) setText(expression, amount.expression);
    place.shown = amount;
  }
}
