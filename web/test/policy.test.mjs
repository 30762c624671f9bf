// The page's policy forbids eval and new Function; this suite runs with code generation from strings
// disallowed, so loading and calling the core here proves the module needs neither.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { loadCore } from '../node.mjs';

test('the core loads and runs without generating code from strings', async () => {
  assert.throws(() => new Function('return 1'), EvalError, 'run node with --disallow-code-generation-from-strings');
  const core = await loadCore();
  assert.equal(core.evaluateLoose('200+10%+10%'), '242');
});

test('the module text names neither eval nor new Function', () => {
  const text = readFileSync(new URL('../../build/wasm/web/cambrel-core.mjs', import.meta.url), 'utf8');
  assert.doesNotMatch(text, /\bnew Function\b|[^.\w]eval\s*\(/);
});
