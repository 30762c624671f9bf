// Start-up: the core with its constant tables, the store with its defaults, the saved state
// restored over them (or the host's copy where the storage lost it), and only then the main screen
// drawn into #root, taking over the host's snapshot of it where there is one. The marks split the
// start-up for the benchmark; they cost a few microseconds.
import { render } from "preact";
import { useEffect } from "preact/hooks";
import { isDesktopHost, writeClipboard } from "./bridge";
import { loadCore, type HistoryEntry } from "./core";
import { MainScreen } from "./components/MainScreen";
import { trackFocusOrigin } from "./focusOrigin";
import { keepRecordCopy, readRecordCopy } from "./recordCopy";
import { finishTakeOver } from "./screenSnapshot";
import { typefaceReady } from "./typeface";
import { watchUpdates } from "./updateSchedule";

performance.mark("cambrel:script");
// Drawn once the typeface is in, so that the first layout finds its text in the face itself.
const typeface = typefaceReady();
// The host's copy is asked for now, so that its answer crosses while the core starts.
const copyRead = readRecordCopy();
const core = await loadCore();
performance.mark("cambrel:core");
const store = core.createStore({
  writeClipboard: isDesktopHost() ? writeClipboard : undefined,
  ratesAddress: window.cambrelSettings?.ratesUrl,
});
performance.mark("cambrel:store");
const copy = await copyRead;
store.restoreState({ copy: copy?.text ?? null, preferCopy: copy?.preferred ?? false });
// Opened on an expression (the desktop's search): it is restored as a history entry is, so the store
// checks the expression and the code.
const opening = window.cambrelOpening;
if (opening) store.restoreHistory({ active: opening.currency, expr: opening.expression } as HistoryEntry);
performance.mark("cambrel:restored");
const root = document.getElementById("root");
keepRecordCopy(store, { tookOver: root?.hasAttribute("data-snapshot") });

await typeface;
trackFocusOrigin();
const snapshot = root?.hasAttribute("data-snapshot") ? root.firstElementChild : null;
// Its effects run after the screen's, whose key handler is then listening.
function TakeOver() {
  useEffect(finishTakeOver, []);
  return null;
}
if (root) {
  render(
    <>
      <MainScreen store={store} watchUpdates={watchUpdates} />
      <TakeOver />
    </>,
    root,
  );
}
// The first render reuses the snapshot's elements when they are what it draws.
if (snapshot) performance.mark(root?.firstElementChild === snapshot ? "cambrel:taken-over" : "cambrel:snapshot-replaced");
performance.mark("cambrel:rendered");
// The first frame needs style and layout anyway; doing them here lets the mark time them.
document.body.getBoundingClientRect();
performance.mark("cambrel:laid-out");
