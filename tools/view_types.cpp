// Writes web/view-models.d.ts, the page's types of the view models and the rates document, and
// web/view-copies.js, the copiers of the values the core changes a few members of on every key press,
// from their fields visitors; and the store's declared actions (state/app_store_actions.h) as their
// wrappers, web/store-actions.mjs, and their types, web/store-actions.d.ts; and the sheets' declared face
// (state/sheets_face.h) and the past days' (state/past_days_face.h) as web/sheets-face.* and
// web/past-face.*. The files are kept in the tree so
// that the type checker, an editor and the WebAssembly build need no native build; the native tests
// run --check, which fails while the files and the declarations disagree.
//
//   cambrel-view-types DIR           (make types: DIR is web/)
//   cambrel-view-types --check DIR
#include "engine/expression.h"
#include "rates/adjustments.h"
#include "rates/rates_document.h"
#include "rates/rates_map.h"
#include "state/app_store.h"
#include "state/history_sheet.h"
#include "state/input_keys.h"
#include "state/main_screen.h"
#include "state/page_texts.h"
#include "state/picker.h"
#include "state/rate_editor.h"
#include "state/settings_model.h"
#include "tools/typescript_types.h"
#include "state/app_store_actions.h"
#include "state/past_days_face.h"
#include "state/sheets_face.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace {

using cambrel::tools::Look;
using cambrel::tools::TypeScriptTypes;

// The order of these calls is the order of the declarations in view-models.d.ts. A type may refer
// to one declared further down, but each struct or map held by a member must be declared somewhere
// in this function, and no C++ type twice: the second declaration throws at once.
TypeScriptTypes viewModels() {
  TypeScriptTypes types;
  // The rates table, as the store's snapshots, builtInRates and fetchRates hand it over.
  types.declareMap("RatesMap", cambrel::RatesMap({{"USD", 1.0}}), Look::Frozen);
  types.declare<cambrel::RatesDocument>("RatesDocument", Look::Frozen);
  // An entry of the store's history, as its snapshots hand it over.
  types.declareMap("HistoryValues", cambrel::HistoryValues{{"USD", "1"}}, Look::Frozen);
  // Frozen makes the members and the arrays directly in them readonly. A struct or map held by
  // name keeps the look of its own declaration, so each one is marked separately.
  types.declare<cambrel::HistoryEntry>("HistoryEntry", Look::Frozen);
  // The store's state snapshots (web/state_snapshots.h); an adjustment's shape depends on its kind.
  types.declareShapes<cambrel::Adjustment>("Adjustment", "kind",
                                           {cambrel::Adjustment::fee(3), cambrel::Adjustment::rate("EUR", 1.15),
                                            cambrel::Adjustment::rate("EUR", 1.15, true)},
                                           Look::Frozen);
  // Only the type of the sample's entry counts, not its value: this gives a record of Adjustment,
  // whichever adjustment stands here.
  types.declareMap("AdjustmentMap", cambrel::AdjustmentMap{{"EUR", cambrel::Adjustment::fee(3)}}, Look::Frozen);
  types.declare<cambrel::RefreshStatus>("RefreshStatus");
  types.declare<cambrel::AppState>("AppState", Look::Frozen);
  // The tokenizer's kinds of token (web/bindings_engine.cpp).
  types.declare<cambrel::TokenType>("TokenType");
  // The main screen (web/bindings_state.cpp).
  types.declare<cambrel::RowLook>("RowLook");
  types.declare<cambrel::RowAmount>("RowAmount");
  // The page's name may differ from the C++ one. Every other declaration or face that holds this
  // struct picks up the name given here.
  types.declare<cambrel::CurrencyRowModel>("CurrencyRow");
  types.declare<cambrel::StatusLineModel>("StatusLine");
  types.declare<cambrel::MainScreenModel>("MainScreenModel");
  types.declare<cambrel::MainScreenTexts>("MainScreenTexts");
  types.declare<cambrel::KeyKind>("KeyKind");
  types.declare<cambrel::KeypadKey>("KeypadKey");
  types.declare<cambrel::CopyOutcome>("CopyOutcome");
  // The sheets (web/bindings_sheets.cpp, web/sheets.mjs).
  types.declare<cambrel::PickerRow>("PickerRow");
  types.declare<cambrel::PickerSection>("PickerSection");
  types.declare<cambrel::MakerSite>("MakerSite");
  types.declare<cambrel::SettingsModel>("SettingsModel");
  // The two extra lines are copied as they stand, without a look-up, so renaming HistoryEntry
  // above means changing the text here too.
  types.declare<cambrel::HistoryItemModel>(
      "HistoryItem", Look::Plain,
      {"/** The very object of getState().history, for restoreHistory; web/sheets.mjs adds it. */", "entry: HistoryEntry;"});
  types.declare<cambrel::HistorySectionModel>("HistorySection");
  types.declare<cambrel::HistorySheetModel>("HistorySheetModel");
  types.declare<cambrel::RateMode>("RateMode");
  types.declare<cambrel::RateModeChoice>("RateModeChoice");
  types.declare<cambrel::QuickFeeChoice>("QuickFeeChoice");
  types.declare<cambrel::FeeExample>("FeeExample");
  types.declare<cambrel::RateEditorView>("RateEditorView");
  // Past days and the chart (web/bindings_past.cpp, web/past.mjs).
  types.declare<cambrel::PastDayChipModel>("PastDayChip");
  types.declare<cambrel::QuickDay>("QuickDay");
  types.declare<cambrel::DayPickerModel>("DayPicker");
  types.declare<cambrel::HistoryDayModel>("HistoryDay");
  types.declare<cambrel::ChartRange>("ChartRange");
  types.declare<cambrel::ChartTick>("ChartTick");
  types.declare<cambrel::ChartLine>("ChartLine");
  types.declare<cambrel::ChartRangeChoice>("ChartRangeChoice");
  types.declare<cambrel::ChartModel>("ChartModel");
  types.declare<cambrel::ChartPointText>("ChartPoint");
  return types;
}

// Making the text runs the recorded declarations, so a struct that was left undeclared throws from
// here.
std::string viewModelTypes(const TypeScriptTypes& types) {
  return "// Generated by tools/view_types.cpp from the fields visitors and enum names of the values the core\n"
         "// hands the page (state/*.h, rates/*.h, engine/*.h), where each member is described; `make types`\n"
         "// writes it again.\n"
         "\n" +
         types.text();
}

// A copy of a T as an object literal of its members in the visitor's order: the engine builds one of
// these several times quicker than Object.assign({}, value) or a spread of it.
template <class T>
std::string copier(const std::string& name) {
  // The copy is shallow: a member that is an object or an array is shared between the old value
  // and the new one, so changing a copy means replacing such a member, not altering it in place.
  std::string out = "function cambrelCopy" + name + "(x) {\n  return {\n";
  // The default value is visited only for its member names. A member that the visitor leaves out
  // for a default T would be missing from every copy.
  fields(T{}, [&](const char* member, const auto&) { out += "    " + std::string(member) + ": x." + member + ",\n"; });
  return out + "  };\n}\n";
}

std::string viewModelCopies() {
  return "// Generated by tools/view_types.cpp from the fields visitors (state/*.h); `make types` writes it\n"
         "// again. Linked into the WebAssembly modules with --post-js: the state's snapshots copy the last\n"
         "// snapshot before changing it.\n"
         "\n" +
         copier<cambrel::AppState>("AppState");
}

// Gives the parameter list of one action as TypeScript: a Text action whose parameter is called
// code gives code: string, and an action of kind None gives an empty list.
std::string parameterOf(const cambrel::StoreAction& a) {
  using cambrel::ActionParameter;
  switch (a.kind) {
    case ActionParameter::None: return "";
    case ActionParameter::Text: return std::string(a.parameter) + ": string";
    case ActionParameter::Flag: return std::string(a.parameter) + ": boolean";
  }
  // Reached only for a kind that the switch does not list.
  return "";
}

std::string storeActionTypes() {
  std::string out =
      "// Generated by tools/view_types.cpp from the store's declared actions (state/app_store_actions.h);\n"
      "// `make types` writes it again.\n"
      "\n"
      "export interface StoreActions {\n";
  for (const auto& a : cambrel::kStoreActions) {
    // The doc must point to a string even when there is nothing to say; an empty one leaves the
    // comment out.
    if (*a.doc != '\0') out += "  /** " + std::string(a.doc) + " */\n";
    out += "  " + std::string(a.name) + "(" + parameterOf(a) + "): " + (a.answers ? "boolean" : "void") + ";\n";
  }
  // This tail is fixed text and has to agree with the two exports that storeActionWrappers writes,
  // in their names and their parameters.
  return out +
         "}\n"
         "\n"
         "/** The actions' names, for the scenario tests. */\n"
         "export const storeActionNames: readonly (keyof StoreActions)[];\n"
         "/** The actions of the module's store at `at`. */\n"
         "export function storeActions(raw: unknown, at: number): StoreActions;\n";
}

std::string storeActionWrappers() {
  using cambrel::ActionParameter;
  std::string names;
  std::string wrappers;
  // An action is known to the module by its position in kStoreActions, counted from 0. After the
  // list is reordered, or an action is inserted, the wrappers and the module must both be built
  // again from the same list, or a call would reach a different action.
  std::size_t place = 0;
  for (const auto& a : cambrel::kStoreActions) {
    names += std::string(names.empty() ? "" : ", ") + "'" + a.name + "'";
    const std::string parameter = a.kind == ActionParameter::None ? "" : a.parameter;
    // Every action goes through the same three-argument call, so the argument an action does not
    // use is filled with 0 or false. A Flag action that is second in the list, with a parameter
    // called on, becomes act(1, 0, Boolean(on)).
    const std::string text = a.kind == ActionParameter::Text ? "textIn(" + parameter + ")" : "0";
    const std::string flag = a.kind == ActionParameter::Flag ? "Boolean(" + parameter + ")" : "false";
    const std::string call = "act(" + std::to_string(place++) + ", " + text + ", " + flag + ")";
    // Boolean turns the module's answer into the true or false that the types promise; void drops
    // whatever comes back, so that an action without an answer gives undefined.
    wrappers += "    " + std::string(a.name) + ": (" + parameter + ") => " + (a.answers ? "Boolean(" + call + ")" : "void " + call) + ",\n";
  }
  // In the text below, textIn is taken from raw.crossing once, when storeActions is called, so it
  // must be in place by then. The export is read from raw at each action.
  return "// Generated by tools/view_types.cpp from the store's declared actions (state/app_store_actions.h);\n"
         "// `make types` writes it again. Each action crosses by the module's one export for them\n"
         "// (web/bindings_state.cpp) with its place in the list, its text written where the core reads what\n"
         "// it is given.\n"
         "\n"
         "export const storeActionNames = Object.freeze([" + names + "]);\n"
         "\n"
         "export function storeActions(raw, at) {\n"
         "  const { textIn } = raw.crossing;\n"
         "  // Looked up on each call: the module puts the export itself there after its first call.\n"
         "  const act = (place, text, flag) => raw._cambrel_store_act(at, place, text, flag);\n"
         "  return {\n" + wrappers + "  };\n"
         "}\n";
}

// Carries types without values, so that a function template can deduce a method's parameter types
// from an empty argument.
template <class... P>
struct TypeList {};

// Value exists only in the specialisation, so code that reads it must first test value in an if
// constexpr.
template <class T>
struct IsOrUndefined : std::false_type {};
template <class T>
struct IsOrUndefined<cambrel::OrUndefined<T>> : std::true_type {
  using Value = T;
};

// How the page hands a parameter of type P over, as a JavaScript expression of `name`.
template <class P>
std::string fromPage(const std::string& name) {
  // The order of the tests matters. A bool is also an integral type and would otherwise be
  // truncated to a number, and int64_t must be caught before the general integral case, which it
  // would match as well. In that case 2.9 becomes 2, and text that is no number gives NaN, which
  // || 0 turns into 0.
  if constexpr (std::is_same_v<P, bool>) return "Boolean(" + name + ")";
  else if constexpr (std::is_same_v<P, std::int64_t> || std::is_floating_point_v<P>) return "Number(" + name + ")";
  else if constexpr (std::is_integral_v<P>) return "Math.trunc(Number(" + name + ")) || 0";
  else return "String(" + name + ")";
}

// One face's wrappers and types, from its declared methods' entries and signatures. A closable
// face's methods are called through a `call` that gives undefined once the object is freed.
struct FaceWriter {
  // Held by reference, so the declarations must outlive the writer; they must also be complete
  // before a face is visited, because the types are looked up during the visit.
  const TypeScriptTypes& types;
  bool closable;
  // Both texts grow by one method at a time, in the order of the visit, and hold only the bodies;
  // faceFiles puts the function and the interface round them.
  std::string js;
  std::string ts;
  // A set, so that a type used by several methods is imported once and the import line is sorted,
  // whatever the order of the methods.
  std::set<std::string> named;

  // The method comes as a template argument, which lets its result and parameter types be read at
  // compile time; the entry supplies what C++ types cannot: the names, the doc and the fallbacks.
  template <auto Method>
  void operator()(cambrel::FaceMethod<Method>, const cambrel::FaceEntry& entry) {
    using Signature = cambrel::FaceSignature<decltype(Method)>;
    using R = typename Signature::Result;
    std::string jsParameters, tsParameters, arguments;
    parameters(entry, typename Signature::template Parameters<TypeList>{}, jsParameters, tsParameters, arguments);
    std::string result = "void", after;
    // An OrUndefined result needs no ending even for a closable face, since undefined, which is
    // also what a freed object gives, is already part of its type.
    if constexpr (IsOrUndefined<R>::value) {
      result = types.typeOfValue<typename IsOrUndefined<R>::Value>() + " | undefined";
    } else if constexpr (std::is_same_v<R, bool>) {
      result = "boolean";
      // A freed object's undefined becomes false here, so the page's type can stay plain boolean.
      // Other results have no such natural value and become null below, with the type widened to
      // match.
      if (closable) after = " ?? false";
    } else if constexpr (!std::is_void_v<R>) {
      result = types.typeOfValue<R>();
      if (closable) {
        result += " | null";
        after = " ?? null";
      }
    }
    // Runs once the result type is complete. The parameter list is scanned as well, because a type
    // that appears only there needs importing too.
    name(result);
    name(tsParameters);
    js += "    " + std::string(entry.name) + ": (" + jsParameters + ") => call('" + entry.binding + "'" + arguments + ")" + after + ",\n";
    if (*entry.doc != '\0') ts += "  /** " + std::string(entry.doc) + " */\n";
    ts += "  " + std::string(entry.name) + "(" + tsParameters + "): " + result + ";\n";
  }

  template <class... P>
  void parameters(const cambrel::FaceEntry& entry, TypeList<P...>, std::string& jsParameters, std::string& tsParameters,
                  std::string& arguments) const {
    // Pairs the types with the entry's parameters by position. The fold over the comma operator
    // runs from left to right, so the first type meets the first name; the entry must describe at
    // least as many parameters as the method has.
    std::size_t at = 0;
    const auto one = [&]<class Q>(TypeList<Q>) {
      const auto& p = entry.parameters[at++];
      // One test serves both lists, since they grow together; it has to come before either is
      // extended.
      const std::string separator = jsParameters.empty() ? "" : ", ";
      // A null fallback marks a required parameter. Otherwise it is JavaScript source, used as the
      // default: a fallback of 0 for n gives n = 0 here and n?: number in the types, where a
      // default cannot be written. Parameters with a fallback should come last, as TypeScript
      // allows no required parameter after an optional one.
      jsParameters += separator + p.name + (p.fallback ? std::string(" = ") + p.fallback : "");
      tsParameters += separator + p.name + (p.fallback ? "?" : "") + ": " + types.typeOfValue<Q>();
      arguments += ", " + fromPage<Q>(p.name);
    };
    (void)one;
    (one(TypeList<P>{}), ...);
  }

  // Notes the declared types a page type names, for the import.
  void name(const std::string& type) {
    // Goes through the text word by word, so a capital inside a word does not start a name. In a:
    // RowLook[] the word a is passed over, the colon and the space are skipped one at a time, and
    // RowLook is noted.
    for (std::size_t i = 0; i < type.size();) {
      std::size_t end = i;
      while (end < type.size() && std::isalnum(static_cast<unsigned char>(type[end]))) ++end;
      // A capital first letter is the only sign of a declared type. Parameter names, and enum
      // names written out in place, must therefore start in lower case, or they would be imported
      // as types.
      if (end > i && std::isupper(static_cast<unsigned char>(type[i]))) named.insert(type.substr(i, end - i));
      i = end > i ? end : i + 1;
    }
  }
};

struct FaceFiles {
  std::string js;
  std::string ts;
};

// The wrappers and types of the faces `writers` collected, each as `function` over its `call`
// returning `interface`.
FaceFiles faceFiles(const char* declaredIn, std::initializer_list<std::tuple<const FaceWriter*, const char*, const char*>> faces) {
  // The faces of one file share a single import line, so their names are merged first.
  std::set<std::string> named;
  for (const auto& [writer, function, face] : faces) named.insert(writer->named.begin(), writer->named.end());
  std::string imports;
  for (const auto& n : named) imports += (imports.empty() ? "" : ", ") + n;
  // Ends without a line break because the two files go on differently: the wrappers add a sentence
  // to the same line, the types a blank line and the import.
  const std::string head = std::string("// Generated by tools/view_types.cpp from the declared face in ") + declaredIn + "; `make types`\n// writes it again.";
  FaceFiles out{head + " `call` runs a method of the module's object by its name.\n",
                head + "\n\nimport type { " + imports + " } from './view-models';\n"};
  for (const auto& [writer, function, face] : faces) {
    out.js += std::string("\nexport function ") + function + "(call) {\n  return {\n" + writer->js + "  };\n}\n";
    out.ts += std::string("\nexport interface ") + face + " {\n" + writer->ts + "}\n";
  }
  out.ts += "\n/** Runs a method of the module's object by its name; undefined once the object is freed. */\n"
            "export type FaceCall = (name: string, ...args: unknown[]) => unknown;\n";
  for (const auto& [writer, function, face] : faces) out.ts += std::string("export function ") + function + "(call: FaceCall): " + face + ";\n";
  return out;
}

// The models' methods are typed as always answering, while the rate editor's form can be freed by
// the page, so its wrappers have to cope with a call that gives undefined.
FaceFiles sheetsFace(const TypeScriptTypes& types) {
  FaceWriter models{types, false, "", "", {}};
  cambrel::visitSheetModels(models);
  FaceWriter form{types, true, "", "", {}};
  cambrel::visitRateEditorForm(form);
  // The writers are passed by pointer and read before this call returns, so locals are enough.
  return faceFiles("state/sheets_face.h", {{&models, "sheetModelsFace", "SheetModelsFace"}, {&form, "rateEditorFace", "RateEditorFace"}});
}

FaceFiles pastDaysFace(const TypeScriptTypes& types) {
  FaceWriter days{types, false, "", "", {}};
  cambrel::visitPastDays(days);
  return faceFiles("state/past_days_face.h", {{&days, "pastDaysFace", "PastDaysFace"}});
}

// Writes `text` to `path`, or with `check` only compares them.
int put(const char* path, const std::string& text, bool check) {
  if (check) {
    // Read in binary, so that the comparison is byte for byte with no change of line endings. A
    // file that cannot be opened reads as empty and is reported like an outdated one.
    std::ifstream in(path, std::ios::binary);
    const std::string current((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (current != text) {
      std::cerr << path << " is not what the fields visitors and the declared faces say: run `make types`\n";
      return 1;
    }
    return 0;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes what is still buffered, so the test below also catches a write that fails only
  // at that point, such as on a full disk.
  out.close();
  if (!out) {
    std::cerr << "cambrel-view-types: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view usage = "usage: cambrel-view-types [--check] DIR\n";
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  // The last argument may not start with a dash, so --check without a directory prints the usage
  // instead of being taken for a directory's name. With no arguments at all the count already
  // fails and argv is not looked at.
  if (argc != 2 + (check ? 1 : 0) || std::string_view(argv[argc - 1]).starts_with('-')) {
    std::cerr << usage;
    return 2;
  }
  std::string dir = argv[argc - 1];
  if (!dir.ends_with('/')) dir += '/';
  int failed = 0;
  const TypeScriptTypes types = viewModels();
  const FaceFiles sheets = sheetsFace(types);
  const FaceFiles past = pastDaysFace(types);
  // The whole list is built before the first file is touched, so a declaration that throws leaves
  // all the files as they were.
  for (const auto& [name, text] : {std::pair{"sheets-face.mjs", sheets.js}, std::pair{"sheets-face.d.ts", sheets.ts},
                                   std::pair{"past-face.mjs", past.js}, std::pair{"past-face.d.ts", past.ts},
                                   std::pair{"view-models.d.ts", viewModelTypes(types)}, std::pair{"view-copies.js", viewModelCopies()},
                                   std::pair{"store-actions.d.ts", storeActionTypes()},
                                   std::pair{"store-actions.mjs", storeActionWrappers()}}) {
    // Carries on after a failure, so that one run reports every file that is out of date. The exit
    // code is then 1, apart from the 2 of a wrong command line.
    if (const int r = put((dir + name).c_str(), text, check); r != 0 && failed == 0) failed = r;
  }
  return failed;
}
