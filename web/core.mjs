// Finishes the raw WebAssembly module into the core's JavaScript face, for the page and for Node.
// The C++ side reports failures as values; here they become thrown Errors with the engine's message.
import { finishStore } from './store.mjs';

function unwrap(result) {
  if (result.error !== undefined) throw new Error(result.error);
  return result.value;
}

// The shipped module (cambrel-core): the store and the sheets, all the page uses.
export function finishCore(raw) {
  finishStore(raw);
  return raw;
}

// The full module (cambrel-core-full): the same, plus the engine's and the rates' own functions.
export function finishFullCore(raw) {
  raw.evaluate = (text) => unwrap(raw.evaluateResult(text));
  raw.tokenize = (text) => unwrap(raw.tokenizeResult(text));
  // A value never prints as the empty text, which therefore stands for no value.
  const { textIn, taken } = raw.crossing;
  raw.evaluateLoose = (text) => {
    raw._cambrel_evaluate_loose(textIn(text));
    return taken() || null;
  };
  // Both texts cross together, one after the other where the core reads what it is given.
  const BoundRowAmounts = raw.RowAmounts;
  raw.RowAmounts = class RowAmounts {
    #rows;
    #at;
    constructor(codes, rates) {
      this.#rows = new BoundRowAmounts(codes, rates);
      this.#at = this.#rows.address();
    }
    amounts(typed, active) {
      if (this.#rows === null) throw new Error('the rows were deleted');
      const length = textIn(typed);
      raw._cambrel_row_amounts(this.#at, length, textIn(active, length));
      return taken();
    }
    delete() {
      this.#rows?.delete();
      this.#rows = null;
    }
  };
  raw.echoText = (text) => {
    raw._cambrel_echo_text(textIn(text));
    return taken();
  };
  // Embind insists on every argument; the optional ones are passed as undefined.
  const decimalOp = raw.decimalOp;
  raw.decimalOp = (op, a = '0', b = undefined) => decimalOp(op, a, b);
  // Without a tag the user's own language counts.
  raw.localCurrency = (rates, tag = undefined) => raw.localCurrencyOf(rates, tag);
  raw.defaultCurrencies = (rates, tag = undefined) => raw.defaultCurrenciesOf(rates, tag);
  raw.fetchRates = (url = raw.ratesEndpoint()) =>
    new Promise((resolve, reject) => raw.fetchRatesFrom(url, (r) => (r.error !== undefined ? reject(new Error(r.error)) : resolve(r.value))));
  return finishCore(raw);
}
