// Keyboard and screen-reader focus for a modal sheet: the screen behind it is made inert, the focus
// moves into the sheet as it opens (unless a control of the sheet took it already), Tab and
// Shift+Tab go round the sheet's own controls, and closing gives the focus back to the control that
// opened the sheet, as it arrived there (a clicked opener shows no keyboard ring afterwards).
const focusable =
  'button:not([disabled]), [href], input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function controlsOf(dialog: HTMLElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(focusable)].filter((e) => e.getClientRects().length > 0);
}

export function holdFocus(dialog: HTMLElement, start: () => HTMLElement | null): () => void {
  const root = document.documentElement;
  const opener = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : null;
  const openerOrigin = root.dataset.focusOrigin;
  const behind = [...(dialog.parentElement?.children ?? [])].filter(
    (e): e is HTMLElement => e !== dialog && e instanceof HTMLElement && !e.inert,
  );
  for (const e of behind) e.inert = true;

  if (!dialog.contains(document.activeElement)) start()?.focus({ preventScroll: true });

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
    const controls = controlsOf(dialog);
    if (controls.length === 0) return;
    const at = controls.indexOf(document.activeElement as HTMLElement);
    const first = controls[0], last = controls[controls.length - 1];
    if (event.shiftKey ? at <= 0 : at === -1 || at === controls.length - 1) {
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    }
  };
  // Whatever else takes the focus out (a click on the backdrop does not: it closes) is turned back.
  const onFocusIn = (event: FocusEvent) => {
    if (event.target instanceof Node && !dialog.contains(event.target)) (controlsOf(dialog)[0] ?? start())?.focus();
  };
  window.addEventListener("keydown", onKeyDown);
  document.addEventListener("focusin", onFocusIn);
  return () => {
    window.removeEventListener("keydown", onKeyDown);
    document.removeEventListener("focusin", onFocusIn);
    for (const e of behind) e.inert = false;
    if (opener?.isConnected) {
      opener.focus({ preventScroll: true });
      if (openerOrigin !== undefined) root.dataset.focusOrigin = openerOrigin;
    }
  };
}
