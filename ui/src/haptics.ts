// Vibration feedback where the web view offers it; on most desktops nothing happens.
export type HapticKind = "tap" | "success";

const patterns: Record<HapticKind, number[]> = { tap: [8], success: [12, 60, 12] };

export function haptic(kind: HapticKind): void {
  if (typeof navigator.vibrate !== "function") return;
  try {
    navigator.vibrate(patterns[kind]);
  } catch {
    // Refused vibration is silently nothing.
  }
}
