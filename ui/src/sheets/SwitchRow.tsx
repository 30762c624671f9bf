// A settings row that is one switch: a click asks for the opposite state; the row shows what the
// store holds.
import { useId } from "preact/hooks";
import { settingsRowClass } from "./rowLook";

interface Props {
  label: string;
  hint?: string;
  on: boolean;
  onChange: (on: boolean) => void;
}

export function SwitchRow({ label, hint, on, onChange }: Props) {
  const id = useId();
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-labelledby={`${id}-label`}
      aria-describedby={hint ? `${id}-hint` : undefined}
      onClick={() => onChange(!on)}
      class={settingsRowClass}
    >
      <span class="min-w-0 flex-1">
        <span id={`${id}-label`} class="block">
          {label}
        </span>
        {hint && (
          <span id={`${id}-hint`} class="block text-xs text-zinc-500 dark:text-zinc-400">
            {hint}
          </span>
        )}
      </span>
      <span
        class={`flex h-6 w-10 shrink-0 rounded-full p-0.5 transition-colors ${on ? "bg-emerald-500" : "bg-zinc-300 dark:bg-zinc-700"}`}
      >
        <span class={`size-5 rounded-full bg-white shadow-sm transition-transform ${on ? "translate-x-4" : ""}`} />
      </span>
    </button>
  );
}
