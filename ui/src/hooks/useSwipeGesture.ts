// swipeGesture: a button that acts on a tap (under 12 px of travel) or on a swipe the given way,
// and on a keyboard click (click count 0); mouse and touch clicks are left to the pointer handling,
// which has already acted. A swipe of 12 px or more the other way does nothing.
import { useRef } from "preact/hooks";

const tapTravelPx = 12;

export function useSwipeGesture(direction: "up" | "down", action: () => void) {
  const startY = useRef<number | null>(null);
  const latest = useRef(action);
  latest.current = action;
  return useRef({
    onPointerDown: (event: PointerEvent) => {
      startY.current = event.clientY;
      (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    },
    onPointerUp: (event: PointerEvent) => {
      if (startY.current === null) return;
      const dy = event.clientY - startY.current;
      startY.current = null;
      if (Math.abs(dy) < tapTravelPx || (direction === "down" ? dy > 0 : dy < 0)) latest.current();
    },
    onPointerCancel: () => {
      startY.current = null;
    },
    onClick: (event: MouseEvent) => {
      if (event.detail === 0) latest.current();
    },
  }).current;
}
