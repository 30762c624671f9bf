// Reports the wall-clock time (ms since the epoch) of the first frame painted after the entry document
// was parsed: two animation frames after DOMContentLoaded, the first has been drawn.
(() => {
  if (window.top !== window) return;
  const report = () =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() =>
        window.webkit.messageHandlers.cambrelProbe.postMessage(String(performance.timeOrigin + performance.now())),
      ),
    );
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", report, { once: true });
  else report();
})();
