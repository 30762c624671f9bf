// When the currency picker closes, the row of the last currency it added is scrolled into view (to
// the nearest edge, not at all when it shows already) and marked for a moment (data-just-added),
// so that the eye finds it at the end of a list that may run below the fold.
import { type RefObject } from "preact";
import { useEffect, useLayoutEffect, useRef } from "preact/hooks";

export const justAddedMs = 1600;

export function useRevealAdded(list: RefObject<HTMLElement>, pickerOpen: boolean, currencies: readonly string[]): void {
  const atOpen = useRef<readonly string[] | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  useLayoutEffect(() => {
    if (pickerOpen) {
      atOpen.current ??= currencies;
      return;
    }
    const before = atOpen.current;
    atOpen.current = null;
    if (!before) return;
    const added = currencies.filter((code) => !before.includes(code)).at(-1);
    const row = added && list.current?.querySelector<HTMLElement>(`li[data-code="${CSS.escape(added)}"]`);
    if (!row) return;
    row.scrollIntoView({ block: "nearest" });
    for (const other of list.current?.querySelectorAll("li[data-just-added]") ?? []) other.removeAttribute("data-just-added");
    row.setAttribute("data-just-added", "");
    clearTimeout(timer.current);
    timer.current = setTimeout(() => row.removeAttribute("data-just-added"), justAddedMs);
  }, [pickerOpen]);
}
