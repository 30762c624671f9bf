// A round icon button of the header.
import type { ComponentChildren } from "preact";
import { IconButton } from "./IconButton";

interface Props {
  label: string;
  onClick: () => void;
  active?: boolean;
  disabled?: boolean;
  children: ComponentChildren;
}

export function HeaderButton({ label, onClick, active = false, disabled = false, children }: Props) {
  const look = active
    ? "bg-emerald-500 text-white"
    : "text-zinc-600 dark:text-zinc-300 enabled:hover:bg-zinc-200 dark:enabled:hover:bg-zinc-800";
  return (
    <IconButton
      label={label}
      onClick={onClick}
      disabled={disabled}
      class={`grid size-9 place-items-center rounded-full transition-colors disabled:opacity-30 ${look}`}
    >
      {children}
    </IconButton>
  );
}
