// The small capitals heading over a group of rows inside a sheet; its text is in mixed case and
// shown in capitals by styling.
import type { ComponentChildren } from "preact";

export function SectionHeading({ children }: { children: ComponentChildren }) {
  return <h3 class="px-2 pt-3 pb-1 text-xs font-semibold tracking-wide text-zinc-500 uppercase">{children}</h3>;
}
