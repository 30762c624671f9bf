// A one-row grid whose track folds between 1fr and 0fr over 300 ms; closed content is clipped and
// inert, so it can be neither focused, clicked nor read.
import type { ComponentChildren } from "preact";

export function Collapsible({ open, children }: { open: boolean; children: ComponentChildren }) {
  return (
    <div
      data-open={open}
      class="grid transition-[grid-template-rows] duration-300 ease-[cubic-bezier(0,0,0.2,1)]"
      style={{ gridTemplateRows: open ? "1fr" : "0fr" }}
    >
      <div class="min-h-0 overflow-hidden" inert={!open}>
        {children}
      </div>
    </div>
  );
}
