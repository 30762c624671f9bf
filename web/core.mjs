// Finishes the raw WebAssembly module into the core's JavaScript face, for the page and for Node.
// The C++ side reports failures as values; here they become thrown Errors with the engine's message.

function unwrap(result) {
  if (result.error !== undefined) throw new Error(result.error);
  return result.value;
}

export function finishCore(raw) {
  raw.evaluate = (text) => unwrap(raw.evaluateResult(text));
  raw.tokenize = (text) => unwrap(raw.tokenizeResult(text));
  // Embind insists on every argument; the optional ones are passed as undefined.
  const decimalOp = raw.decimalOp;
  raw.decimalOp = (op, a = '0', b = undefined) => decimalOp(op, a, b);
  return raw;
}
