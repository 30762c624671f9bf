// One currency of the list: flag, code and name, and the converted value (the active row also shows
// the calculation); in edit mode a remove button, the rate text and the reorder grip. Everything it
// shows comes from the core's row model: its look, and its amount written into RowAmountLines. In
// edit mode SortableCurrencyRow makes it draggable by its grip; outside it the row carries no drag
// machinery, which keeps a redraw small.
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronRight, CircleMinus, GripVertical } from "lucide-preact";
import { memo } from "preact/compat";
import type { RowLook } from "../../../web/store";
import { useLongPress } from "../hooks/useLongPress";
import { FlagBadge } from "./FlagBadge";
import { RowAmountLines } from "./RowAmount";
import { filled, useScreenTexts } from "../texts";

export interface RowActions {
  onSelect: (code: string) => void;
  onRemove: (code: string) => void;
  onCopy: (code: string) => void;
  onEditRate: (code: string) => void;
}

interface Props extends RowActions {
  look: RowLook;
  editing: boolean;
  sortable?: ReturnType<typeof useSortable>;
}

// A row redraws only for another look: its amounts are written apart (RowAmount.tsx).
function sameRow(a: Props, b: Props): boolean {
  return (
    a.look === b.look &&
    a.editing === b.editing &&
    a.sortable === b.sortable &&
    a.onSelect === b.onSelect &&
    a.onRemove === b.onRemove &&
    a.onCopy === b.onCopy &&
    a.onEditRate === b.onEditRate
  );
}

// The flag, code and name change only with the list; memoised apart, a row made active or given a
// fee redraws just its other side.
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
  const roleDescription = useScreenTexts().sortableRole;
  const sortable = useSortable({ id: props.look.code, attributes: { roleDescription } });
  return <CurrencyRow {...props} sortable={sortable} />;
}

export const CurrencyRow = memo(function CurrencyRow({ look, editing, sortable, onSelect, onRemove, onCopy, onEditRate }: Props) {
  const { code, active, badge } = look;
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
    ? { "aria-label": look.rateLabel }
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
          disabled={!look.canRemove}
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
        <RowHead code={code} flag={look.flag} note={badge && !editing ? badge : null} name={look.name} />
        {editing ? (
          <span class="ml-auto flex min-w-0 items-center gap-1 text-sm text-zinc-500 dark:text-zinc-400">
            <span class={`truncate ${badge ? "font-medium text-amber-600 dark:text-amber-400" : ""}`}>{look.rateText}</span>
            <ChevronRight size={16} class="shrink-0" />
          </span>
        ) : (
          <RowAmountLines code={code} active={active} />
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
