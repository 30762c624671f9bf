// Marks on the document element whether the focus last arrived from the keyboard or from a pointer,
// so that the keyboard outline shows only for the former. WebKit's :focus-visible alone is not
// enough: it turns on at the first key press, so a clicked row would get the outline as soon as
// the user types an amount.
export function trackFocusOrigin(root: HTMLElement = document.documentElement): () => void {
  // Focus moved by script during a key press (arrows in a radio group) counts as the keyboard's.
  let origin: "keyboard" | "pointer" = "keyboard";
  const onPointer = () => {
    origin = "pointer";
  };
  const onKey = () => {
    origin = "keyboard";
  };
  const onFocus = () => {
    root.dataset.focusOrigin = origin;
  };
  const options = { capture: true, passive: true };
  window.addEventListener("pointerdown", onPointer, options);
  window.addEventListener("keydown", onKey, options);
  window.addEventListener("focusin", onFocus, options);
  return () => {
    window.removeEventListener("pointerdown", onPointer, options);
    window.removeEventListener("keydown", onKey, options);
    window.removeEventListener("focusin", onFocus, options);
  };
}
