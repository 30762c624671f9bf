// A reference evaluator of the same expression language on decimal.js, for comparison only.
import Decimal from 'decimal.js';

const D = Decimal.clone({ precision: 1000, rounding: Decimal.ROUND_HALF_UP });
const hundred = new D(100);

function tokenize(text) {
  const tokens = [];
  for (let i = 0; i < text.length; ) {
    const c = text[i];
    if (c === ' ') { i++; continue; }
    if ((c >= '0' && c <= '9') || c === '.') {
      let j = i;
      while (j < text.length && /[0-9.]/.test(text[j])) j++;
      tokens.push({ type: 'num', value: text.slice(i, j) });
      i = j;
    } else if ('+-*/'.includes(c)) { tokens.push({ type: 'op', value: c }); i++; }
    else if (c === '%') { tokens.push({ type: 'pct' }); i++; }
    else if (c === '(') { tokens.push({ type: 'lp' }); i++; }
    else if (c === ')') { tokens.push({ type: 'rp' }); i++; }
    else throw new Error(`Unexpected "${c}"`);
  }
  return tokens;
}

const div = (a, b) => a.div(b).toDecimalPlaces(20, Decimal.ROUND_HALF_UP);

function evaluate(text) {
  const tokens = tokenize(text);
  if (tokens.length === 0) return new D(0);
  let pos = 0;
  const isOp = (o) => pos < tokens.length && tokens[pos].type === 'op' && tokens[pos].value === o;
  const primary = () => {
    const t = tokens[pos];
    if (!t) throw new Error('Unexpected end');
    if (t.type === 'num') {
      pos++;
      if (!/^(\d+\.?\d*|\.\d+)$/.test(t.value)) throw new Error(`Bad number "${t.value}"`);
      return { value: new D(t.value), pct: false };
    }
    if (t.type !== 'lp') throw new Error('Unexpected end');
    pos++;
    const inner = sum();
    if (!tokens[pos] || tokens[pos].type !== 'rp') throw new Error('Missing )');
    pos++;
    return { value: inner.value, pct: false };
  };
  const percented = () => {
    const out = primary();
    while (pos < tokens.length && tokens[pos].type === 'pct') { pos++; out.value = div(out.value, hundred); out.pct = true; }
    return out;
  };
  const signed = () => {
    if (isOp('-') || isOp('+')) {
      const neg = tokens[pos++].value === '-';
      const inner = signed();
      return neg ? { value: inner.value.neg(), pct: inner.pct } : inner;
    }
    return percented();
  };
  const product = () => {
    const first = signed();
    if (!isOp('*') && !isOp('/')) return first;
    let running = first.value;
    while (isOp('*') || isOp('/')) {
      const mul = tokens[pos++].value === '*';
      const right = signed();
      if (mul) running = running.times(right.value);
      else {
        if (right.value.isZero()) throw new Error('Division by zero');
        running = div(running, right.value);
      }
    }
    return { value: running, pct: false };
  };
  const sum = () => {
    const first = product();
    if (!isOp('+') && !isOp('-')) return first;
    let running = first.value;
    while (isOp('+') || isOp('-')) {
      const add = tokens[pos++].value === '+';
      const right = product();
      const amount = right.pct ? running.times(right.value) : right.value;
      running = add ? running.plus(amount) : running.minus(amount);
    }
    return { value: running, pct: false };
  };
  const result = sum();
  if (pos !== tokens.length) throw new Error('Unexpected input');
  return result.value;
}

export function evaluateLoose(text) {
  text = text.replace(/[-+*/(]+$/, '');
  let open = 0;
  for (const c of text) open += c === '(' ? 1 : c === ')' ? -1 : 0;
  if (open > 0) text += ')'.repeat(open);
  try {
    return evaluate(text).toFixed();
  } catch {
    return null;
  }
}
