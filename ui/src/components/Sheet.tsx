// The modal panel that lies over the main screen: it rises from the bottom on narrow windows and
// floats in the middle on wide ones. Escape, the backdrop and the close button close it (Escape goes
// back instead when the sheet has a back action).
import type { ComponentChildren } from "preact";
import { ChevronLeft, X } from "lucide-preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";
import { IconButton } from "./IconButton";
import { holdFocus } from "./sheetFocus";
import { useScreenTexts } from "../texts";

interface Props {
  title: ComponentChildren;
  label?: string;
  onClose: () => void;
  onBack?: () => void;
  actions?: ComponentChildren;
  top?: ComponentChildren;
  children?: ComponentChildren;
}

const backLook =
  "-ml-2 grid size-8 place-items-center rounded-full text-zinc-600 hover:bg-zinc-200/80 dark:text-zinc-300 dark:hover:bg-zinc-800";
const closeLook = "grid size-8 shrink-0 place-items-center rounded-full bg-zinc-200/80 text-zinc-600 dark:bg-zinc-800 dark:text-zinc-300";

export function Sheet({ title, label, onClose, onBack, actions, top, children }: Props) {
  const texts = useScreenTexts();
  // The handlers of the latest drawing: effects run after paint, so a listener made per drawing
  // would let a second quick Escape reach the back action of a page already left.
  const latest = useRef({ onClose, onBack });
  latest.current = { onClose, onBack };
  // Attached as the sheet is drawn, so that an Escape typed at once is not lost.
  useLayoutEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      const { onClose: close, onBack: back } = latest.current;
      (back ?? close)();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  const dialog = useRef<HTMLDivElement>(null);
  const heading = useRef<HTMLHeadingElement>(null);
  // After the sheet's own effects, so that a field it focuses keeps the focus.
  useEffect(() => (dialog.current ? holdFocus(dialog.current, () => heading.current) : undefined), []);

  return (
    <div
      ref={dialog}
      role="dialog"
      aria-modal="true"
      aria-label={label ?? (typeof title === "string" ? title : undefined)}
      class="fixed inset-0 z-50 flex items-end justify-center md:items-center"
    >
      <div class="absolute inset-0 animate-fade-in bg-black/40" onClick={onClose} />
      <div class="relative flex max-h-[88dvh] w-full max-w-[420px] animate-sheet-in flex-col rounded-t-3xl bg-zinc-50 shadow-2xl md:rounded-3xl dark:bg-zinc-900">
        <div class="flex items-center gap-2 px-5 pt-5 pb-3">
          {onBack && (
            <IconButton label={texts.back} onClick={onBack} class={backLook}>
              <ChevronLeft size={20} />
            </IconButton>
          )}
          <h2 ref={heading} tabIndex={-1} class="flex min-w-0 flex-1 items-center gap-2 text-lg font-semibold tracking-tight">{title}</h2>
          {actions}
          <IconButton label={texts.close} onClick={onClose} class={closeLook}>
            <X size={16} />
          </IconButton>
        </div>
        {top}
        <div class="min-h-0 flex-1 overflow-y-auto overscroll-contain px-3 pb-[calc(1rem+env(safe-area-inset-bottom))]">{children}</div>
      </div>
    </div>
  );
}
