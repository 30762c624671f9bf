// longPress: a press held for 500 ms, or a context-menu request, runs the action once. While the
// press has fired, the element's click must do nothing; `fired()` tells the click handler so, until
// the next pointer down.
import { useEffect, useRef } from "preact/hooks";

export const longPressMs = 500;

export interface LongPress {
  fired(): boolean;
  handlers: {
    onPointerDown: () => void;
    onPointerUp: () => void;
    onPointerLeave: () => void;
    onPointerCancel: () => void;
    onContextMenu: (event: Event) => void;
  };
}

export function useLongPress(action: () => void): LongPress {
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const fired = useRef(false);
  const latest = useRef(action);
  latest.current = action;
  const stop = () => {
    clearTimeout(timer.current);
    timer.current = undefined;
  };
  useEffect(() => stop, []);
  // Made once: every row and the backspace key hold one, and they redraw on every key press.
  const handlers = useRef<LongPress["handlers"] | null>(null);
  handlers.current ??= {
    onPointerDown: () => {
      fired.current = false;
      stop();
      timer.current = setTimeout(() => {
        timer.current = undefined;
        // A right press that already copied through the context menu does not act again.
        if (fired.current) return;
        fired.current = true;
        latest.current();
      }, longPressMs);
    },
    onPointerUp: stop,
    onPointerLeave: stop,
    onPointerCancel: stop,
    onContextMenu: (event: Event) => {
      event.preventDefault();
      if (!fired.current) latest.current();
      fired.current = true;
    },
  };
  return { fired: () => fired.current, handlers: handlers.current };
}
