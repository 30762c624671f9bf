// The on-screen keypad: the hide handle and the key grid, or the show bar, folding into one
// another. It reports keys and never edits the expression itself.
import { ChevronDown, ChevronUp, Delete, Keyboard } from "lucide-preact";
import { memo } from "preact/compat";
import type { KeyKind, KeypadKey } from "../../../web/store";
import { useLongPress } from "../hooks/useLongPress";
import { useSwipeGesture } from "../hooks/useSwipeGesture";
import { Collapsible } from "./Collapsible";

interface Props {
  keys: readonly KeypadKey[];
  /** The handle's and the bar's texts (mainScreenTexts()). */
  hideText: string;
  showText: string;
  onPress: (key: string) => void;
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

const kindLook: Record<KeyKind, string> = {
  num: "bg-white text-2xl font-medium text-zinc-900 active:bg-zinc-100 dark:bg-zinc-800 dark:text-zinc-50 dark:active:bg-zinc-700",
  fn: "bg-zinc-200/80 text-lg font-semibold text-zinc-700 active:bg-zinc-300 dark:bg-zinc-700/60 dark:text-zinc-200 dark:active:bg-zinc-600",
  op: "bg-emerald-500/12 text-[1.7rem] font-medium text-emerald-700 active:bg-emerald-500/25 dark:text-emerald-400",
  eq: "bg-emerald-500 text-[1.7rem] font-medium text-white shadow-md shadow-emerald-500/30 active:bg-emerald-600",
};

// 8.2 % of the window's height; below about 675 px of height the keys give way so that three rows
// stay in view above them. 24.875rem (398 px) is what the column holds besides the five keys: the
// header, the status line, the handle, the grid's gaps and paddings, the list's paddings, and an
// active row and two others with their gaps. At 620 px the keys are 44.4 px high instead of 50.8.
// The card of a wide window is min(880 px, window − 3 rem) high.
const keyShape =
  "grid h-[clamp(2.75rem,min(8.2dvh,calc((100dvh-24.875rem)/5)),4.25rem)] md:h-[clamp(2.75rem,min(8.2dvh,calc((min(880px,100dvh-3rem)-24.875rem)/5)),4.25rem)] place-items-center rounded-2xl transition select-none active:scale-96";

function Key({ spec, onPress }: { spec: KeypadKey; onPress: (key: string) => void }) {
  return (
    <button type="button" aria-label={spec.name} data-key={spec.key} onClick={() => onPress(spec.key)} class={`${keyShape} ${kindLook[spec.kind]}`}>
      {spec.label}
    </button>
  );
}

// Holding backspace for 500 ms (or a right click) sends its hold key, which clears; the click ending
// that press does nothing.
function BackspaceKey({ spec, onPress }: { spec: KeypadKey; onPress: (key: string) => void }) {
  const longPress = useLongPress(() => onPress(spec.hold ?? spec.key));
  return (
    <button
      type="button"
      aria-label={spec.name}
      title={spec.name}
      data-key={spec.key}
      {...longPress.handlers}
      onClick={() => {
        if (!longPress.fired()) onPress(spec.key);
      }}
      class={`${keyShape} ${kindLook[spec.kind]}`}
    >
      <Delete size={24} />
    </button>
  );
}

// Memoised: its inputs stay the same objects while the user types, so a key press redraws the rows only.
export const Keypad = memo(function Keypad({ keys, hideText, showText, onPress, open, onOpenChange }: Props) {
  const hide = useSwipeGesture("down", () => onOpenChange(false));
  const show = useSwipeGesture("up", () => onOpenChange(true));
  return (
    <div class="shrink-0 pb-[calc(0.5rem+env(safe-area-inset-bottom))]">
      <Collapsible open={open}>
        <button
          type="button"
          aria-label={hideText}
          title={hideText}
          {...hide}
          data-ring-inside
          class="group flex h-7 w-full touch-none items-center justify-center"
        >
          <span data-ring class="rounded-full px-4 text-zinc-400 transition-colors group-hover:bg-zinc-200 group-hover:text-zinc-600 dark:text-zinc-500 dark:group-hover:bg-zinc-800 dark:group-hover:text-zinc-300">
            <ChevronDown size={20} />
          </span>
        </button>
        <div class="grid grid-cols-4 gap-2 px-4 pb-2">
          {keys.map((spec) =>
            spec.icon === "backspace" ? (
              <BackspaceKey key={spec.key} spec={spec} onPress={onPress} />
            ) : (
              <Key key={spec.key} spec={spec} onPress={onPress} />
            ),
          )}
        </div>
      </Collapsible>
      <Collapsible open={!open}>
        <div class="px-4 py-2">
          <button
            type="button"
            {...show}
            class="group flex h-12 w-full touch-none items-center justify-center gap-2 rounded-2xl bg-white text-zinc-600 shadow-sm dark:bg-zinc-800 dark:text-zinc-300"
          >
            <Keyboard size={18} />
            <span class="text-sm font-medium transition-colors group-hover:text-zinc-900 dark:group-hover:text-zinc-50">{showText}</span>
            <ChevronUp size={16} class="text-zinc-400" />
          </button>
        </div>
      </Collapsible>
    </div>
  );
});
