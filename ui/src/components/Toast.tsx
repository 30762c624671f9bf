// A short message floating just above the status line; not interactive. Its live region exists, empty,
// for the screen's whole life, so that screen readers announce each message as it comes. A long
// message (a copied 30-digit amount) wraps inside the column rather than running past the window's
// edges; one line keeps the pill shape. The amount in it keeps its digits in order in right-to-left
// scripts (see styles.css).
import type { ToastMessage } from "../hooks/useToast";

export function Toast({ toast }: { toast: ToastMessage | null }) {
  return (
    <div role="status" aria-live="polite" aria-atomic="true" data-live-region class="pointer-events-none absolute inset-x-0 bottom-full">
      {toast && (
        <div
          key={toast.serial}
          data-toast
          data-amount
          class="absolute bottom-0 left-1/2 mb-2 w-max max-w-[calc(100%-2rem)] -translate-x-1/2 animate-fade-in rounded-[1.125rem] bg-zinc-900 px-4 py-2 text-center text-sm font-medium text-balance wrap-anywhere text-white shadow-lg dark:bg-white dark:text-zinc-900"
        >
          {toast.text}
        </div>
      )}
    </div>
  );
}
