// The sheets' view models on createStore()'s face (web/bindings_sheets.cpp): picker sections,
// settings, the history sheet, and the rate editor's form, which lives from opening to closing.
// The methods are the declared ones (web/sheets-face.mjs); what they do beyond forwarding is here.
import { rateEditorFace, sheetModelsFace } from './sheets-face.mjs';

export function sheetModels(raw, handle, getState) {
  const sheets = new raw.SheetModels(handle);
  const face = sheetModelsFace((name, ...args) => sheets[name](...args));

  function openRateEditor(code) {
    let form = new raw.RateEditorForm(handle, String(code));
    // After close every call is a no-op, so a late event from a closing sheet cannot reach freed memory.
    const call = (name, ...args) => (form ? form[name](...args) : undefined);
    return Object.freeze({
      ...rateEditorFace(call),
      close() {
        form?.delete();
        form = null;
      },
    });
  }

  return {
    ...face,
    historySheet(nowMs) {
      const model = face.historySheet(nowMs);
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
