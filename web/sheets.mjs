// The sheets' view models on createStore()'s face (web/bindings_sheets.cpp): picker sections,
// settings, the history sheet, and the rate editor's form, which lives from opening to closing.

export function sheetModels(raw, handle, getState) {
  const sheets = new raw.SheetModels(handle);

  function openRateEditor(code) {
    let form = new raw.RateEditorForm(handle, String(code));
    // After close every call is a no-op, so a late event from a closing sheet cannot reach freed memory.
    const call = (name, ...args) => (form ? form[name](...args) : undefined);
    return Object.freeze({
      view: () => call('view') ?? null,
      setMode: (mode) => call('setMode', String(mode)),
      setFeeText: (text) => call('setFeeText', String(text)),
      setRateText: (text) => call('setRateText', String(text)),
      chooseQuickFee: (percent) => call('chooseQuickFee', Math.trunc(Number(percent)) || 0),
      flip: () => call('flip'),
      setComparison: (per) => call('setComparison', String(per)),
      adjustment: () => call('adjustment'),
      save: () => call('save') ?? false,
      close() {
        form?.delete();
        form = null;
      },
    });
  }

  return {
    pickerSections: (query = '') => sheets.picker(String(query)),
    settingsSheet: (nowMs = Date.now()) => sheets.settings(Number(nowMs)),
    historySheet(nowMs = Date.now()) {
      const model = sheets.history(Number(nowMs));
      // The model and this snapshot are of the same state: nothing runs in between.
      const history = getState().history;
      for (const section of model.sections) {
        for (const item of section.items) item.entry = history[item.index];
      }
      return model;
    },
    openRateEditor,
  };
}
