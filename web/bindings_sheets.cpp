// The sheets' view models for the page, bound from their declaration (state/sheets_face.h): one
// SheetModels per store and a RateEditorForm per opening of the rate editor, both over the AppStore
// of a Store object. web/sheets.mjs puts them on createStore()'s face.
#include "state/sheets_face.h"
#include "web/face_binding.h"
#include "web/store_access.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>

namespace cambrel::web {
namespace {

using emscripten::val;

SheetModels* makeSheetModels(const val& storeHandle) { return new SheetModels(appStoreOf(storeHandle)); }

RateEditorForm* makeRateEditorForm(const val& storeHandle, const std::string& code) {
  return new RateEditorForm(appStoreOf(storeHandle), code);
}

}  // namespace

EMSCRIPTEN_BINDINGS(cambrel_sheets) {
  auto sheets = emscripten::class_<SheetModels>("SheetModels");
  sheets.constructor(&makeSheetModels, emscripten::allow_raw_pointers());
  visitSheetModels(FaceBinder<SheetModels>{sheets});
  auto form = emscripten::class_<RateEditorForm>("RateEditorForm");
  form.constructor(&makeRateEditorForm, emscripten::allow_raw_pointers());
  visitRateEditorForm(FaceBinder<RateEditorForm>{form});
}

}  // namespace cambrel::web
