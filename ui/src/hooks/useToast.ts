// The main screen's toast: a message shows for 1600 ms; a newer one replaces it and starts its own
// 1600 ms; none clears it.
import { useEffect, useState } from "preact/hooks";

export const toastMs = 1600;

export interface ToastMessage {
  text: string;
  serial: number;
}

export function useToast(): [ToastMessage | null, (text: string | null) => void] {
  const [toast, setToast] = useState<ToastMessage | null>(null);
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), toastMs);
    return () => clearTimeout(timer);
  }, [toast]);
  const show = (text: string | null) => setToast((old) => (text === null ? null : { text, serial: (old?.serial ?? 0) + 1 }));
  return [toast, show];
}
