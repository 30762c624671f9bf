// Types of the core as the page and the tests see it (web/core.mjs over the WebAssembly module).
import type { CambrelRates } from './cambrel-rates';
import type { TokenType } from './view-models';

export type * from './cambrel-rates';
export type { TokenType };
export interface Token {
  type: TokenType;
  value?: string;
}

/** The shipped module: the store (store.d.ts) and the sheets (sheets.d.ts), which add to this. */
export interface CambrelCore {
  /** The JavaScript side of the crossings (web/crossing.js), which the face's wrappers call. */
  readonly crossing: {
    /** Writes a text where the core reads what it is given, `at` bytes in; its length in UTF-8 bytes. */
    textIn(text: string, at?: number): number;
    /** What the last exported function handed back. */
    taken(): unknown;
    /** The runtime names the crossing relies on, each true while it is there. */
    relies(): Record<string, boolean>;
  };
}

/** The full module: the shipped one plus the engine's and the rates' own functions, for tests and tools. */
export interface CambrelFullCore extends CambrelCore, CambrelRates {
  /** Plain-notation text of the value, or null when the expression has no value. */
  evaluateLoose(text: string): string | null;
  /** Plain-notation text; throws an Error whose message is the expression error. */
  evaluate(text: string): string;
  /** Throws an Error for a character outside the expression alphabet. */
  tokenize(text: string): Token[];
  applyKey(expression: string, key: string): string;
  openParenCount(text: string): number;
  trailingNumber(text: string): string;
  endsWithOperand(text: string): boolean;
  /** Decimal arithmetic over plain texts, for tests and benchmarks. */
  decimalOp(op: string, a: string, b?: string | number): string | number | boolean | null | undefined;
  /** The text back as it came, for the tests of how texts cross from C++. */
  echoText(text: string): string;
}

export function finishCore(raw: unknown): CambrelCore;
export function finishFullCore(raw: unknown): CambrelFullCore;
export function loadCore(): Promise<CambrelFullCore>;
export function loadShippedCore(): Promise<CambrelCore>;
