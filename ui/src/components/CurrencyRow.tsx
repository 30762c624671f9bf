// One currency of the list: flag, code and name, and the converted value (the active row also shows
// the calculation); in edit mode a remove button, the rate text and the reorder grip. Everything it
// shows comes from the core's row model. In edit mode SortableCurrencyRow makes it draggable by its
// grip; outside it the row carries no drag machinery, which keeps a key press's redraw small.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronRight, CircleMinus, GripVertical } from "lucide-preact";
import { memo } from "preact/compat";
import type { CurrencyRow as RowModel } from "../../../web/store";
import { useLongPress } from "../hooks/useLongPress";
import { FlagBadge } from "./FlagBadge";
import { filled, useScreenTexts } from "../texts";

export interface RowActions {
  onSelect: (code: string) => void;
  onRemove: (code: string) => void;
  onCopy: (code: string) => void;
  onEditRate: (code: string) => void;
}

interface Props extends RowActions {
  row: RowModel;
  editing: boolean;
  sortable?: ReturnType<typeof useSortable>;
}

// What a row draws besides its amounts; the amounts are not drawn but written (showAmounts).
export function sameRowLook(x: RowModel, y: RowModel): boolean {
  return (
    x.code === y.code &&
    x.active === y.active &&
    x.badge === y.badge &&
    x.name === y.name &&
    x.flag === y.flag &&
    x.canRemove === y.canRemove &&
    x.rateText === y.rateText &&
    x.rateLabel === y.rateLabel
  );
}

function sameRow(a: Props, b: Props): boolean {
  return (
    a.editing === b.editing &&
    a.sortable === b.sortable &&
    a.onSelect === b.onSelect &&
    a.onRemove === b.onRemove &&
    a.onCopy === b.onCopy &&
    a.onEditRate === b.onEditRate &&
    sameRowLook(a.row, b.row)
  );
}

function setText(element: Element, text: string): void {
  const node = element.firstChild;
  if (node instanceof Text) {
    if (node.data !== text) node.data = text;
  } else {
    element.replaceChildren(document.createTextNode(text));
  }
}

// Left-to-right override, then its end: a tooltip has no style to say it.
export const ltrOverride = (text: string) => "\u202d" + text + "\u202c";

// Where a row shows its amount and, when active, its calculation.
export interface AmountPlaces {
  value: HTMLElement;
  expression: Element | null;
}

export function findAmountPlaces(root: ParentNode): Map<string, AmountPlaces> {
  const places = new Map<string, AmountPlaces>();
  for (const item of root.querySelectorAll<HTMLElement>("li[data-code]")) {
    const value = item.querySelector<HTMLElement>("[data-value]");
    if (value) places.set(item.dataset.code ?? "", { value, expression: item.querySelector("[data-expression]") });
  }
  return places;
}

// Typing changes every row's amount and the active row's calculation, and nothing else in the rows:
// writing those texts costs a fraction of redrawing ten rows. So the rows draw their amount elements
// empty, and the screen calls this after every redraw and on every change of the amounts alone.
export function showAmounts(places: ReadonlyMap<string, AmountPlaces>, rows: readonly RowModel[]): void {
  for (const row of rows) {
    const place = places.get(row.code);
    if (!place) continue;
    const { value, expression } = place;
    setText(value, row.value);
    // The tooltip keeps the digits in the order the row draws them, in right-to-left scripts too.
    const title = ltrOverride(row.value);
    if (value.title !== title) value.title = title;
    if (value.style.fontSize !== row.valueSize.fontSize) value.style.fontSize = row.valueSize.fontSize;
    if (value.style.lineHeight !== row.valueSize.lineHeight) value.style.lineHeight = row.valueSize.lineHeight;
    if (expression) setText(expression, row.expression);
  }
}

// The flag, code and name change only with the list, not with the amounts; memoised apart, a key
// press redraws just the value side of each row.
const RowHead = memo(function RowHead({ code, flag, note, name }: { code: string; flag: string | null; note: string | null; name: string }) {
  return (
    <>
      <FlagBadge code={code} flag={flag} />
      <span class="flex w-22 shrink-0 flex-col">
        <span id={`row-${code}-code`} class="font-semibold tracking-tight">{code}</span>
        {note !== null ? (
          <span id={`row-${code}-name`} class="truncate text-xs font-medium text-amber-600 dark:text-amber-400">{note}</span>
        ) : (
          <span id={`row-${code}-name`} class="truncate text-xs text-zinc-500 dark:text-zinc-400">{name}</span>
        )}
      </span>
    </>
  );
});

export function SortableCurrencyRow(props: Omit<Props, "sortable">) {
  const sortable = useSortable({ id: props.row.code });
  return <CurrencyRow {...props} sortable={sortable} />;
}

export const CurrencyRow = memo(function CurrencyRow({ row, editing, sortable, onSelect, onRemove, onCopy, onEditRate }: Props) {
  const { code, active, badge } = row;
  const longPress = useLongPress(() => onCopy(code));
  const texts = useScreenTexts();

  const box = active
    ? "border-emerald-500/80 bg-white shadow-sm dark:bg-zinc-800"
    : "border-transparent bg-white/70 hover:bg-white dark:bg-zinc-800/50 dark:hover:bg-zinc-800/80";
  const raised = sortable?.isDragging ? "relative z-10 shadow-lg" : "";
  const style = sortable ? { transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition } : undefined;

  const onMainClick = () => {
    if (editing) onEditRate(code);
    else if (!longPress.fired()) onSelect(code);
  };
  const mainButton = editing
    ? { "aria-label": row.rateLabel }
    : {
        "aria-pressed": active,
        // Its parts one by one, so that a screen reader says "USD US Dollar 108.50", not "US Dollar108.50".
        "aria-labelledby": `row-${code}-code row-${code}-name${active ? ` row-${code}-expression` : ""} row-${code}-value`,
        ...longPress.handlers,
      };

  return (
    <li
      ref={sortable?.setNodeRef}
      style={style}
      data-code={code}
      data-active={active ? "" : undefined}
      class={`flex items-center gap-1 rounded-2xl border-2 pr-1.5 pl-3.5 transition-colors ${box} ${raised}`}
    >
      {editing && (
        <button
          type="button"
          aria-label={filled(texts.removeRow, { code })}
          title={filled(texts.removeRow, { code })}
          disabled={!row.canRemove}
          onClick={() => onRemove(code)}
          class="-ml-1 shrink-0 p-1 text-rose-500 disabled:opacity-30"
        >
          <CircleMinus size={20} />
        </button>
      )}
      <button
        type="button"
        {...mainButton}
        onClick={onMainClick}
        class="flex min-w-0 flex-1 items-center gap-3 py-2.5 text-left select-none"
      >
        <RowHead code={code} flag={row.flag} note={badge && !editing ? badge : null} name={row.name} />
        {editing ? (
          <span class="ml-auto flex min-w-0 items-center gap-1 text-sm text-zinc-500 dark:text-zinc-400">
            <span class={`truncate ${badge ? "font-medium text-amber-600 dark:text-amber-400" : ""}`}>{row.rateText}</span>
            <ChevronRight size={16} class="shrink-0" />
          </span>
        ) : (
          <span class="flex min-w-0 flex-1 flex-col items-end pr-2 text-right">
            {active && (
              // A long sum gives way at its start, so that the end being typed stays in view: the
              // line runs right to left for the ellipsis only, the sum inside it left to right.
              <span dir="rtl" class="block h-5 max-w-full truncate text-sm text-zinc-500 tabular-nums dark:text-zinc-400">
                <span id={`row-${code}-expression`} dir="ltr" data-expression data-amount />
              </span>
            )}
            {/* Its text, title and size are written by showAmounts. */}
            <span
              id={`row-${code}-value`}
              data-amount
              data-value
              class={`block max-w-full truncate font-semibold tracking-tight tabular-nums ${active ? "" : "text-zinc-700 dark:text-zinc-200"}`}
            />
          </span>
        )}
      </button>
      {editing && sortable && (
        <button
          type="button"
          ref={sortable.setActivatorNodeRef}
          {...sortable.attributes}
          role="button"
          {...sortable.listeners}
          aria-label={filled(texts.reorderRow, { code })}
          title={filled(texts.reorderRow, { code })}
          class="shrink-0 cursor-grab touch-none p-2 text-zinc-400 active:cursor-grabbing"
        >
          <GripVertical size={20} />
        </button>
      )}
    </li>
  );
}, sameRow);
