// A button that shows only an icon: its label is both its accessible name and its tooltip, never
// shown on the button itself.
import type { ComponentChildren } from "preact";

interface Props {
  label: string;
  onClick: () => void;
  disabled?: boolean;
  class: string;
  children: ComponentChildren;
}

export function IconButton({ label, onClick, disabled = false, class: look, children }: Props) {
  return (
    <button type="button" aria-label={label} title={label} disabled={disabled} onClick={onClick} class={look}>
      {children}
    </button>
  );
}
