// The program's one screen: header, the currency list, the update banner, the status line with the
// toast, and the keypad. It owns edit mode, which sheet is open, the toast and the ready update, the
// global key handler and the screen's timers; every text and number it shows is the core's.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { CurrencyRow as CurrencyRowModel, Store } from "../../../web/store";
import { haptic } from "../haptics";
import { useGlobalKeys } from "../hooks/useGlobalKeys";
import { useNow } from "../hooks/useNow";
import { useScreenTimers } from "../hooks/useScreenTimers";
import { useMainScreenModel } from "../hooks/useMainScreenModel";
import { useRevealAdded } from "../hooks/useRevealAdded";
import { useToast } from "../hooks/useToast";
import { usePastDayChip } from "../hooks/usePastDayChip";
import { AddCurrencyButton } from "./AddCurrencyButton";
import { CurrencyList } from "./CurrencyList";
import { Header } from "./Header";
import { Keypad } from "./Keypad";
import { PastDayChip } from "./PastDayChip";
import { type AmountPlaces, findAmountPlaces, writeAmounts } from "./RowAmount";
import { type SheetName, SheetView } from "../sheets/SheetView";
import { StatusLine } from "./StatusLine";
import { Toast } from "./Toast";
import { type ReadyUpdate, UpdateBanner } from "./UpdateBanner";
import { ScreenTexts } from "../texts";

export type OpenSheet = SheetName | null;

interface Props {
  store: Store;
  /** Where a ready update comes from (the desktop host's updater); returns its own stop. */
  watchUpdates?: (onReady: (update: ReadyUpdate) => void) => () => void;
}

export function MainScreen({ store, watchUpdates }: Props) {
  const now = useNow();
  const list = useRef<HTMLElement>(null);
  // Found again after every redraw, which may have made new elements for them.
  const amountPlaces = useRef(new Map<string, AmountPlaces>());
  const showAmounts = useCallback((rows: readonly CurrencyRowModel[]) => writeAmounts(amountPlaces.current, rows), []);
  const { state, model } = useMainScreenModel(store, now, showAmounts);
  const keys = useMemo(() => store.keypadKeys(), [store]);
  const texts = useMemo(() => store.mainScreenTexts(), [store]);
  const [editMode, setEditMode] = useState(false);
  const [openSheet, setOpenSheet] = useState<OpenSheet>(null);
  const [toast, showToast] = useToast();
  const [readyUpdate, setReadyUpdate] = useState<ReadyUpdate | null>(null);
  const pastDay = usePastDayChip(store);
  const sheetOpen = useRef(false);
  sheetOpen.current = openSheet !== null;
  const keyboardDrag = useRef(false);

  useScreenTimers(store);
  useRevealAdded(list, openSheet === "add", state.currencies);
  useEffect(() => watchUpdates?.(setReadyUpdate), [watchUpdates]);

  const copy = useCallback(
    (code: string) => {
      store.copyValueOutcome(code).then(({ toast: text, haptic: buzz }) => {
        if (buzz) haptic("success");
        showToast(text);
      });
    },
    [store],
  );
  // A row made active by the arrows is scrolled into view once drawn (with its expression line),
  // to the nearest edge and not at all when it is in view already. That is done at the start of the
  // frame that draws the row: called during the key's redraw, scrollIntoView made the style and
  // layout of that redraw twice, about 2 ms more per arrow.
  const reveal = useRef<string | null>(null);
  const revealFrame = useRef(0);
  useEffect(() => () => cancelAnimationFrame(revealFrame.current), []);
  useGlobalKeys({
    store,
    standAside: () => sheetOpen.current || keyboardDrag.current,
    onCopy: copy,
    onMoved: (code) => (reveal.current = code),
    onPasted: showToast,
  });
  // After every redraw, before the frame: the rows come out of it without their amounts.
  useLayoutEffect(() => {
    amountPlaces.current = list.current ? findAmountPlaces(list.current) : new Map();
    showAmounts(model.rows);
  });
  useLayoutEffect(() => {
    if (reveal.current !== state.active) return;
    reveal.current = null;
    const row = list.current?.querySelector(`li[data-code="${CSS.escape(state.active)}"]`);
    cancelAnimationFrame(revealFrame.current);
    revealFrame.current = requestAnimationFrame(() => row?.scrollIntoView({ block: "nearest" }));
  }, [state.active]);

  // Stable callbacks, so that the memoised header, keypad and rows redraw only when their data change.
  const press = useCallback(
    (key: string) => {
      if (store.handleKey(key)) haptic("tap");
    },
    [store],
  );
  const select = useCallback((code: string) => store.selectRow(code), [store]);
  const remove = useCallback((code: string) => store.removeCurrency(code), [store]);
  const editRate = useCallback((code: string) => setOpenSheet({ rate: code }), []);
  const setKeypadOpen = useCallback((open: boolean) => store.setKeypadOpen(open), [store]);
  const openHistory = useCallback(() => setOpenSheet("history"), []);
  const openPicker = useCallback(() => setOpenSheet("add"), []);
  const openSettings = useCallback(() => setOpenSheet("settings"), []);
  const toggleEdit = useCallback(() => setEditMode((on) => !on), []);
  const reorder = useCallback((codes: string[]) => store.setCurrencies(codes), [store]);
  const keyboardDragging = useCallback((active: boolean) => (keyboardDrag.current = active), []);
  const refresh = useCallback(() => store.refreshRates(true), [store]);
  const openDayPicker = useCallback(() => setOpenSheet("day"), []);
  const showToday = useCallback(() => store.showToday(), [store]);
  const install = () => {
    readyUpdate?.install().catch(() => showToast(texts.installFailed));
  };
  const close = () => setOpenSheet(null);

  return (
    <ScreenTexts.Provider value={texts}>
      <div
        data-editing={editMode ? "" : undefined}
        data-sheet-open={openSheet !== null ? "" : undefined}
        data-past-day={pastDay ? pastDay.day : undefined}
        class="flex h-dvh w-full flex-col overflow-hidden bg-zinc-100 md:h-[min(880px,calc(100dvh-3rem))] md:max-w-[420px] md:rounded-[2rem] md:shadow-2xl md:ring-1 md:ring-black/5 dark:bg-zinc-950 md:dark:ring-white/10">
        <Header editMode={editMode} onHistory={openHistory} onToggleEdit={toggleEdit} onAdd={openPicker} onSettings={openSettings} />
        <main ref={list} class="min-h-0 flex-1 scroll-pt-1 scroll-pb-2 overflow-y-auto overscroll-contain px-4 pt-1 pb-2">
          {editMode && (
            <p class="px-1 pb-2 text-center text-xs text-zinc-500 dark:text-zinc-400">
              {texts.editHint}
            </p>
          )}
          <CurrencyList
            rows={model.rows}
            editing={editMode}
            onReorder={reorder}
            onKeyboardDrag={keyboardDragging}
            onSelect={select}
            onRemove={remove}
            onCopy={copy}
            onEditRate={editRate}
          />
          <AddCurrencyButton onClick={openPicker} />
        </main>
        {readyUpdate && <UpdateBanner update={readyUpdate} onInstall={install} />}
        <div class="relative shrink-0">
          <Toast toast={toast} />
          {pastDay && <PastDayChip chip={pastDay} onPick={openDayPicker} onToday={showToday} />}
          <StatusLine status={model.status} onRefresh={refresh} onPickDay={openDayPicker} />
        </div>
        <Keypad keys={keys} hideText={texts.hideKeypad} showText={texts.showKeypad} onPress={press} open={state.keypadOpen} onOpenChange={setKeypadOpen} />
        {openSheet !== null && <SheetView store={store} sheet={openSheet} onClose={close} />}
      </div>
    </ScreenTexts.Provider>
  );
}

