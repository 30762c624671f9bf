// The start-up benchmark's probe, injected at document start into Cambrel's page and the bare page
// alike. Once the page has marked its first full render ("cambrel:rendered"), the frame after it is
// drawn and the typeface is in, it posts one JSON report: the time origin (ms since the epoch) and,
// in ms after it, when the document arrived, its first contentful paint (with the host's snapshot of
// the main screen, that snapshot drawn), the page's own marks, the first frame and the fonts; also
// how many rows it drew, whether the first render took a snapshot over, and the equals key's colour
// as drawn, which the benchmark watches for on the X display.
(() => {
  if (window.top !== window) return;
  let sent = false;
  const colourOf = (element) => {
    if (!element) return null;
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const context = canvas.getContext("2d");
    context.fillStyle = getComputedStyle(element).backgroundColor;
    context.fillRect(0, 0, 1, 1);
    return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
  };
  const report = async (rendered) => {
    if (sent) return;
    sent = true;
    const frame = await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now()))));
    await document.fonts.ready;
    const fonts = performance.now();
    const nav = performance.getEntriesByType("navigation")[0];
    const mark = (name) => performance.getEntriesByName(name, "mark")[0]?.startTime ?? null;
    window.webkit.messageHandlers.cambrelProbe.postMessage(
      JSON.stringify({
        origin: performance.timeOrigin,
        document: nav?.responseEnd ?? null,
        painted: performance.getEntriesByName("first-contentful-paint", "paint")[0]?.startTime ?? null,
        takenOver: mark("cambrel:taken-over"),
        script: mark("cambrel:script"),
        core: mark("cambrel:core"),
        store: mark("cambrel:store"),
        restored: mark("cambrel:restored"),
        rendered,
        laidOut: mark("cambrel:laid-out"),
        frame,
        fonts,
        snapshot: mark("cambrel:taken-over") !== null ? "taken over" : mark("cambrel:snapshot-replaced") !== null ? "replaced" : "none",
        rows: document.querySelectorAll("#root li[data-code]").length,
        colour: colourOf(document.querySelector('[data-key="="]') ?? document.querySelector("body > div:last-of-type")),
      }),
    );
  };
  const seen = () => performance.getEntriesByName("cambrel:rendered", "mark")[0];
  if (seen()) return void report(seen().startTime);
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntries().find((e) => e.name === "cambrel:rendered");
    if (!entry) return;
    observer.disconnect();
    report(entry.startTime);
  }).observe({ type: "mark" });
})();
